#pragma once
// The vocabulary window: the Teacher page, and the browsing of the word table by a pair of
// languages on "My Vocabulary".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/History.h"
#include "platform/Form.h"

class QAction;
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
struct TCheck;
struct TSelection;
}  // namespace Teacher
namespace Ui {
class TVocabularyForm;
}

class TVocabularyForm : public TForm {
    Q_OBJECT
  public:
    TVocabularyForm();
    ~TVocabularyForm() override;

    // Run when the engine announces a change of the word table or of the language set.
    void RefreshWordPanels();
    void FillLanguageBoxes();
    // The learning options or the schedule were put back from a backup: the ticks and the
    // Teacher page's tab show them.
    void ShowLearningFiles();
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
    // Before another vocabulary takes the table's place ("Load Voc.", "Create New"): the
    // closing's save questions for what is not saved, which then belongs to no file any more.
    void SettleUnsavedChanges();
    void ClrTotScrClick();
    // Ctrl+Z, and Ctrl+Shift+Z or Ctrl+Y: the learner's last table-changing action of this run
    // taken back, and done again.
    void UndoKeyPress();
    void RedoKeyPress();
    // Ctrl+I and Ctrl+E, also on the word lists' context menu: words from another program's
    // file, and the words written for one.
    void ImportItemClick();
    void ExportItemClick();
    // `tolvane FILE` (what a file manager runs): a vocabulary (a file with its header) becomes
    // the one in use, shown in this window; any other file is offered to the import window.
    void OpenGivenFile(const std::string& path);
    // Ctrl+T, also on the Teacher page's context menu: the "Statistics" window.
    void StatisticsItemClick();
    // Ctrl+L, also on the word lists' and the Teacher page's context menus: the "Study" window
    // over the two languages shown.
    void StudyItemClick();
    // Ctrl+Space, also on the word lists' and the Teacher page's menus: the asked word on the
    // Teacher page, the selected word of a word list on "My Vocabulary", spoken.
    void SpeakItemClick();

    bool HiddenChanged = false;
    bool RefreshedChanged = false;
    // Whether words were hidden or refreshed since the table was last saved.
    bool HoldsUnsavedMarks() const { return HiddenChanged || RefreshedChanged; }
    // The table in memory gave way to a file put back: what was hidden or refreshed went with it.
    void ForgetUnsavedMarks();

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;

  private:
    QRadioButton* TrasDirectionItems[3] = {};
    QAction* ImportItem = nullptr;
    QAction* ExportItem = nullptr;
    // The learning options on the Teacher page's context menu, each a tick.
    QAction* DueWordsFirstItem = nullptr;
    QAction* ClosestAnswerItem = nullptr;
    QAction* IgnoreCaseItem = nullptr;
    QAction* IgnoreAccentsItem = nullptr;
    // "Retention target": a choice of the recall at which "Due words first" asks a word again.
    QMenu* RetentionTargetMenu = nullptr;
    QAction* StatisticsItem = nullptr;
    QAction* StudyItem = nullptr;
    QAction* SpeakAskedWordItem = nullptr;
    QAction* SpeakItem = nullptr;
    void BindControls();
    void ConnectHandlers();
    void ConnectUndoKeys();
    void ConnectExchangeItems();
    // The options, and the Statistics item constructed before, on the Teacher page's menus.
    void ConnectLearningItems();
    // A learning option ticked or unticked: kept, and saved.
    void LearningItemClick();
    // The ticks as the options stand, after they were read.
    void ShowLearningOptions();
    // With "Due words first", the Teacher page's tab says how many words are due today;
    // otherwise it reads as designed.
    void ShowDueCount();
    void ConnectStatisticsItem();
    void ConnectStudyItem();
    void ConnectSpeakItem();
    // The word a list's selected line shows, as Vocabulary's index; -1 when none.
    std::int32_t SelectedWordOf(const TWordListBox* list, std::uint8_t langId) const;
    // After an action was taken back or done again: the marks and the save that the action
    // itself makes, and the windows told.
    void FollowStep(std::optional<VocEngine::TStepKind> kind);
    void FormCreate();
    void FormDestroy();

    void ShowEquivalents();
    void CheckLanguages();
    void ShowAttention(const std::string& text);
    void RelabelDirections();
    void ShowSelection(const Teacher::TSelection& selection);
    void AskNextWord();
    // A checked answer into the answer history, and the "Statistics" window told.
    void RecordAnswer(const Teacher::TCheck& check);
    void DisableWordButtons();
    // The selected line of List1; false when none is selected.
    bool SelectedLine(std::string& line) const;
    std::string Lang1Text() const;
    std::string Lang2Text() const;
    void SetLangText(QComboBox* box, const std::string& text);
    // The two languages voc.ini names, in the boxes and the directions, and their word lists.
    void ShowChosenLanguages();

    std::unique_ptr<Ui::TVocabularyForm> ui_;
};

extern TVocabularyForm* VocabularyForm;
// Index in Vocabulary of the word last chosen in List1.
extern std::int32_t SelectedWord;
