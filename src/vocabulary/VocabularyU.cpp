#include "vocabulary/VocabularyU.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/Changes.h"
#include "engine/Collation.h"
#include "engine/VocEngine.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Text.h"
#include "teacher/AnswerHistory.h"
#include "teacher/EqulsView.h"
#include "teacher/LearningOptions.h"
#include "teacher/Schedule.h"
#include "teacher/StatisticsU.h"
#include "teacher/Teacher.h"
#include "teacher/Voices.h"
#include "ui_VocabularyU.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/ExportU.h"
#include "vocabulary/ImportU.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/StudyU.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/WordListBox.h"

TVocabularyForm* VocabularyForm = nullptr;
std::int32_t SelectedWord = 0;

using namespace VocEngine;
using Platform::FromQt;
using Platform::ToQt;
constexpr Platform::TextKind VocabularyText = Platform::TextKind::VocabularyText;

namespace {

// A word has at most 255 equivalents; the lists walk no further.
constexpr std::size_t MaxEquls = 255;

const char* const SaveQuestionTail = ", do you want to save changes?";

// The design's fonts are sized in pixels, which a Designer form cannot say (it knows points):
// they are set here.
QFont PixelFont(const QFont& base, int pixels) {
    QFont font = base;
    font.setPixelSize(pixels);
    return font;
}

// The window's font: 13-pixel "MS Sans Serif", or the nearest sans serif face at hand.
QFont WindowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    return font;
}

// The Next button's picture: a red arrow pointing right, and its greyed form, drawn for a
// screen of the given pixel ratio so that it stays sharp on a scaled screen; at ratio 1 it is
// the designed 18 x 14 picture.
QPixmap ArrowPicture(const QColor& fill, const QColor& outline, qreal ratio) {
    QPixmap picture(qRound(18 * ratio), qRound(14 * ratio));
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF arrow[] = {{1, 4.5}, {9, 4.5}, {9, 0.5}, {17, 7}, {9, 13.5}, {9, 9.5}, {1, 9.5}};
    painter.setPen(QPen(outline, 1));
    painter.setBrush(fill);
    painter.drawPolygon(arrow, 7);
    return picture;
}

// The icon chooses the picture nearest the screen's pixel ratio (whole and half ratios cover
// the usual scale factors; Qt 6.4 asks a custom icon engine only for the logical size).
QIcon NextArrowIcon() {
    QIcon icon;
    for (const qreal ratio : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0}) {
        icon.addPixmap(ArrowPicture(QColor(224, 0, 0), QColor(128, 0, 0), ratio), QIcon::Normal);
        icon.addPixmap(ArrowPicture(QColor(192, 192, 192), QColor(128, 128, 128), ratio),
                       QIcon::Disabled);
    }
    return icon;
}

bool IsUndoKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_Z && held == Qt::ControlModifier;
}

bool IsRedoKey(const QKeyEvent* key) {
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_Z && held == (Qt::ControlModifier | Qt::ShiftModifier)) ||
           (key->key() == Qt::Key_Y && held == Qt::ControlModifier);
}

// What a text field can take back or do again of its own typing.
struct TFieldUndo {
    bool undo = false;
    bool redo = false;
};

TFieldUndo FieldUndoOf(QObject* field) {
    if (auto* box = qobject_cast<QComboBox*>(field)) field = box->lineEdit();
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        return {edit->isUndoAvailable(), edit->isRedoAvailable()};
    if (auto* memo = qobject_cast<QPlainTextEdit*>(field); memo && !memo->isReadOnly())
        return {memo->document()->isUndoAvailable(), memo->document()->isRedoAvailable()};
    return {};
}

// In a text field the undo keys first take back the field's own typing, as in any field;
// once it has none left (or none to do again), they reach the table's undo. The window's
// shortcuts alone would never fire there: a field claims the keys whether it can use them
// or not.
class TFieldUndoKeys final : public QObject {
  public:
    TFieldUndoKeys(QObject* parent, std::function<void()> undo, std::function<void()> redo)
        : QObject(parent), undo_(std::move(undo)), redo_(std::move(redo)) {}

  protected:
    bool eventFilter(QObject* field, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const TFieldUndo own = FieldUndoOf(field);
        if (IsUndoKey(key) && !own.undo) {
            undo_();
            return true;
        }
        if (IsRedoKey(key) && !own.redo) {
            redo_();
            return true;
        }
        return false;
    }

  private:
    std::function<void()> undo_;
    std::function<void()> redo_;
};

// A text field claims Ctrl+E (the end of the line, on X11) before the window's shortcut sees
// it; the window's import and export keys win in every field.
class TWindowKeysFirst final : public QObject {
  public:
    TWindowKeysFirst(QObject* parent, std::vector<QKeySequence> keys)
        : QObject(parent), keys_(std::move(keys)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        // Left unaccepted, so that the shortcut takes the key.
        return std::find(keys_.begin(), keys_.end(), pressed) != keys_.end();
    }

  private:
    std::vector<QKeySequence> keys_;
};

}  // namespace

TVocabularyForm::TVocabularyForm() : ui_(std::make_unique<Ui::TVocabularyForm>()) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    ui_->setupUi(this);
    BindControls();
    ui_->AskedWord->setFont(PixelFont(font(), 17));
    ui_->Label1->setFont(PixelFont(QFont(QStringLiteral("DejaVu Sans")), 40));
    ui_->NextWordBtn->setIcon(NextArrowIcon());
    Platform::RestrictToCodePage(ui_->InputQuery, Platform::TextKind::VocabularyText);
    Platform::RestrictToCodePage(ui_->FindWord, Platform::TextKind::VocabularyText);
    for (QComboBox* box : {ui_->Lang1, ui_->Lang2}) Platform::TypedTextBox(box);
    ConnectHandlers();
    ConnectUndoKeys();
    ConnectExchangeItems();
    ConnectStatisticsItem();
    ConnectSpeakItem();
    ConnectStudyItem();
    ConnectLearningItems();
    CenterOnScreen();
    FormCreate();
}

TVocabularyForm::~TVocabularyForm() {
    Platform::Guarded([this] { FormDestroy(); })();
}

void TVocabularyForm::BindControls() {
    TrasDirectionItems[0] = ui_->TrasDirectionItem0;
    TrasDirectionItems[1] = ui_->TrasDirectionItem1;
    TrasDirectionItems[2] = ui_->TrasDirectionItem2;
    ui_->NotesMemo->SetTextKind(Platform::TextKind::VocabularyText);
}

void TVocabularyForm::ConnectHandlers() {
    const auto on = [this](QPushButton* button, void (TVocabularyForm::*handler)()) {
        Platform::Connect(button, &QPushButton::clicked, this, handler);
    };
    on(ui_->AddWordBtn, &TVocabularyForm::AddWordBtnClick);
    on(ui_->ModifyWordBtn, &TVocabularyForm::ModifyWordBtnClick);
    on(ui_->HideWordBtn, &TVocabularyForm::HideWordBtnClick);
    on(ui_->RefreshWordBtn, &TVocabularyForm::RefreshWordBtnClick);
    on(ui_->CloseBtn, &TVocabularyForm::CloseBtnClick);
    on(ui_->SetupBtn, &TVocabularyForm::SetupBtnClick);
    on(ui_->NextWordBtn, &TVocabularyForm::NextWordBtnClick);
    on(ui_->RSTteacherBtn, &TVocabularyForm::RSTteacherBtnClick);
    on(ui_->ClrTotScr, &TVocabularyForm::ClrTotScrClick);
    // Enter checks the answer, also while the Next button is disabled.
    Platform::Connect(ui_->InputQuery, &QLineEdit::returnPressed, this,
                      &TVocabularyForm::NextWordBtnClick);

    Platform::Connect(ui_->Lang1, &QComboBox::editTextChanged, this, &TVocabularyForm::Lang1Change);
    Platform::Connect(ui_->Lang2, &QComboBox::editTextChanged, this, &TVocabularyForm::Lang2Change);
    Platform::Connect(ui_->List1, &TWordListBox::Click, this, &TVocabularyForm::List1Click);
    Platform::Connect(ui_->List2, &TWordListBox::Click, this, &TVocabularyForm::List2Click);
    Platform::Connect(ui_->FindWord, &QLineEdit::textChanged, this,
                      &TVocabularyForm::FindWordChange);
    Platform::Connect(ui_->ShowHiddenCheck, &QCheckBox::clicked, this,
                      &TVocabularyForm::ShowHiddenCheckClick);

    // The dialogs that change the table or the languages announce it; this window refills.
    // A big schedule waits up to a minute for its save; this is the minute.
    auto* scheduleSaves = new QTimer(this);
    scheduleSaves->setInterval(60 * 1000);
    Platform::Connect(scheduleSaves, &QTimer::timeout, this, [] { Schedule::SaveIfPending(); });
    scheduleSaves->start();
    Platform::Connect(&Changes(), &TChanges::TableGoing, this,
                      &TVocabularyForm::SettleUnsavedChanges);
    Platform::Connect(&Changes(), &TChanges::TableChanged, this,
                      &TVocabularyForm::RefreshWordPanels);
    Platform::Connect(&Changes(), &TChanges::LanguagesChanged, this,
                      &TVocabularyForm::FillLanguageBoxes);
}

void TVocabularyForm::ConnectUndoKeys() {
    const auto undo = Platform::Guarded([this] { UndoKeyPress(); });
    const auto redo = Platform::Guarded([this] { RedoKeyPress(); });
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Z), undo},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), redo},
        {QKeySequence(Qt::CTRL | Qt::Key_Y), redo},
    };
    for (const auto& [sequence, handler] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    }
    auto* fieldKeys = new TFieldUndoKeys(this, undo, redo);
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(fieldKeys);
    for (QComboBox* box : findChildren<QComboBox*>()) box->installEventFilter(fieldKeys);
    for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>())
        memo->installEventFilter(fieldKeys);
}

void TVocabularyForm::ConnectExchangeItems() {
    // Beside the window's own controls: keys and a context menu on the word lists.
    const auto item = [this](const char* caption, const char* name, Qt::Key key,
                             void (TVocabularyForm::*handler)()) {
        auto* action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(Qt::CTRL | key));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        Platform::Connect(action, &QAction::triggered, this, handler);
        return action;
    };
    ImportItem = item("Import...", "ImportItem", Qt::Key_I, &TVocabularyForm::ImportItemClick);
    ExportItem = item("Export...", "ExportItem", Qt::Key_E, &TVocabularyForm::ExportItemClick);
    for (TWordListBox* list : {ui_->List1, ui_->List2}) {
        list->addAction(ImportItem);
        list->addAction(ExportItem);
        list->setContextMenuPolicy(Qt::ActionsContextMenu);
        Platform::KeepSelectionOnRightClick(list);
    }
    auto* keysFirst = new TWindowKeysFirst(
        this, {QKeySequence(Qt::CTRL | Qt::Key_I), QKeySequence(Qt::CTRL | Qt::Key_E)});
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(keysFirst);
    for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>())
        memo->installEventFilter(keysFirst);
}

void TVocabularyForm::ConnectLearningItems() {
    const auto item = [this](const char* caption, const char* name) {
        auto* action = new QAction(QString::fromLatin1(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        action->setCheckable(true);
        Platform::Connect(action, &QAction::triggered, this, &TVocabularyForm::LearningItemClick);
        return action;
    };
    // Access keys apart from those of the answer field's own editing items.
    DueWordsFirstItem = item("&Due words first", "DueWordsFirstItem");
    ClosestAnswerItem = item("Show the closest a&nswer", "ClosestAnswerItem");
    IgnoreCaseItem = item("Ignore ca&se", "IgnoreCaseItem");
    IgnoreAccentsItem = item("Ignore acc&ents", "IgnoreAccentsItem");
    SpeakAskedWordItem = item("Spea&k the asked word", "SpeakAskedWordItem");
    RetentionTargetMenu = new QMenu(QStringLiteral("Retention tar&get"), this);
    RetentionTargetMenu->setObjectName(QStringLiteral("RetentionTargetMenu"));
    auto* targets = new QActionGroup(RetentionTargetMenu);
    for (const int percent : {70, 75, 80, 85, 90, 95, 97}) {
        QAction* choice = RetentionTargetMenu->addAction(QStringLiteral("0.%1").arg(percent));
        choice->setObjectName(QStringLiteral("RetentionTarget%1").arg(percent));
        choice->setCheckable(true);
        choice->setData(percent);
        targets->addAction(choice);
        Platform::Connect(choice, &QAction::triggered, this, [this, percent](bool) {
            LearningOptions::Options.RetentionTarget = percent / 100.0;
            LearningOptions::SaveLearningOptions();
            ShowDueCount();
        });
    }
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    const QList<QAction*> items = {DueWordsFirstItem,  ClosestAnswerItem,
                                   IgnoreCaseItem,     IgnoreAccentsItem,
                                   SpeakAskedWordItem, RetentionTargetMenu->menuAction(),
                                   separator,          StatisticsItem,
                                   SpeakItem,          StudyItem};
    // On every control of the page that has no menu of its own.
    for (QWidget* control : std::initializer_list<QWidget*>{
             ui_->TabbedVocabulary->widget(0), ui_->Bevel3, ui_->LabelAskedWords, ui_->WordsList,
             ui_->QuerryPanel, ui_->HowToSay, ui_->TextPanel, ui_->AskedWord}) {
        control->addActions(items);
        control->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    Platform::KeepSelectionOnRightClick(ui_->WordsList);
    // The answer field keeps its editing menu; the options follow it.
    ui_->InputQuery->setContextMenuPolicy(Qt::CustomContextMenu);
    Platform::Connect(ui_->InputQuery, &QWidget::customContextMenuRequested, this,
                      [this, items](const QPoint& at) {
                          std::unique_ptr<QMenu> menu(ui_->InputQuery->createStandardContextMenu());
                          menu->setObjectName(QStringLiteral("InputQueryMenu"));
                          menu->addSeparator();
                          menu->addActions(items);
                          menu->exec(ui_->InputQuery->mapToGlobal(at));
                      });
    // Hiding, refreshing, loading words changes what is due.
    Platform::Connect(&Changes(), &TChanges::TableChanged, this, &TVocabularyForm::ShowDueCount);
    // So does a fit of the memory model, taken in while the learner works.
    Schedule::OnFitTaken(Platform::Guarded([self = QPointer<TVocabularyForm>(this)] {
        if (!self) return;
        self->ShowDueCount();
        if (StatisticsForm) StatisticsForm->RefreshStatistics();
    }));
}

void TVocabularyForm::ShowLearningOptions() {
    const LearningOptions::TOptions& options = LearningOptions::Options;
    DueWordsFirstItem->setChecked(options.DueWordsFirst);
    ClosestAnswerItem->setChecked(options.ShowClosestAnswer);
    IgnoreCaseItem->setChecked(options.IgnoreCase);
    IgnoreAccentsItem->setChecked(options.IgnoreAccents);
    SpeakAskedWordItem->setChecked(options.SpeakAskedWord);
    // A target set by hand between the choices ticks none of them.
    const int percent = static_cast<int>(std::lround(options.RetentionTarget * 100));
    for (QAction* choice : RetentionTargetMenu->actions())
        choice->setChecked(choice->data().toInt() == percent &&
                           std::abs(options.RetentionTarget * 100 - percent) < 1e-6);
}

void TVocabularyForm::LearningItemClick() {
    LearningOptions::TOptions& options = LearningOptions::Options;
    options.DueWordsFirst = DueWordsFirstItem->isChecked();
    options.ShowClosestAnswer = ClosestAnswerItem->isChecked();
    options.IgnoreCase = IgnoreCaseItem->isChecked();
    options.IgnoreAccents = IgnoreAccentsItem->isChecked();
    options.SpeakAskedWord = SpeakAskedWordItem->isChecked();
    LearningOptions::SaveLearningOptions();
    ShowDueCount();
}

void TVocabularyForm::ShowLearningFiles() {
    ShowLearningOptions();
    Schedule::FitWhenDue();
    ShowDueCount();
}

void TVocabularyForm::ShowDueCount() {
    QString caption = QStringLiteral("&Teacher");
    if (LearningOptions::Options.DueWordsFirst)
        caption += QStringLiteral(" (%1 due)").arg(Teacher::DueWordCount());
    if (ui_->TabbedVocabulary->tabText(0) != caption) ui_->TabbedVocabulary->setTabText(0, caption);
}

void TVocabularyForm::ConnectStatisticsItem() {
    StatisticsItem = new QAction(QStringLiteral("Statistics..."), this);
    StatisticsItem->setObjectName(QStringLiteral("StatisticsItem"));
    StatisticsItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    StatisticsItem->setShortcutContext(Qt::WindowShortcut);
    addAction(StatisticsItem);
    Platform::Connect(StatisticsItem, &QAction::triggered, this,
                      &TVocabularyForm::StatisticsItemClick);
    // On the Teacher page's menus it follows the learning options (ConnectLearningItems).
    auto* keysFirst = new TWindowKeysFirst(this, {QKeySequence(Qt::CTRL | Qt::Key_T)});
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(keysFirst);
    for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>())
        memo->installEventFilter(keysFirst);
}

void TVocabularyForm::ConnectStudyItem() {
    StudyItem = new QAction(QStringLiteral("Study..."), this);
    StudyItem->setObjectName(QStringLiteral("StudyItem"));
    StudyItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    StudyItem->setShortcutContext(Qt::WindowShortcut);
    addAction(StudyItem);
    Platform::Connect(StudyItem, &QAction::triggered, this, &TVocabularyForm::StudyItemClick);
    // Last on the word lists' menus and on the Teacher page's.
    for (TWordListBox* list : {ui_->List1, ui_->List2}) list->addAction(StudyItem);
    auto* keysFirst = new TWindowKeysFirst(this, {QKeySequence(Qt::CTRL | Qt::Key_L)});
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(keysFirst);
    for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>())
        memo->installEventFilter(keysFirst);
}

void TVocabularyForm::ConnectSpeakItem() {
    SpeakItem = new QAction(QStringLiteral("Speak"), this);
    SpeakItem->setObjectName(QStringLiteral("SpeakItem"));
    SpeakItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
    SpeakItem->setShortcutContext(Qt::WindowShortcut);
    addAction(SpeakItem);
    Platform::Connect(SpeakItem, &QAction::triggered, this, &TVocabularyForm::SpeakItemClick);
    // On the Teacher page's menus it follows the Statistics item (ConnectLearningItems).
    for (TWordListBox* list : {ui_->List1, ui_->List2}) list->addAction(SpeakItem);
    auto* keysFirst = new TWindowKeysFirst(this, {QKeySequence(Qt::CTRL | Qt::Key_Space)});
    for (QLineEdit* edit : findChildren<QLineEdit*>()) edit->installEventFilter(keysFirst);
    for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>())
        memo->installEventFilter(keysFirst);
}

void TVocabularyForm::StudyItemClick() {
    StudyForm->Open(Lang1Id, Lang2Id, ui_->Lang1->currentText(), ui_->Lang2->currentText());
}

// ---- Creating, showing, closing ----

void TVocabularyForm::FormCreate() {
    ui_->Label1->setText(QString(QChar(0x2794)));  // heavy wide-headed rightwards arrow
    LoadLangSet();
    LoadVocIni();
    FillLanguageBoxes();
    // Beside voc.ini: the learner's choices of how the Teacher asks.
    LearningOptions::LoadLearningOptions();
    ShowLearningOptions();
    // Beside langset.cfg: how the words of each language are spoken.
    Voices::LoadVoices();
}

void TVocabularyForm::FormDestroy() {
    SaveLangSet();
    SaveVocIni();
}

void TVocabularyForm::ShowChosenLanguages() {
    SetLangText(ui_->Lang1, VocSettings.Lang1Name());
    SetLangText(ui_->Lang2, VocSettings.Lang2Name());
    RelabelDirections();
    Lang1Id = LangIdOf(Lang1Text());
    Lang2Id = LangIdOf(Lang2Text());
    RefreshWordPanels();
}

void TVocabularyForm::FormShow() {
    const std::uint8_t page = VocSettings.StartPage();
    if (page < ui_->TabbedVocabulary->count()) ui_->TabbedVocabulary->setCurrentIndex(page);
    // The first showing puts the focus on the first control of the tab order, the pages'
    // tabs; later showings find it where the learner left it.
    if (!focusWidget()) ui_->TabbedVocabulary->setFocus();
    SetupForm->SetOnLauchShow(page);
    ShowChosenLanguages();
    AskNextWord();
    ShowDueCount();
}

bool TVocabularyForm::FormCloseQuery() {
    // The window always closes; the questions only decide whether the words are saved.
    const auto ask = [](const char* reason) {
        if (Platform::dialogs().Question(std::string(reason) + SaveQuestionTail)) SaveVocabulary();
    };
    if (Teacher::ScoreChanged) ask("Your score have hanged!");
    if (HiddenChanged) ask("You've hide some words");
    if (RefreshedChanged) ask("You've refreshed some words");
    return true;
}

void TVocabularyForm::SettleUnsavedChanges() {
    FormCloseQuery();
    Teacher::ScoreChanged = false;
    HiddenChanged = false;
    RefreshedChanged = false;
}

void TVocabularyForm::ForgetUnsavedMarks() {
    HiddenChanged = false;
    RefreshedChanged = false;
}

void TVocabularyForm::FormClose() {
    HiddenChanged = false;
    RefreshedChanged = false;
    Schedule::SaveIfPending();
}

// ---- Languages ----

std::string TVocabularyForm::Lang1Text() const { return FromQt(ui_->Lang1->currentText()); }
std::string TVocabularyForm::Lang2Text() const { return FromQt(ui_->Lang2->currentText()); }

void TVocabularyForm::SetLangText(QComboBox* box, const std::string& text) {
    // Text set by the program runs no change handler.
    const QSignalBlocker quiet(box);
    box->setEditText(ToQt(text));
}

void TVocabularyForm::FillLanguageBoxes() {
    std::vector<std::string> names;
    for (int slot = 1; slot <= TLangSet::Slots; ++slot) {
        std::string name = LangSet.Name(slot);
        if (!name.empty()) names.push_back(std::move(name));
    }
    Collation::Sort(names);
    QStringList items;
    for (const std::string& name : names) items << ToQt(name);
    for (QComboBox* box : {ui_->Lang1, ui_->Lang2}) {
        const QSignalBlocker quiet(box);
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
}

void TVocabularyForm::RelabelDirections() {
    const QString first = ui_->Lang1->currentText();
    const QString second = ui_->Lang2->currentText();
    TrasDirectionItems[0]->setText(first + QStringLiteral("to") + second);
    TrasDirectionItems[1]->setText(second + QStringLiteral("to") + first);
}

void TVocabularyForm::Lang1Change() {
    if (ui_->AutoSwapCheck->isChecked() && Lang2Text() != VocSettings.Lang1Name()) {
        SetLangText(ui_->Lang2, VocSettings.Lang1Name());
        Lang2Id = LangIdOf(VocSettings.Lang1Name());
    }
    Lang1Id = LangIdOf(Lang1Text());
    RelabelDirections();
    VocSettings.SetLang1Name(Lang1Text());
    RefreshWordPanels();
    CheckLanguages();
}

void TVocabularyForm::Lang2Change() {
    if (ui_->AutoSwapCheck->isChecked() && Lang1Text() != VocSettings.Lang2Name()) {
        SetLangText(ui_->Lang1, VocSettings.Lang2Name());
        Lang1Id = LangIdOf(VocSettings.Lang2Name());
    }
    Lang2Id = LangIdOf(Lang2Text());
    RelabelDirections();
    VocSettings.SetLang2Name(Lang2Text());
    RefreshWordPanels();
    CheckLanguages();
}

void TVocabularyForm::CheckLanguages() {
    if (Lang1Text() == Lang2Text()) ShowAttention("Equivalent LANGUAGAES!");
}

void TVocabularyForm::ShowAttention(const std::string& text) {
    Platform::ShowMessage("ATTENTION:\r" + text);
}

// ---- The word lists ----

void TVocabularyForm::RefreshWordPanels() {
    const bool showHidden = ui_->ShowHiddenCheck->isChecked();
    const auto inFirst = [&](const TVocWord& word) {
        return (word.Lang == Lang1Id || Lang1Id == UniversalLang) &&
               (word.Score == HiddenScore) == showHidden;
    };
    const auto inSecond = [&](const TVocWord& word) {
        return word.Score != HiddenScore && (word.Lang == Lang2Id || Lang2Id == UniversalLang);
    };
    // Which lists each word goes to, read from the table front to back (scores change without
    // notice, so they are read afresh): the walk in the lists' order then reads only this and
    // the order, never the table. Kept between refills, as the lists keep their memory.
    static std::vector<std::uint8_t> lists;
    VocEngine::MarkWords(lists, [&](const TVocWord& word) {
        return static_cast<std::uint8_t>((inFirst(word) ? 1 : 0) | (inSecond(word) ? 2 : 0));
    });
    // The order of all words is made once per table: walked in it, each list comes out sorted.
    const TWordOrder order = Collation::SharedWordOrder();
    // Room for both before either changes: running out of memory leaves the two lists as they
    // were, never one refilled and the other not.
    ui_->List1->ReserveWords(order->size());
    ui_->List2->ReserveWords(order->size());
    ui_->List1->SetWords(order, lists, 1);
    ui_->List2->SetWords(order, lists, 2);
}

bool TVocabularyForm::SelectedLine(std::string& line) const {
    const int row = ui_->List1->ItemIndex();
    if (row < 0) return false;
    line = ui_->List1->Line(row);
    return true;
}

void TVocabularyForm::ShowEquivalents() {
    ui_->List2->Clear();
    std::string line;
    std::int32_t id = 0;
    SelectedWord = SelectedLine(line) ? VocEngine::FindWord(line, Lang1Id, id) : -1;
    ui_->NotesMemo->Clear();
    if (SelectedWord < 0) return;
    const TVocWord& word = Vocabulary[static_cast<std::size_t>(SelectedWord)];
    std::vector<std::string> lines;
    const std::size_t count = std::min(word.Equls.size(), MaxEquls);
    for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t index = IndexOfId(word.Equls[k]);
        if (index < 0) continue;
        const TVocWord& equivalent = Vocabulary[static_cast<std::size_t>(index)];
        if (equivalent.Score == HiddenScore) continue;
        if (equivalent.Lang != Lang2Id && Lang2Id != UniversalLang) continue;
        lines.push_back(equivalent.Word + " [ " + equivalent.Pron + " ]");
    }
    ui_->List2->SetLines(std::move(lines));
}

void TVocabularyForm::List1Click() {
    ShowEquivalents();
    ui_->HideWordBtn->setEnabled(true);
    ui_->ModifyWordBtn->setEnabled(true);
    // With "Show Hidden" the first list holds hidden words, which can be brought back.
    if (ui_->ShowHiddenCheck->isChecked()) ui_->RefreshWordBtn->setEnabled(true);
}

void TVocabularyForm::List2Click() {
    ui_->NotesMemo->Clear();
    const int row = ui_->List2->ItemIndex();
    if (row < 0) return;
    // The word is the text before " [ " that ShowEquivalents put after it.
    const std::string line = ui_->List2->Line(row);
    const std::size_t bracket = line.find('[');
    const std::string text =
        bracket == std::string::npos || bracket == 0 ? std::string() : line.substr(0, bracket - 1);
    std::int32_t clickedId = 0;
    const std::int32_t clicked = VocEngine::FindWord(text, Lang2Id, clickedId);
    if (clicked < 0 || SelectedWord < 0 || SelectedWord >= WordCount) return;

    const TVocWord& selected = Vocabulary[static_cast<std::size_t>(SelectedWord)];
    const TVocWord& equivalent = Vocabulary[static_cast<std::size_t>(clicked)];
    std::int32_t p = 0;
    if (!FindEqu(selected.Equls, clickedId, p)) return;
    const auto pos = static_cast<std::size_t>(p);
    if (pos < selected.Notes.size() && !selected.Notes[pos].empty()) {
        ui_->NotesMemo->SetLines({std::string(selected.Notes[pos])});
        return;
    }
    // No note on the link to the equivalent: the note of the link back.
    std::int32_t q = 0;
    if (FindEqu(equivalent.Equls, selected.Id, q) &&
        static_cast<std::size_t>(q) < equivalent.Notes.size() &&
        !equivalent.Notes[static_cast<std::size_t>(q)].empty())
        ui_->NotesMemo->SetLines({std::string(equivalent.Notes[static_cast<std::size_t>(q)])});
}

void TVocabularyForm::FindWordChange() {
    // Place by place, a place being a character as the learner counts it.
    const Platform::TextEncoding encoding = Platform::VocabularyEncoding();
    const std::string s = FromQt(ui_->FindWord->text(), VocabularyText);
    const std::vector<std::string_view> typed = Platform::Characters(s, encoding);
    int start = 0;
    bool found = false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const int row = ui_->List1->FindCharacter(start, i, typed[i], encoding);
        if (row >= 0) {
            start = row;
            found = true;
        }
    }
    if (found) ui_->List1->SetTopIndex(start);
}

void TVocabularyForm::ShowHiddenCheckClick() { RefreshWordPanels(); }

// ---- The word buttons ----

void TVocabularyForm::DisableWordButtons() {
    ui_->HideWordBtn->setEnabled(false);
    ui_->RefreshWordBtn->setEnabled(false);
    ui_->ModifyWordBtn->setEnabled(false);
}

void TVocabularyForm::AddWordBtnClick() { AddNew_Form->OpenBlank(); }

void TVocabularyForm::ModifyWordBtnClick() {
    DisableWordButtons();
    std::string line;
    if (!SelectedLine(line)) return;  // nothing chosen: nothing to modify
    std::string pron;
    GetPron(line, LangIdOf(Lang1Text()), pron);
    ModifyForm->Open(line, pron, ui_->Lang1->currentText());
}

void TVocabularyForm::HideWordBtnClick() {
    HiddenChanged = true;
    DisableWordButtons();
    std::string line;
    if (!SelectedLine(line)) return;
    const TUndoStep step(TStepKind::Hide);
    HideWord(line, Lang1Id);
}

void TVocabularyForm::RefreshWordBtnClick() {
    RefreshedChanged = true;
    DisableWordButtons();
    std::string line;
    if (!SelectedLine(line)) return;
    const TUndoStep step(TStepKind::Refresh);
    RefreshWord(line, Lang1Id);
}

void TVocabularyForm::CloseBtnClick() { CloseWindow(); }

void TVocabularyForm::SetupBtnClick() { SetupForm->ShowModal(); }

// ---- The Teacher page ----

void TVocabularyForm::ShowSelection(const Teacher::TSelection& selection) {
    if (selection.Chosen) ui_->AskedWord->setText(ToQt(selection.AskedWordText, VocabularyText));
    // Spoken where the question is seen, on the Teacher page, once the word is drawn there:
    // the first word spoken constructs the speech engine, which takes a moment.
    if (selection.Chosen && LearningOptions::Options.SpeakAskedWord && Teacher::AskingWord() &&
        ui_->TabbedVocabulary->currentIndex() == 0) {
        const std::int32_t asked = Teacher::CurrentWord;
        QTimer::singleShot(
            0, this, Platform::Guarded([this, asked] {
                // Still the question on show (no other word was asked since).
                if (Teacher::CurrentWord != asked || !Teacher::AskingWord() || !isVisible()) return;
                const TVocWord& word = Vocabulary[static_cast<std::size_t>(asked)];
                Voices::SpeakWord(word.Word, word.Lang);
            }));
    }
    if (selection.EndReached) {
        Platform::ShowMessage(Teacher::EndMessage);
        ui_->NextWordBtn->setEnabled(false);
    }
}

void TVocabularyForm::AskNextWord() {
    ShowSelection(Teacher::SelectNextWord());
    // The round moved on.
    if (StatisticsForm) StatisticsForm->RefreshStatistics();
}

void TVocabularyForm::RecordAnswer(const Teacher::TCheck& check) {
    // The word checked is still the one asked: the next is drawn after the verdict.
    Teacher::RecordAnswer(check);
    Schedule::FitWhenDue();
    if (StatisticsForm) StatisticsForm->RefreshStatistics();
}

void TVocabularyForm::NextWordBtnClick() {
    const std::string answer = Platform::Trim(FromQt(ui_->InputQuery->text(), VocabularyText));
    if (answer.empty()) {
        Platform::ShowMessage("You didn't type any character...!");
        return;
    }
    const Teacher::TCheck check = Teacher::CheckAnswer(answer);
    if (!check.Checked) {
        Platform::ShowMessage(check.Message);
    } else {
        RecordAnswer(check);
        EqulsListForm->ShowCheck(check);
        // Emptied with its typing forgotten: the answer is checked and logged, and the undo
        // keys in the field reach the table (a word hidden just now).
        ui_->InputQuery->setText(QString());
        ui_->WordsList->addItem(ToQt(Teacher::AnswerLogLine(check), VocabularyText));
    }
    EqulsListForm->SetEqulsLines(Teacher::FillEqulsList());
    AskNextWord();
    ShowDueCount();
}

void TVocabularyForm::RSTteacherBtnClick() {
    Teacher::ResetTeacher();
    ui_->NextWordBtn->setEnabled(true);
    ui_->WordsList->clear();
    if (StatisticsForm) StatisticsForm->RefreshStatistics();
}

void TVocabularyForm::ClrTotScrClick() {
    {
        const TUndoStep step(TStepKind::ClearScores);
        Teacher::ClearAllScores();
    }
    ui_->WordsList->clear();
}

// ---- Import and export ----

void TVocabularyForm::ImportItemClick() {
    if (!ImportForm->ChooseAndImport()) return;
    // New languages refill the language boxes, which leaves them empty: the chosen pair is
    // shown again, as on every showing.
    ShowChosenLanguages();
}

void TVocabularyForm::ExportItemClick() { ExportForm->ShowModal(); }

void TVocabularyForm::OpenGivenFile(const std::string& path) {
    if (VocEngine::HasVocabularyHeader(path)) {
        if (SetupForm->LoadVocabularyFile(path)) ShowWindow();
        return;
    }
    ShowWindow();
    if (ImportForm->ImportFile(path)) ShowChosenLanguages();
}

// ---- Statistics ----

void TVocabularyForm::StatisticsItemClick() { StatisticsForm->ShowWindow(); }

// ---- Speech ----

std::int32_t TVocabularyForm::SelectedWordOf(const TWordListBox* list, std::uint8_t langId) const {
    const int row = list->ItemIndex();
    if (row < 0) return -1;
    const std::string line = list->Line(row);
    std::int32_t id = 0;
    const std::int32_t index = VocEngine::FindWord(line, langId, id);
    if (index >= 0) return index;
    // An equivalent's line carries its pronunciation after the word: "Haus [ haus ]".
    const std::size_t bracket = line.rfind(" [ ");
    if (bracket == std::string::npos) return -1;
    return VocEngine::FindWord(line.substr(0, bracket), langId, id);
}

void TVocabularyForm::SpeakItemClick() {
    if (ui_->TabbedVocabulary->currentIndex() == 0) {
        if (!Teacher::AskingWord()) return;
        const TVocWord& asked = Vocabulary[static_cast<std::size_t>(Teacher::CurrentWord)];
        Voices::SpeakWord(asked.Word, asked.Lang);
        return;
    }
    // The list the learner is in, else the other one.
    const bool secondFirst = ui_->List2->hasFocus();
    const std::pair<const TWordListBox*, std::uint8_t> lists[] = {
        {secondFirst ? ui_->List2 : ui_->List1, secondFirst ? Lang2Id : Lang1Id},
        {secondFirst ? ui_->List1 : ui_->List2, secondFirst ? Lang1Id : Lang2Id},
    };
    for (const auto& [list, langId] : lists) {
        const std::int32_t index = SelectedWordOf(list, langId);
        if (index < 0) continue;
        const TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
        Voices::SpeakWord(word.Word, word.Lang);
        return;
    }
}

// ---- Undo ----

void TVocabularyForm::UndoKeyPress() { FollowStep(UndoStep()); }

void TVocabularyForm::RedoKeyPress() { FollowStep(RedoStep()); }

void TVocabularyForm::FollowStep(std::optional<TStepKind> kind) {
    if (!kind) return;
    switch (*kind) {
        case TStepKind::Add:
        case TStepKind::Modify:
        case TStepKind::CutEqu:
            // These actions write the file at once; so does taking them back.
            SaveVocabulary();
            break;
        case TStepKind::Hide:
            HiddenChanged = true;
            break;
        case TStepKind::Refresh:
            RefreshedChanged = true;
            break;
        case TStepKind::ClearScores:
        case TStepKind::TeacherHide:
            // They set no mark of their own either.
            break;
    }
    AnnounceTableChange();
    if (ModifyForm) ModifyForm->FollowTableStep();
}
