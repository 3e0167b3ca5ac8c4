#pragma once
// The "Welcome" window of a first start: names the first vocabulary, sets its two languages,
// and fills it from an imported list, typed words or a shipped example list. "Not now" or Esc
// leave everything as it was.
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Form.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace Ui {
class TWelcomeForm;
}

class TWelcomeForm : public TForm {
    Q_OBJECT
  public:
    TWelcomeForm();
    ~TWelcomeForm() override;

    // At a first start (no voc.ini), after the launcher and its boxes: shows the window
    // modally while no vocabulary in the learner's folder has a word; otherwise does nothing.
    void OfferOnStart();
    // No vocabulary in the learner's folder has a word: the open one is empty, and no other
    // vocabulary file there holds more than its header.
    static bool NoVocabularyHasWords();

    // The names the language boxes offer: the world's languages as Qt's locale data names them
    // in English, those a language set can store (code page, 15 characters), sorted.
    static std::vector<QString> LanguageNames();
    // The example list shipped for the two languages, in either order: its rows, each the word
    // in `first` and then in `second`; nothing when Tolvane has none for them.
    static std::optional<std::vector<std::vector<QString>>> ExampleRows(const QString& first,
                                                                        const QString& second);
    // Where the example lists come from, for the window and the package.
    static const char* const ExampleSource;

    void LanguageBoxChange();
    void ImportBtnClick();
    void TypeWordsBtnClick();
    void ExamplesBtnClick();
    void NotNowBtnClick();

  protected:
    void FormShow() override;

  private:
    // The vocabulary file created, its languages in the set, the rows merged into it, and the
    // vocabulary window's language boxes set to them; false, with the learner told why, when
    // it cannot be.
    bool MakeVocabulary(const std::vector<std::vector<QString>>& rows);

    std::unique_ptr<Ui::TWelcomeForm> ui_;
};

extern TWelcomeForm* WelcomeForm;
