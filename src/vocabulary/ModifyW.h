#pragma once
// The word modification dialog: the text, pronunciation and language of one word, the note
// of one of its links, and its list of equivalents.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Form.h"

namespace Ui {
class TModifyForm;
}

namespace ModifyW {
// Index in Vocabulary of the word being modified, as last found; -1 when it was not found.
extern std::int32_t ModWordIndex;
// Position in that word's Equls and Notes of the note the notes box shows; -1 for none.
extern std::int32_t NoteIndex;
}  // namespace ModifyW

class TModifyForm : public TForm {
    Q_OBJECT
  public:
    TModifyForm();
    ~TModifyForm() override;

    // Shows the window without blocking for this word of the language named: its text,
    // pronunciation and language in the fields. Opened again while visible, it takes the word.
    void Open(const std::string& word, const std::string& pron, const QString& languageName);

    // The text of IncludedWord when the window became visible.
    std::string OrigWord;

    // An action was taken back or done again in the vocabulary window: the word's links may
    // have come back, gone or moved, so the list is filled again and the note shown stays
    // with its link (or is let go when the link is gone).
    void FollowTableStep();

  protected:
    void FormShow() override;

  private:
    void FillEquivalentList();
    void IncludedEqulsClick();
    void AddEqulsClick();
    void CutEquBtnClick();
    void ModifyBtnClick();
    void OKBtnClick();

    std::unique_ptr<Ui::TModifyForm> ui_;
    // Takes the word now in IncludedWord as the word being modified.
    void TakeWord();
    // The equivalent the selected row stands for: its text and its language.
    bool SelectedRow(std::string& word, std::uint8_t& lang) const;
    bool ModWordValid() const;
    // True when every field may be stored as it stands; otherwise the learner has been told
    // which character cannot be (text can reach a field without passing its gate).
    bool FieldsAdmitted() const;
    bool waitingForEntry_ = false;
    QMetaObject::Connection entryHidden_;  // once, to the entry dialog's next hiding
    // The id of the link whose note the notes box shows (at NoteIndex).
    std::int32_t noteLinkId_ = 0;
};

extern TModifyForm* ModifyForm;
