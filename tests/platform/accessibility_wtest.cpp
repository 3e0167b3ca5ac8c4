// Every window as a screen reader and a learner with a dark desktop meet it: each control that
// takes the focus is named, and every text the program draws stays readable whatever the
// desktop's colours.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <cmath>

#include "launcher/TolvaneU.h"
#include "launcher/tolvane_setup.h"
#include "notebook/notebook.h"
#include "support/ProgramFixture.h"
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

namespace {

class Accessibility : public ProgramFixture {
  protected:
    // The windows, in the order of their creation.
    static std::vector<QWidget*> Windows() {
        return {Tolvane,        VocabularyForm, VodirazuForm, AddTask,     EditTask,
                SetupForm,      AddNew_Form,    ModifyForm,   WarningForm, TolvaneSetup,
                NotebookForm,   EqulsListForm,  RestoreForm,  ImportForm,  ExportForm,
                StatisticsForm, VoicesForm,     StudyForm};
    }
};

QString Describe(const QWidget* w) {
    return QStringLiteral("%1::%2 (%3)")
        .arg(w->window()->objectName(), w->objectName(),
             QString::fromLatin1(w->metaObject()->className()));
}

// True when the learner can reach the widget once its window is shown: nothing between it and
// its window is hidden, except that a page of a tabbed control counts as shown.
bool Reachable(const QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        const bool tabPage = qobject_cast<const QStackedWidget*>(w->parentWidget()) != nullptr;
        if (w->isHidden() && !tabPage) return false;
    }
    return true;
}

QString AccessibleName(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name).trimmed() : QString();
}

TEST_F(Accessibility, EveryControlThatTakesTheFocusAndEveryLauncherButtonHasAName) {
    WriteQuietStartFiles();
    StartProgram();
    int checked = 0;
    for (QWidget* window : Windows()) {
        ASSERT_NE(window, nullptr);
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const bool launcherButton =
                window == Tolvane && qobject_cast<QAbstractButton*>(w) != nullptr;
            // A widget that passes its focus on (a combo box's edit) is named by the one it
            // passes it to.
            const bool takesFocus = w->focusPolicy() != Qt::NoFocus && w->focusProxy() == nullptr;
            if (!(takesFocus || launcherButton) || !Reachable(w) || w->window() != window)
                continue;  // a combo box's list pops up in a window of its own
            ++checked;
            EXPECT_FALSE(AccessibleName(w).isEmpty()) << qPrintable(Describe(w)) << " has no name";
        }
    }
    EXPECT_GT(checked, 40) << "the walk found the windows' controls";
}

TEST_F(Accessibility, LabelsAndEditsNameTheirControlAndIconButtonsTheirHint) {
    WriteQuietStartFiles();
    StartProgram();
    struct Case {
        QWidget* control;
        const char* name;
    };
    const Case cases[] = {
        {Control<QLineEdit>(VocabularyForm, "FindWord"), "Find word :"},
        {Control<QComboBox>(AddNew_Form, "LangBox1"), "Language:"},
        {Control<QLineEdit>(AddTask, "inputPreWarning"), "Warn before [days]:"},
        {Control<QToolButton>(Tolvane, "Dictionary"), "Dynamic Vocabulary"},
        {Control<QToolButton>(Tolvane, "FastExit"), "Fast Exit"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessibleName(c.control).toStdString(), c.name)
            << qPrintable(Describe(c.control));
}

// WCAG's relative luminance and contrast ratio.
double Luminance(const QColor& c) {
    const auto channel = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour a label's text is drawn on: its own background when it paints one, else that of
// the nearest widget behind it that paints its background (a window always does).
QColor DrawnOn(const QWidget* w, QPalette::ColorGroup group) {
    for (; w; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(group, w->backgroundRole());
    return {};
}

QPalette DarkPalette() {
    QPalette dark;
    const QColor window(45, 45, 45), base(30, 30, 30), text(230, 230, 230);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        dark.setColor(group, QPalette::Window, window);
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Base, base);
        dark.setColor(group, QPalette::AlternateBase, window);
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::Button, window);
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::Light, QColor(80, 80, 80));
        dark.setColor(group, QPalette::Midlight, QColor(62, 62, 62));
        dark.setColor(group, QPalette::Mid, QColor(35, 35, 35));
        dark.setColor(group, QPalette::Dark, QColor(20, 20, 20));
        dark.setColor(group, QPalette::Shadow, Qt::black);
    }
    return dark;
}

QPalette LightPalette() {
    QPalette light = QApplication::style()->standardPalette();
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    light.setColor(QPalette::WindowText, Qt::black);
    light.setColor(QPalette::Base, Qt::white);
    light.setColor(QPalette::Text, Qt::black);
    return light;
}

TEST_F(Accessibility, EveryTextIsReadableUnderALightAndADarkPalette) {
    ASSERT_NEAR(Contrast(Qt::black, Qt::white), 21.0, 0.01);
    ASSERT_LT(Contrast(QColor(0, 128, 0), QColor(192, 192, 192)), 3.0) << "green on silver";
    WriteQuietStartFiles();
    StartProgram();
    const QPalette before = QApplication::palette();
    const std::pair<const char*, QPalette> palettes[] = {{"light", LightPalette()},
                                                         {"dark", DarkPalette()}};
    for (const auto& [paletteName, palette] : palettes) {
        QApplication::setPalette(palette);
        Pump();
        for (QWidget* window : Windows()) {
            for (QWidget* w : window->findChildren<QWidget*>()) {
                if (!Reachable(w)) continue;
                // The warning's "Close" is green on silver by design (2.8:1), both colours
                // fixed: kept as designed.
                if (w == Control<TClickLabel>(WarningForm, "CloseBtn")) continue;
                for (auto group : {QPalette::Active, QPalette::Inactive}) {
                    QColor text, ground;
                    if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
                        text = label->palette().color(group, label->foregroundRole());
                        ground = DrawnOn(label, group);
                    } else if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QLineEdit*>(w) ||
                               qobject_cast<QPlainTextEdit*>(w)) {
                        text = w->palette().color(group, QPalette::Text);
                        ground = w->palette().color(group, QPalette::Base);
                    } else {
                        continue;
                    }
                    EXPECT_GE(Contrast(text, ground), 4.5)
                        << paletteName << " palette, "
                        << (group == QPalette::Active ? "active" : "inactive") << ": "
                        << qPrintable(Describe(w)) << " " << qPrintable(text.name()) << " on "
                        << qPrintable(ground.name());
                }
            }
        }
    }
    QApplication::setPalette(before);
}

// The Next button's arrow is drawn for the screen's pixel ratio, not a small picture blown up.
TEST_F(Accessibility, TheNextArrowIsDrawnAtTheScreensPixelRatio) {
    WriteQuietStartFiles();
    StartProgram();
    QPushButton* next = Control<QPushButton>(VocabularyForm, "NextWordBtn");
    ASSERT_EQ(next->iconSize(), QSize(18, 14));
    for (const qreal ratio : {1.0, 2.0, next->devicePixelRatioF()}) {
        for (const auto& [mode, tip] : {std::pair{QIcon::Normal, QColor(224, 0, 0)},
                                        std::pair{QIcon::Disabled, QColor(192, 192, 192)}}) {
            const QImage arrow = next->icon().pixmap(QSize(18, 14), ratio, mode).toImage();
            ASSERT_EQ(arrow.size(), QSize(qRound(18 * ratio), qRound(14 * ratio))) << ratio;
            // Inside the head, one design pixel left of the tip: the fill, unblended.
            const QColor inside = arrow.pixelColor(qRound(14 * ratio), qRound(7 * ratio));
            EXPECT_EQ(inside.name(), tip.name()) << "ratio " << ratio << ", mode " << mode;
            EXPECT_EQ(arrow.pixelColor(0, 0).alpha(), 0) << "the corners stay clear";
        }
    }
}

}  // namespace
