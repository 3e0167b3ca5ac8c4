#pragma once
// The vocabulary window: the Teacher page, and the browsing of the word table by a pair of
// languages on "My Vocabulary".
#include <cstdint>
#include <string>

#include "platform/Form.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TWordListBox;
namespace Platform {
class TMemo;
}
namespace Teacher {
struct TSelection;
}

class TVocabularyForm : public TForm {
    Q_OBJECT
  public:
    TVocabularyForm();
    ~TVocabularyForm() override;

    // Offered to the dialogs.
    void RefreshWordPanels();
    void FillLanguageBoxes();
    std::uint8_t Lang1Id = 0;
    std::uint8_t Lang2Id = 0;

    // Handlers.
    void Lang1Change();
    void Lang2Change();
    void List1Click();
    void List2Click();
    void FindWordChange();
    void ShowHiddenCheckClick();
    void AddWordBtnClick();
    void ModifyWordBtnClick();
    void HideWordBtnClick();
    void RefreshWordBtnClick();
    void CloseBtnClick();
    void SetupBtnClick();
    void NextWordBtnClick();
    void RSTteacherBtnClick();
    void ClrTotScrClick();

    bool HiddenChanged = false;
    bool RefreshedChanged = false;

    // The frame.
    QTabWidget* TabbedVocabulary;
    QPushButton* AddWordBtn;
    QPushButton* ModifyWordBtn;
    QPushButton* HideWordBtn;
    QPushButton* RefreshWordBtn;
    QPushButton* CloseBtn;

    // "&Teacher".
    QFrame* Bevel3;
    QLabel* LabelAskedWords;
    QGroupBox* TrasDirection;
    QRadioButton* TrasDirectionItems[3];
    QFrame* QuerryPanel;
    QListWidget* WordsList;
    QLabel* HowToSay;
    QLineEdit* InputQuery;
    QPushButton* NextWordBtn;
    QFrame* TextPanel;
    QLabel* AskedWord;
    QPushButton* RSTteacherBtn;
    QPushButton* ClrTotScr;

    // "My &Vocabulary".
    QFrame* Bevel1;
    QLabel* LabelFindWord;
    QLabel* Label1;
    QFrame* Bevel4;
    TWordListBox* List1;
    TWordListBox* List2;
    QLineEdit* FindWord;
    QPushButton* SetupBtn;
    QComboBox* Lang1;
    QComboBox* Lang2;
    QCheckBox* ShowHiddenCheck;
    QCheckBox* AutoSwapCheck;
    Platform::TMemo* NotesMemo;

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;

  private:
    void FormCreate();
    void FormDestroy();
    void CreateFrame();
    void CreateTeacherPage(QWidget* page);
    void CreateVocabularyPage(QWidget* page);

    void ShowEquivalents();
    void CheckLanguages();
    void ShowAttention(const std::string& text);
    void RelabelDirections();
    void ShowSelection(const Teacher::TSelection& selection);
    void AskNextWord();
    void DisableWordButtons();
    // The selected line of List1; false when none is selected.
    bool SelectedLine(std::string& line) const;
    std::string Lang1Text() const;
    std::string Lang2Text() const;
    void SetLangText(QComboBox* box, const std::string& text);
};

extern TVocabularyForm* VocabularyForm;
// Index in Vocabulary of the word last chosen in List1.
extern std::int32_t SelectedWord;
