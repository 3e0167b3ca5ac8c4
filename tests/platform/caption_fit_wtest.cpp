// Every caption of every window is shown whole: no label, button, check box, radio button or
// group title is wider than what its control can show, with the fonts of this system, at the
// scale the program runs at (once as started, once again at twice the scale).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QToolButton>
#include <set>
#include <sstream>

#include "launcher/TolvaneU.h"
#include "launcher/tolvane_setup.h"
#include "notebook/notebook.h"
#include "tasks/AddNewTaskU.h"
#include "tasks/Dovaziva.h"
#include "tasks/EditTaskU.h"
#include "tasks/Warning.h"
#include "teacher/EqulsView.h"
#include "teacher/StatisticsU.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/ExportU.h"
#include "vocabulary/ImportU.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/RestoreU.h"
#include "vocabulary/StudyU.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/VocabularyU.h"
#include "vocabulary/VoicesU.h"
#include "vocabulary/vocabulary_fixture.h"

namespace {

using namespace VocabularyTest;

class CaptionFit : public VocabularyFixture {};

// The part of the widget that can be seen, in its own coordinates: every parent up to the
// window cuts off what lies outside it.
QRect SeenPart(const QWidget* widget) {
    QRect seen = widget->rect();
    QPoint offset;  // of `widget` in the coordinates of `parent`
    for (const QWidget* child = widget; !child->isWindow(); child = child->parentWidget()) {
        offset += child->pos();
        const QWidget* parent = child->parentWidget();
        seen &= parent->rect().translated(-offset);
    }
    return seen;
}

// The widest text a label shows whole: its text starts from the side it is aligned to (or
// grows from the middle) and is drawn only inside the part of the label that can be seen.
int LabelRoom(const QLabel* label) {
    QRect text = label->contentsRect().adjusted(label->margin(), 0, -label->margin(), 0);
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() > 0)
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - label->margin();
    const Qt::Alignment align =
        QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (indent > 0) {
        if (align & Qt::AlignLeft) text.setLeft(text.left() + indent);
        if (align & Qt::AlignRight) text.setRight(text.right() - indent);
    }
    const QRect seen = SeenPart(label);
    const int seenEnd = seen.right() + 1;
    if (align & Qt::AlignHCenter) {
        const int doubledCentre = text.left() + text.right() + 1;
        return std::min(doubledCentre - 2 * seen.left(), 2 * seenEnd - doubledCentre);
    }
    if (align & Qt::AlignRight) return text.right() + 1 - seen.left();
    return text.left() < seen.left() ? 0 : seenEnd - text.left();
}

// What the style takes from a button's width for its frame, margins and indicator, as the
// style itself reckons it when it sizes a button to its caption.
int ButtonOverhead(const QAbstractButton* button) {
    QStyle* style = button->style();
    constexpr int kWide = 1000;  // past any minimum width the style imposes
    int overhead = 0;
    if (auto* push = qobject_cast<const QPushButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
        if (push->isDefault() || push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        overhead = style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(kWide, 16), push)
                       .width() -
                   kWide;
        if (!push->icon().isNull()) overhead += push->iconSize().width() + 4;
    } else if (qobject_cast<const QCheckBox*>(button) ||
               qobject_cast<const QRadioButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool radio = qobject_cast<const QRadioButton*>(button) != nullptr;
        overhead = style
                       ->sizeFromContents(radio ? QStyle::CT_RadioButton : QStyle::CT_CheckBox,
                                          &option, QSize(kWide, 16), button)
                       .width() -
                   kWide;
        if (!button->icon().isNull()) overhead += button->iconSize().width() + 4;
    }
    return overhead;
}

int GroupTitleOverhead(const QGroupBox* box) {
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
    constexpr int kWide = 1000;
    int overhead = box->style()
                       ->sizeFromContents(QStyle::CT_GroupBox, &option, QSize(kWide, 16), box)
                       .width() -
                   kWide;
    if (box->isCheckable())
        overhead += box->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, box) +
                    box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box);
    return overhead;
}

// The width the caption needs, access-key marks taken out, in the control's font as it is now.
int CaptionWidth(const QWidget* control, const QString& caption) {
    return control->fontMetrics().size(Qt::TextShowMnemonic, caption).width();
}

// Every caption of the window that cannot be shown whole, one line each.
// `measured` gathers the names of the controls whose captions were measured.
std::vector<std::string> CutCaptions(QWidget* window, const char* name,
                                     std::set<std::string>& measured) {
    std::vector<std::string> cut;
    auto check = [&](QWidget* control, const QString& caption, int room) {
        if (caption.isEmpty() || !control->isVisible()) return;
        measured.insert(control->objectName().toStdString());
        const int needed = CaptionWidth(control, caption);
        if (needed <= room) return;
        std::ostringstream line;
        line << name << ": " << control->metaObject()->className() << " "
             << control->objectName().toStdString() << " \"" << caption.toStdString() << "\" needs "
             << needed << " px, shows " << room;
        cut.push_back(line.str());
    };
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->wordWrap()) {
            // A wrapped caption must fit in the label's height instead.
            const QRect lines = label->fontMetrics().boundingRect(
                QRect(0, 0, LabelRoom(label), 10000), Qt::TextWordWrap, label->text());
            if (label->isVisible() && lines.height() > label->contentsRect().height())
                cut.push_back(std::string(name) + ": wrapped label " +
                              label->objectName().toStdString() + " is too low");
            continue;
        }
        check(label, label->text(), LabelRoom(label));
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (auto* tool = qobject_cast<QToolButton*>(button);
            tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            continue;  // its text is its hint, never drawn
        if (qobject_cast<QToolButton*>(button)) {
            ADD_FAILURE() << name << ": tool button " << button->objectName().toStdString()
                          << " shows a caption this table does not measure";
            continue;
        }
        check(button, button->text(),
              std::min(button->width(), SeenPart(button).width()) - ButtonOverhead(button));
    }
    for (QGroupBox* box : window->findChildren<QGroupBox*>())
        check(box, box->title(),
              std::min(box->width(), SeenPart(box).width()) - GroupTitleOverhead(box));
    return cut;
}

// Shows the window, lets it lay itself out and draws it once, as the learner first sees it.
void ShowAndDraw(QWidget* window) {
    window->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    (void)window->grab();
}

// The scale the windows are drawn at, as the program was started.
qreal StartedScale() {
    bool ok = false;
    const qreal factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? factor : 1.0;
}

const std::vector<Word> SomeWords = {
    {"house", "haus", 1, English, 0, {{2, "f."}}},
    {"casa", "", 2, Spanish, 0, {{1, "f."}}},
};

TEST_F(CaptionFit, EveryCaptionOfEveryWindowIsShownWhole) {
    ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), StartedScale());
    WriteFiles(SomeWords, "English", "Spanish", 0);
    PutProgramFile("notebook.txt", "Verbs of motion\r\n");
    StartProgram();
    struct Window {
        QWidget* window;
        const char* name;
        int page;  // of the vocabulary window; -1: none
    };
    const Window windows[] = {
        {Tolvane, "launcher", -1},
        {VocabularyForm, "vocabulary, Teacher page", 0},
        {VocabularyForm, "vocabulary, words page", 1},
        {VodirazuForm, "tasks", -1},
        {AddTask, "add task", -1},
        {EditTask, "edit task", -1},
        {SetupForm, "vocabulary setup", -1},
        {AddNew_Form, "word entry", -1},
        {ModifyForm, "word modification", -1},
        {WarningForm, "warning", -1},
        {TolvaneSetup, "launcher setup", -1},
        {NotebookForm, "notebook", -1},
        {EqulsListForm, "equivalents", -1},
        {RestoreForm, "restore", -1},
        {ImportForm, "import", -1},
        {ExportForm, "export", -1},
        {StatisticsForm, "statistics", -1},
        {VoicesForm, "voices", -1},
        {StudyForm, "study", -1},
    };
    std::vector<std::string> cut;
    std::set<std::string> measured;
    for (const Window& w : windows) {
        ShowAndDraw(w.window);
        if (w.page >= 0) {
            Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(w.page);
            ShowAndDraw(w.window);
        }
        const std::vector<std::string> found = CutCaptions(w.window, w.name, measured);
        cut.insert(cut.end(), found.begin(), found.end());
        if (w.window != Tolvane) w.window->hide();
    }
    std::ostringstream all;
    for (const std::string& line : cut) all << "\n  " << line;
    EXPECT_TRUE(cut.empty()) << "at scale " << StartedScale() << ":" << all.str();
    // Captions once cut at their designed sizes, one of each kind, were among those measured.
    for (const char* control : {"LabelFindWord", "LabelAskedWords", "HideCheck", "ClrTotScr",
                                "TrasDirectionItem0", "TrasDirection"})
        EXPECT_TRUE(measured.count(control)) << control << " was not shown";
}

// A caption the window sets while it is shown is fitted before it is drawn, and a caption that
// fits again gets the control's own font back.
TEST_F(CaptionFit, ACaptionChangedWhileShownIsFittedAndAShortOneGetsItsFontBack) {
    WriteFiles(SomeWords, "English", "Spanish", 0);
    StartProgram();
    EqulsListForm->show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    QLabel* label = Control<QLabel>(EqulsListForm, "AskedWordLabel");
    const QFont design = label->font();
    struct Case {
        const char* caption;
        bool narrowed;
    };
    const Case cases[] = {{"house", false},
                          {"a rather long word with a long note", true},
                          {"dům", false},
                          {"Übersetzung des Wortes mit längerer Notiz", true},
                          {"Haus", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        label->setText(QString::fromUtf8(c.caption));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), LabelRoom(label));
        EXPECT_EQ(label->font() != design, c.narrowed);
        if (c.narrowed) {
            EXPECT_GE(QFontInfo(label->font()).pixelSize(), 12) << "still legible";
        }
    }
}

// The same table again in a program started at twice the scale: the scale is read when the
// application starts, so the table runs in a child process of this test program.
TEST(CaptionFitScaled, EveryCaptionOfEveryWindowIsShownWholeAtTwiceTheScale) {
    if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        GTEST_SKIP() << "already started at a scale of its own";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=CaptionFit.EveryCaptionOfEveryWindowIsShownWhole")});
    ASSERT_TRUE(child.waitForFinished(100'000)) << "the scaled run did not end";
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

}  // namespace
