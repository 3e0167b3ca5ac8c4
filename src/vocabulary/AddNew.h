#pragma once
// The word entry dialog: one word and all of its equivalents in a second language, written
// as one expression, added and linked both ways in one step.
#include <memory>
#include <string>

#include "engine/VocEngine.h"
#include "platform/Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace Platform {
class TMemo;
}
namespace Ui {
class TAddNew_Form;
}

class TAddNew_Form : public TForm {
    Q_OBJECT
  public:
    TAddNew_Form();
    ~TAddNew_Form() override;

    // Shows the window without blocking, with empty word and pronunciation fields.
    void OpenBlank();
    // Readies the window for new equivalents of this word: its text and pronunciation in the
    // upper fields, an empty memo. The caller shows it.
    void PrepareFor(const std::string& word, const std::string& pron);

    // Refills both language boxes from the language set (and empties their texts).
    void FillLanguageBoxes();
    // The word of the upper fields; its Id is -1 until it is looked up.
    VocEngine::TVocWord ReadWordFields() const;
    // The lines of the memo joined with nothing between them.
    std::string ExpressionText() const;

    void WordStrInputChange();
    void AddBtnClick();
    void CancelBtnClick();

  protected:
    void FormShow() override;

  private:
    std::unique_ptr<Ui::TAddNew_Form> ui_;
    // True when every field may be stored as it stands; otherwise the learner has been told
    // which character cannot be (text can reach a field without passing its gate).
    bool FieldsAdmitted() const;
    // The language id of a language box's text; false (after a message) when the text names
    // no language of the set.
    bool LanguageOf(const QComboBox* box, std::uint8_t& lang) const;
    // The word of the upper fields (added when new) linked both ways with its equivalents;
    // false when the word could not be added.
    bool AddWordAndEquivalents(VocEngine::TVocWord& word,
                               const VocEngine::TVocabulary& equivalents);
};

extern TAddNew_Form* AddNew_Form;
