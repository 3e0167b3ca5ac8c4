/*
 * Runs a study session between two languages of the vocabulary, asking by flashcards, multiple
 * choice or typed answers. The Study functions decide what is asked and keep the scores; this form
 * shows Study::Current, hands the answer over, then shows the result or the next question. stage_
 * tells whether an answer is awaited or already on show, and the same keys act differently in the
 * two stages. Answering can move Study on to another question, so the handlers first copy what
 * they still have to show. Open fills the direction box before a session begins, since
 * BeginSession reads it.
 */
#include "vocabulary/StudyU.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <algorithm>

#include "engine/Changes.h"
#include "engine/VocEngine.h"
#include "platform/Controls.h"
#include "platform/Guard.h"
#include "teacher/Schedule.h"
#include "teacher/StatisticsU.h"
#include "teacher/StudyOptions.h"
#include "teacher/Voices.h"
#include "ui_StudyU.h"

TStudyForm* StudyForm = nullptr;

using Platform::ToQt;
using Study::TGrade;
using Study::TMode;

namespace {

constexpr Platform::TextKind VocabularyText = Platform::TextKind::VocabularyText;

// The size the window is laid out for; larger, its letters grow with it.
constexpr int DesignWidth = 640;
constexpr int DesignHeight = 480;

// For labels that take rich text: a word holding "<" or "&" would otherwise be read as markup.
QString Escaped(const std::string& text) { return ToQt(text, VocabularyText).toHtmlEscaped(); }

// In a text field Ctrl+Z first takes back the field's own typing; once it has none left, it
// takes back the last answer.
class TTakeBackFirst final : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Qt sends ShortcutOverride before it looks for a shortcut; a field that accepts it keeps the
    // key for itself. Returning true hides the event from the field, so the key goes on to the
    // window's Ctrl+Z. With typing left to undo it returns false, and the field accepts the key
    // and undoes.
    bool eventFilter(QObject* field, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const auto* edit = qobject_cast<QLineEdit*>(field);
        // Left unaccepted, so that the window's key takes it.
        return key->matches(QKeySequence::Undo) && edit && !edit->isUndoAvailable();
    }
};

}  // namespace

TStudyForm::TStudyForm() : ui_(std::make_unique<Ui::TStudyForm>()) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    ui_->setupUi(this);
    setObjectName(QStringLiteral("StudyForm"));
    BindControls();
    for (const char* caption : {"Flashcards  Ctrl+1", "Multiple choice  Ctrl+2", "Typed  Ctrl+3"})
        ui_->ModeTabs->addTab(QString::fromLatin1(caption));
    // The tabs never take the focus, so a click on one leaves the keys with the question.
    ui_->ModeTabs->setFocusPolicy(Qt::NoFocus);
    ui_->ModeTabs->setExpanding(false);
    ui_->ModeTabs->setUsesScrollButtons(false);
    Platform::RestrictToCodePage(ui_->AnswerEdit, VocabularyText);
    // The form is the filter's parent and deletes it.
    ui_->AnswerEdit->installEventFilter(new TTakeBackFirst(this));
    // Selectable text would let a click on a label take the focus away from the question.
    for (QLabel* label : {ui_->CardAnswerView, ui_->ChoiceVerdictLab, ui_->TypedVerdictLab,
                          ui_->ComparisonLab, ui_->TypedAnswersView, ui_->StatusLab})
        label->setTextInteractionFlags(Qt::NoTextInteraction);

    ticker_ = new QTimer(this);
    // Once a second, for the running time in the progress line.
    ticker_->setInterval(1000);
    Platform::Connect(ticker_, &QTimer::timeout, this, &TStudyForm::ShowProgress);
    ConnectKeys();
    StudyOptions::LoadStudyOptions();
    const StudyOptions::TOptions& options = StudyOptions::Options;
    // A stored width or height of zero or less stands for the size the window is laid out for.
    resize(options.Width > 0 ? options.Width : DesignWidth,
           options.Height > 0 ? options.Height : DesignHeight);
    ui_->ModeTabs->setCurrentIndex(static_cast<int>(options.Mode));
    ui_->ModePages->setCurrentIndex(static_cast<int>(options.Mode));
    ui_->NewPerDayBox->setValue(options.NewPerDay);
    ui_->SpeakAnswersCheck->setChecked(options.SpeakAnswers);
    CenterOnScreen();
}

TStudyForm::~TStudyForm() = default;

// The arrays let the handlers go by number: GradeBtns[i] stands for grade i + 1, ChoiceBtns[i] for
// option i of the question.
void TStudyForm::BindControls() {
    GradeBtns[0] = ui_->AgainBtn;
    GradeBtns[1] = ui_->HardBtn;
    GradeBtns[2] = ui_->GoodBtn;
    GradeBtns[3] = ui_->EasyBtn;
    ChoiceBtns[0] = ui_->ChoiceBtn1;
    ChoiceBtns[1] = ui_->ChoiceBtn2;
    ChoiceBtns[2] = ui_->ChoiceBtn3;
    ChoiceBtns[3] = ui_->ChoiceBtn4;
}

void TStudyForm::ConnectKeys() {
    // Makes a shortcut that works wherever the focus is in this window. The form owns it; the
    // pointer is returned so that pageKey can keep it for switching off.
    const auto windowKey = [this](QKeySequence sequence, std::function<void()> handler) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        Platform::Connect(shortcut, &QShortcut::activated, this, std::move(handler));
        return shortcut;
    };
    // In the order of the keys: Ctrl+1 gives the first, Ctrl+3 the third.
    const TMode modes[] = {TMode::Flashcards, TMode::Choice, TMode::Typed};
    for (int i = 0; i < Study::ModeCount; ++i) {
        const TMode mode = modes[i];
        windowKey(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + i)),
                  [this, mode] { ModeKeyPress(mode); });
    }
    windowKey(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { TakeBackKeyPress(); });
    windowKey(QKeySequence(Qt::CTRL | Qt::Key_Space), [this] { SpeakKeyPress(); });

    // The keys of a question that takes no typing: off while the typed answer has the keys.
    const auto pageKey = [&](QKeySequence sequence, std::function<void()> handler) {
        // Remembered so that ShowQuestion can turn these off in typed mode, where a space or a
        // digit has to reach the answer field.
        pageKeys_.push_back(windowKey(sequence, std::move(handler)));
    };
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        pageKey(QKeySequence(key), [this] { ShowKeyPress(); });
    for (int i = 0; i < 4; ++i) {
        const auto key = static_cast<Qt::Key>(Qt::Key_1 + i);
        // One key serves two ways of asking. The key 3 has i = 2: it picks the third option in
        // multiple choice, and gives grade 3, Good, on a flashcard. The mode is looked up at the
        // press, not when the key is set up.
        const auto handler = [this, i] {
            if (Mode() == TMode::Choice)
                ChoiceKeyPress(i);
            else
                GradeKeyPress(static_cast<TGrade>(i + 1));
        };
        pageKey(QKeySequence(key), handler);
        // Qt tells the digits of the number pad apart by this modifier, so they need shortcuts of
        // their own.
        pageKey(QKeySequence(Qt::KeypadModifier | key), handler);
    }
    pageKey(QKeySequence(Qt::Key_J), [this] {
        if (Mode() == TMode::Flashcards) GradeKeyPress(TGrade::Again);
    });
    pageKey(QKeySequence(Qt::Key_K), [this] {
        if (Mode() == TMode::Flashcards) GradeKeyPress(TGrade::Good);
    });

    // The same by the mouse.
    Platform::Connect(ui_->ModeTabs, &QTabBar::currentChanged, this,
                      [this](int index) { ModeKeyPress(static_cast<TMode>(index)); });
    Platform::Connect(ui_->ShowBtn, &QPushButton::clicked, this, &TStudyForm::ShowKeyPress);
    for (int i = 0; i < 4; ++i) {
        Platform::Connect(GradeBtns[i], &QPushButton::clicked, this,
                          [this, i] { GradeKeyPress(static_cast<TGrade>(i + 1)); });
        Platform::Connect(ChoiceBtns[i], &QPushButton::clicked, this,
                          [this, i] { ChoiceKeyPress(i); });
    }
    // Any change of the vocabulary table is passed on to Study, whose questions refer to its
    // words.
    Platform::Connect(&VocEngine::Changes(), &VocEngine::TChanges::TableChanged, this,
                      [] { Study::TableChanged(); });
    Platform::Connect(ui_->AnswerEdit, &QLineEdit::returnPressed, this,
                      &TStudyForm::AnswerEditReturn);
    Platform::Connect(ui_->DirectionBox, &QComboBox::currentIndexChanged, this,
                      &TStudyForm::DirectionBoxChange);
    Platform::Connect(ui_->NewPerDayBox, &QSpinBox::valueChanged, this,
                      &TStudyForm::NewPerDayBoxChange);
    // Enter in the number box leads back to the words, since a change of the number itself leaves
    // the focus in the box.
    Platform::Connect(ui_->NewPerDayBox, &QSpinBox::editingFinished, this,
                      &TStudyForm::FocusQuestion);
}

// ---- Opening, closing ----

void TStudyForm::Open(std::uint8_t lang1, std::uint8_t lang2, const QString& name1,
                      const QString& name2) {
    // Compared before the languages are overwritten: asking for the same pair in a visible window
    // keeps the session that is running.
    const bool same = isVisible() && lang1 == lang1_ && lang2 == lang2_;
    lang1_ = lang1;
    lang2_ = lang2;
    {
        // Clearing and refilling would run DirectionBoxChange, which starts a session each time.
        // The direction set below comes from the options, not from what the box showed before.
        const QSignalBlocker quiet(ui_->DirectionBox);
        const QString arrow = QString(QChar(0x2192));
        ui_->DirectionBox->clear();
        ui_->DirectionBox->addItems({name1 + " " + arrow + " " + name2,
                                     name2 + " " + arrow + " " + name1, QStringLiteral("Both ways"),
                                     QStringLiteral("Mixed")});
        ui_->DirectionBox->setCurrentIndex(static_cast<int>(StudyOptions::Options.Direction));
    }
    // A visible window with other languages starts again here; a hidden one gets its session from
    // FormShow.
    if (isVisible() && !same) BeginSession();
    ShowWindow();
}

void TStudyForm::FormShow() { BeginSession(); }

// Returning false keeps the window open. The scores are marked as saved only after the vocabulary
// was written, so a failed save leaves them changed and the next closing tries again.
bool TStudyForm::FormCloseQuery() {
    // As the save question's Yes saves them; a file that cannot be written keeps the window,
    // with the answers' scores in it.
    if (!Study::ScoresChanged()) return true;
    if (VocEngine::SaveVocabulary()) {
        Study::ScoresSaved();
        return true;
    }
    // Not written (a box said why), or another program's version taken in its place.
    ui_->StatusLab->setText(QStringLiteral(
        "The vocabulary was not saved, so this window stays open. Esc tries again."));
    return false;
}

void TStudyForm::FormClose() {
    // No time is counted for a closed window; BeginSession starts the ticker again.
    ticker_->stop();
    // The memory model's states that wait for their save, as the vocabulary window's closing
    // saves them.
    Schedule::SaveIfPending();
    StudyOptions::TOptions& options = StudyOptions::Options;
    // A copy to compare with, so that the options are written only when this window changed one of
    // them.
    const StudyOptions::TOptions before = options;
    options.Mode = Mode();
    // The index is -1 while the box is empty, which would be no direction; it is taken as the
    // first one.
    options.Direction =
        static_cast<Study::TDirection>(std::max(0, ui_->DirectionBox->currentIndex()));
    options.NewPerDay = ui_->NewPerDayBox->value();
    options.SpeakAnswers = ui_->SpeakAnswersCheck->isChecked();
    options.Width = width();
    options.Height = height();
    if (!(options == before)) StudyOptions::SaveStudyOptions();
}

// ---- The session ----

TMode TStudyForm::Mode() const { return static_cast<TMode>(ui_->ModePages->currentIndex()); }

// Starts over with the direction and number the controls show now. The clock starts again too, so
// a change of direction sets the shown time back to 0:00. With focus false the control just used
// keeps the keys.
void TStudyForm::BeginSession(bool focus) {
    Study::Begin(lang1_, lang2_,
                 static_cast<Study::TDirection>(std::max(0, ui_->DirectionBox->currentIndex())),
                 ui_->NewPerDayBox->value());
    clock_.start();
    ticker_->start();
    ui_->StatusLab->clear();
    ShowQuestion(focus);
}

// Changed from their own controls, which keep the focus until the learner goes back to the
// words (Ctrl+1, Ctrl+2, Ctrl+3 or Enter).
void TStudyForm::DirectionBoxChange() { BeginSession(false); }

void TStudyForm::NewPerDayBoxChange() { BeginSession(false); }

// Reached from the keys and from the tabs. A tab clicked has already moved, so the page is what
// tells whether the mode really changes.
void TStudyForm::ModeKeyPress(TMode mode) {
    const int index = static_cast<int>(mode);
    if (ui_->ModeTabs->currentIndex() != index) {
        // Moving the tab from here would otherwise call this method a second time through
        // currentChanged.
        const QSignalBlocker quiet(ui_->ModeTabs);
        ui_->ModeTabs->setCurrentIndex(index);
    }
    // The key of the mode already shown just brings the focus back; going on would hide an answer
    // on view and clear what was typed.
    if (ui_->ModePages->currentIndex() == index && isVisible()) {
        FocusQuestion();
        return;
    }
    ui_->ModePages->setCurrentIndex(index);
    // The current question is asked again in the new way, from its beginning.
    ShowQuestion();
}

// The answer field takes the focus in typed mode. Otherwise the page does, so that no field or box
// swallows the digits and Space.
void TStudyForm::FocusQuestion() {
    if (Mode() == TMode::Typed)
        ui_->AnswerEdit->setFocus();
    else
        ui_->ModePages->setFocus();
}

// The text goes into the markup as it is, so callers escape words first.
QString TStudyForm::Marked(const QString& text, bool right) const {
    // Colours that read on the desktop's background, light or dark, and a mark that reads
    // without colour too.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    // Lighter shades for a dark background, darker ones for a light one.
    const QString colour = right ? (dark ? QStringLiteral("#6fdc8c") : QStringLiteral("#13702e"))
                                 : (dark ? QStringLiteral("#ff6b6b") : QStringLiteral("#c00000"));
    // All three go in with one call of arg, so a "%1" inside a word is not taken for a place to
    // fill.
    return QStringLiteral("<span style=\"color:%1\"><b>%2 %3</b></span>")
        .arg(colour, right ? QString(QChar(0x2713)) : QString(QChar(0x2717)), text);
}

// One line for each answer, with the pronunciation and note left out when empty: "house",
// pronounced "haus" and noted "building", gives house in bold, [haus], then (building) in italics.
QString TStudyForm::AnswersText(const Study::TQuestion& question) const {
    QString text;
    for (const Study::TEquivalent& answer : question.Answers) {
        if (!text.isEmpty()) text += QStringLiteral("<br>");
        text += QStringLiteral("<b>") + Escaped(answer.Text) + QStringLiteral("</b>");
        if (!answer.Pron.empty()) text += QStringLiteral(" [") + Escaped(answer.Pron) + ']';
        if (!answer.Note.empty()) text += QStringLiteral(" <i>(") + Escaped(answer.Note) + ")</i>";
    }
    return text;
}

// Returns the window to the asking stage for whatever Study::Current gives, clearing the pages of
// all three modes so that no earlier answer is left on one of them. Null means that nothing is
// left; the controls for answering are then turned off.
void TStudyForm::ShowQuestion(bool focus) {
    stage_ = TStage::Asking;
    answered_.reset();
    const Study::TQuestion* question = Study::Current();
    const TMode mode = Mode();
    for (QShortcut* key : pageKeys_) key->setEnabled(mode != TMode::Typed);
    if (!question) {
        ui_->AskedLab->setText(QStringLiteral("Nothing left to study now."));
        // More new words can help when the limit is 0 or something was answered in this session;
        // otherwise the pair of languages had nothing to offer from the start.
        ui_->PronLab->setText(ui_->NewPerDayBox->value() == 0 || Study::Progress().Answered > 0
                                  ? QStringLiteral("More new words a day (Alt+N) bring more.")
                                  : QStringLiteral("No word of these languages is due or new."));
    } else {
        // As rich text, which keeps its size: the caption rule would narrow the large letters.
        ui_->AskedLab->setText(Escaped(question->Word));
        ui_->PronLab->setText(
            question->Pron.empty() ? QString() : "[" + ToQt(question->Pron, VocabularyText) + "]");
    }
    // The keys of the shown way of asking, the answer hidden.
    ui_->CardAnswerView->clear();
    ui_->ShowBtn->setEnabled(question != nullptr);
    for (QPushButton* button : GradeBtns) button->setEnabled(false);
    ui_->ChoiceVerdictLab->clear();
    // With three options the fourth button is hidden. With no question all of them stay in place,
    // disabled and showing their bare numbers.
    for (std::size_t i = 0; i < Study::ChoiceCount; ++i) {
        QPushButton* button = ChoiceBtns[i];
        const bool there = question && i < question->Options.size();
        button->setVisible(there || !question);
        button->setEnabled(there);
        // The word goes in last, so a percent sign in it is not mistaken for a place of the
        // number.
        button->setText(there ? QStringLiteral("%1   %2").arg(i + 1).arg(
                                    ToQt(question->Options[i], VocabularyText))
                              : QString::number(i + 1));
    }
    ui_->AnswerEdit->clear();
    // Made writable again here after AnswerEditReturn locked it.
    ui_->AnswerEdit->setReadOnly(question == nullptr);
    ui_->TypedVerdictLab->clear();
    ui_->ComparisonLab->clear();
    ui_->TypedAnswersView->clear();
    if (focus) FocusQuestion();
    ShowProgress();
    ShowKeys();
}

// Called at each tick as well as after answers. Left includes the new words, so with 12 left and 5
// of them new, 7 are shown as due. 125 seconds give 2:05, the seconds padded to two digits.
void TStudyForm::ShowProgress() {
    const Study::TProgress progress = Study::Progress();
    const qint64 seconds = clock_.isValid() ? clock_.elapsed() / 1000 : 0;
    ui_->ProgressLab->setText(
        QStringLiteral("Answered %1   Exact %2   Due left %3   New left %4   Time %5:%6")
            .arg(progress.Answered)
            .arg(progress.Right)
            .arg(progress.Left - progress.NewLeft)
            .arg(progress.NewLeft)
            .arg(seconds / 60)
            .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

// Names the keys that work at this stage, so it has to be called after each change of stage_ or of
// the mode.
void TStudyForm::ShowKeys() {
    QString keys;
    switch (Mode()) {
        case TMode::Flashcards:
            keys = stage_ == TStage::Asking
                       ? QStringLiteral("Space: show the answer")
                       : QStringLiteral("1 or J: Again   2: Hard   3, K or Space: Good   4: Easy");
            break;
        case TMode::Choice:
            keys = stage_ == TStage::Asking ? QStringLiteral("1-4: choose")
                                            : QStringLiteral("Enter or Space: next word");
            break;
        case TMode::Typed:
            keys = stage_ == TStage::Asking ? QStringLiteral("Enter: check the answer")
                                            : QStringLiteral("Enter: next word");
            break;
    }
    keys += QStringLiteral(
        "\nCtrl+1, Ctrl+2, Ctrl+3: way of asking   Alt+D: direction   Alt+N: new words a day   "
        "Alt+A: speak the answer when shown   "
        "Ctrl+Z: take back the last answer   Ctrl+Space: speak the word   Esc: close");
    ui_->KeysLab->setText(keys);
}

// ---- Answers ----

void TStudyForm::SpeakAnswer(const Study::TQuestion& question) {
    // Of several answers just the first is spoken, in the language the question asks for.
    if (ui_->SpeakAnswersCheck->isChecked() && !question.Answers.empty())
        Voices::SpeakWord(question.Answers.front().Text, question.Target);
}

void TStudyForm::SpeakKeyPress() {
    const Study::TQuestion* question = Study::Current();
    if (!question) return;
    // The word's own language is looked up in the table, as Target is that of the answers. The
    // place is found by id at each press; a word no longer there gives a negative index and
    // nothing is spoken.
    const std::int32_t index = VocEngine::IndexOfId(question->Id);
    if (index < 0) return;
    Voices::SpeakWord(question->Word, VocEngine::Vocabulary[static_cast<std::size_t>(index)].Lang);
}

// Space and Enter. On a flashcard the first press shows the answer and the second grades it; in
// multiple choice they go on after a wrong choice and do nothing while the question is still open.
void TStudyForm::ShowKeyPress() {
    const Study::TQuestion* question = Study::Current();
    switch (Mode()) {
        case TMode::Flashcards:
            if (!question) return;
            if (stage_ == TStage::Shown) {
                GradeKeyPress(TGrade::Good);  // as in Anki: the same key again is Good
                return;
            }
            // The grade buttons come on together with the answer, since GradeKeyPress refuses a
            // grade before this stage.
            stage_ = TStage::Shown;
            ui_->CardAnswerView->setText(AnswersText(*question));
            SpeakAnswer(*question);
            ui_->ShowBtn->setEnabled(false);
            for (QPushButton* button : GradeBtns) button->setEnabled(true);
            ShowKeys();
            break;
        case TMode::Choice:
            if (stage_ == TStage::Shown) ShowQuestion();
            break;
        case TMode::Typed:
            break;
    }
}

// Ignored until the answer is on show, so a digit pressed too early grades nothing.
void TStudyForm::GradeKeyPress(TGrade grade) {
    if (Mode() != TMode::Flashcards || stage_ != TStage::Shown || !Study::Current()) return;
    // Copied before the grade is handed over, as Current may be another question afterwards.
    const std::string word = Study::Current()->Word;
    Study::AnswerFlashcard(grade);
    // Grades count from 1: Good is 3 and finds its name at index 2.
    static const char* const names[] = {"Again", "Hard", "Good", "Easy"};
    ui_->StatusLab->setText(Escaped(word) + QStringLiteral(": ") +
                            QString::fromLatin1(names[static_cast<int>(grade) - 1]));
    ShowQuestion();
    if (StatisticsForm) StatisticsForm->RefreshStatistics();
}

// Handles a press of an option's key or button. A right choice goes straight on; a wrong one stays
// on view until Space or Enter. Keys for options the question does not have are ignored, as are
// presses after the choice was made.
void TStudyForm::ChoiceKeyPress(int option) {
    const Study::TQuestion* question = Study::Current();
    if (Mode() != TMode::Choice || stage_ != TStage::Asking || !question ||
        option >= static_cast<int>(question->Options.size()))
        return;
    // A copy, because AnswerChoice may change the current question while its words are still
    // needed for speaking and showing.
    Study::TQuestion asked = *question;
    const bool right = Study::AnswerChoice(option);
    SpeakAnswer(asked);
    const QString rightText =
        ToQt(asked.Options[static_cast<std::size_t>(asked.RightOption)], VocabularyText);
    if (right) {
        // Straight on to the next word; what was answered stays in view below.
        ui_->StatusLab->setText(
            Marked(Escaped(asked.Word) + " = " + rightText.toHtmlEscaped(), true));
        ShowQuestion();
    } else {
        // From here further choices are refused and ShowKeyPress leads on to the next word.
        stage_ = TStage::Shown;
        // asked is moved from, so what follows reads answered_; rightText was taken before this.
        answered_ = std::move(asked);
        for (std::size_t i = 0; i < answered_->Options.size(); ++i) {
            const QString text = ToQt(answered_->Options[i], VocabularyText);
            // The two that matter stay clear, the others greyed.
            ChoiceBtns[i]->setEnabled(static_cast<int>(i) == answered_->RightOption ||
                                      static_cast<int>(i) == option);
            if (static_cast<int>(i) == answered_->RightOption)
                ChoiceBtns[i]->setText(
                    QStringLiteral("%1   %2   %3").arg(i + 1).arg(text, QString(QChar(0x2713))));
            else if (static_cast<int>(i) == option)
                ChoiceBtns[i]->setText(
                    QStringLiteral("%1   %2   %3").arg(i + 1).arg(text, QString(QChar(0x2717))));
        }
        // Each word is escaped on its own, then put between the tags: the wrong choice, the right
        // one, and below them all the answers with their notes.
        ui_->ChoiceVerdictLab->setText(
            Marked(QStringLiteral("Wrong: ") +
                       ToQt(answered_->Options[static_cast<std::size_t>(option)], VocabularyText)
                           .toHtmlEscaped(),
                   false) +
            QStringLiteral("<br>") +
            Marked(QStringLiteral("Right: ") + rightText.toHtmlEscaped(), true) +
            QStringLiteral("<br><br>") + AnswersText(*answered_));
        ui_->StatusLab->clear();
        ShowProgress();
        ShowKeys();
    }
    if (StatisticsForm) StatisticsForm->RefreshStatistics();
}

// Enter has two turns in typed mode: the first checks the text, the second moves on to the next
// question.
void TStudyForm::AnswerEditReturn() {
    if (Mode() != TMode::Typed) return;
    if (stage_ == TStage::Shown) {
        ShowQuestion();
        return;
    }
    const Study::TQuestion* question = Study::Current();
    if (!question) return;
    // Copied for the same reason as in ChoiceKeyPress: the question may change once the answer is
    // given.
    Study::TQuestion asked = *question;
    const Study::TTypedVerdict verdict =
        Study::AnswerTyped(Platform::FromQt(ui_->AnswerEdit->text(), VocabularyText));
    stage_ = TStage::Shown;
    SpeakAnswer(asked);
    answered_ = std::move(asked);
    // The typed text stays readable beside the verdict but can no longer be altered; Enter still
    // works in the field.
    ui_->AnswerEdit->setReadOnly(true);
    // Three outcomes: exact, nothing typed, or partly right with its percentage. An Average of 80
    // reads "Some errors, 80% right".
    if (verdict.Exact)
        ui_->TypedVerdictLab->setText(Marked(QStringLiteral("Right"), true));
    else if (verdict.Answer.empty())
        ui_->TypedVerdictLab->setText(Marked(QStringLiteral("Nothing typed"), false));
    else
        ui_->TypedVerdictLab->setText(
            Marked(QStringLiteral("Some errors, %1% right").arg(verdict.Average), false));
    // Absent when there is no answer to compare with; the comparison then stays empty, as
    // ShowQuestion left it.
    if (verdict.Closest) {
        const bool dark = palette().color(QPalette::Window).lightness() < 128;
        const QString open = QStringLiteral("<span style=\"color:%1; text-decoration:underline\">")
                                 .arg(dark ? QStringLiteral("#ff6b6b") : QStringLiteral("#c00000"));
        QString marked;
        // Places holds the closest answer piece by piece, and Differs tells at the same index
        // whether that piece is marked. For places h, u, t with only the second differing, just
        // the u is coloured and underlined. A piece beyond the end of Differs counts as not
        // differing.
        for (std::size_t i = 0; i < verdict.Closest->Places.size(); ++i) {
            const QString place = Escaped(verdict.Closest->Places[i]);
            marked += i < verdict.Closest->Differs.size() && verdict.Closest->Differs[i]
                          ? open + place + QStringLiteral("</span>")
                          : place;
        }
        ui_->ComparisonLab->setText(QStringLiteral("Yours: <b>") + Escaped(verdict.Answer) +
                                    QStringLiteral("</b> &nbsp;&nbsp; Closest: <b>") + marked +
                                    QStringLiteral("</b>"));
    }
    ui_->TypedAnswersView->setText(AnswersText(*answered_));
    ui_->StatusLab->clear();
    ShowProgress();
    ShowKeys();
    if (StatisticsForm) StatisticsForm->RefreshStatistics();
}

// Study undoes the answer and the question is shown afresh, in the mode chosen now. This also
// works while an answer is on view. When there is nothing to undo, the question stays as it is.
void TStudyForm::TakeBackKeyPress() {
    if (!Study::TakeBack()) {
        ui_->StatusLab->setText(QStringLiteral("No answer to take back."));
        return;
    }
    ShowQuestion();
    ui_->StatusLab->setText(QStringLiteral("The last answer was taken back."));
    // The statistics window may not exist; when it does, its figures have to follow the undone
    // answer.
    if (StatisticsForm) StatisticsForm->RefreshStatistics();
}

// ---- Size ----

void TStudyForm::FormResize() { ScaleFonts(); }

void TStudyForm::ScaleFonts() {
    // Changing fonts can resize the layout and lead back here; the flag ends such a nested call at
    // once.
    if (scaling_) return;
    scaling_ = true;
    // The smaller ratio counts, so letters do not outgrow the narrower side: 960 by 600 gives 1.5
    // and 1.25, so the factor is 1.25. It is kept between 0.8 and 4.
    const double factor = std::clamp(
        std::min(width() / double(DesignWidth), height() / double(DesignHeight)), 0.8, 4.0);
    // Sizes start from the application's font, not from the one set last time; otherwise each
    // resize would multiply the one before.
    const QFont desktop = QApplication::font();
    const auto sized = [&desktop, factor](double times, bool bold) {
        QFont font = desktop;
        // A font set in pixels has a point size of -1, so it is scaled by its pixel size, which
        // must stay at least 1.
        if (desktop.pointSizeF() > 0)
            font.setPointSizeF(desktop.pointSizeF() * factor * times);
        else
            font.setPixelSize(std::max(1, qRound(desktop.pixelSize() * factor * times)));
        font.setBold(bold);
        return font;
    };
    // The window's font goes first, for the controls that inherit it; the larger ones follow. With
    // a 10 point desktop font and a factor of 1.25, that makes 12.5 points here, 30 for the word
    // asked and 17.5 for the answers.
    setFont(sized(1.0, false));
    ui_->AskedLab->setFont(sized(2.4, true));
    for (QWidget* big : std::initializer_list<QWidget*>{ui_->CardAnswerView, ui_->AnswerEdit,
                                                        ui_->ChoiceVerdictLab, ui_->TypedVerdictLab,
                                                        ui_->ComparisonLab, ui_->TypedAnswersView})
        big->setFont(sized(1.4, false));
    for (QPushButton* button : ChoiceBtns) button->setFont(sized(1.4, false));
    scaling_ = false;
}
