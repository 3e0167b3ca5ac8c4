#pragma once
// The "Study" window: the words of the vocabulary window's two languages asked by flashcards,
// multiple choice or typed answers, keyboard first, every verdict shown in the window itself.
// The sessions are Study's (teacher/Study.h); this window shows them and takes the keys.
#include <QElapsedTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Form.h"
#include "teacher/Study.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QSpinBox;
class QStackedWidget;
class QTabBar;
class QTimer;
namespace Ui {
class TStudyForm;
}

class TStudyForm : public TForm {
    Q_OBJECT
  public:
    TStudyForm();
    ~TStudyForm() override;

    // Studies the languages `lang1` and `lang2` (ids, with the names the vocabulary window shows).
    void Open(std::uint8_t lang1, std::uint8_t lang2, const QString& name1, const QString& name2);

    // Handlers.
    void ModeKeyPress(Study::TMode mode);
    void DirectionBoxChange();
    void NewPerDayBoxChange();
    void ShowKeyPress();  // Space, Enter
    void GradeKeyPress(Study::TGrade grade);
    void ChoiceKeyPress(int option);
    void AnswerEditReturn();
    void TakeBackKeyPress();
    // Ctrl+Space: the asked word spoken in its language's voice.
    void SpeakKeyPress();
    // The first accepted answer spoken, when the learner chose so, as it is shown.
    void SpeakAnswer(const Study::TQuestion& question);
    void CloseBtnClick() { CloseWindow(); }

    // Where the question stands in the way of asking shown.
    enum class TStage { Asking, Shown };
    TStage Stage() const { return stage_; }

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void FormResize() override;

  private:
    void BindControls();
    void ConnectKeys();
    void BeginSession(bool focus = true);
    // The current question in the mode shown, its answer hidden; `focus` gives the focus to
    // the question (the answer field when typing).
    void ShowQuestion(bool focus = true);
    void FocusQuestion();
    void ShowProgress();
    void ShowKeys();
    // The equivalents with their pronunciations and notes, as rich text.
    QString AnswersText(const Study::TQuestion& question) const;
    QString Marked(const QString& text, bool right) const;
    void ScaleFonts();
    Study::TMode Mode() const;

    std::unique_ptr<Ui::TStudyForm> ui_;
    std::uint8_t lang1_ = 0, lang2_ = 0;
    TStage stage_ = TStage::Asking;
    // The question whose verdict is shown (answered already; the session moved on).
    std::optional<Study::TQuestion> answered_;
    QElapsedTimer clock_;
    QTimer* ticker_ = nullptr;
    QPushButton* GradeBtns[4] = {};  // Again, Hard, Good, Easy
    QPushButton* ChoiceBtns[Study::ChoiceCount] = {};
    std::vector<QShortcut*> pageKeys_;  // the keys of flashcards and choices, off while typing
    bool scaling_ = false;
};

extern TStudyForm* StudyForm;
