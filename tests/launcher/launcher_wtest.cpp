// The program as a learner starts, uses and ends it from the launcher.
#include <QAbstractButton>
#include <QApplication>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include "engine/VocEngine.h"
#include "launcher/Program.h"
#include "launcher/TolvaneU.h"
#include "launcher/tolvane_setup.h"
#include "notebook/notebook.h"
#include "support/ProgramFixture.h"
#include "tasks/Dovaziva.h"
#include "vocabulary/VocabularyU.h"

namespace {

// Drives the program through its own windows. A test lays out files in the fixture's folders,
// starts the program, sends keys or clicks, then checks which windows show and which bytes reached
// the disk. Messages and modal boxes are announced to `user` before the action that raises them,
// because a modal box holds that action up until it closes. Where the files written at the end
// matter, they are read after EndProgram.
class Launcher : public ProgramFixture {};

// Built from a count, since a string made from a literal would stop at its first zero byte.
std::string Zeros(size_t n) { return std::string(n, '\0'); }

TEST_F(Launcher, FirstStartShowsEveryMissingFileInOrderThenOpensTheVocabulary) {
    ExpectFirstStartMessages();
    StartProgram();
    EXPECT_TRUE(Tolvane->isVisible());
    EXPECT_TRUE(VocabularyForm->isVisible()) << "no setup.ini: the vocabulary window opens";
    EXPECT_FALSE(VodirazuForm->isVisible());

    EndProgram();
    EXPECT_EQ(WorkFile("voc.ini"), Zeros(289));
    // The whole file is compared: 4 leading bytes and 340 zeros, 344 in all.
    EXPECT_EQ(WorkFile("langset.cfg"), Hex("03 4C 46 53") + Zeros(340));
    EXPECT_EQ(ProgramFile("dovaziva.dat"), "");
    // Neither the start nor the end creates the file, so the next start would again find no stored
    // choice.
    EXPECT_FALSE(TempDir::Exists(WorkPath("setup.ini")));
}

TEST_F(Launcher, EscEndsTheProgramWritingTheSettingsButNotTheWords) {
    WriteQuietStartFiles();
    // The first 15 bytes are the file's heading; the second run of bytes is the single word, which
    // the last check finds again from offset 15.
    PutWorkFile("words.voc", Hex("56 6F 63 61 62 75 6C 61 72 79 20 76 30 2E 31") +
                                 Hex("01 02 64 75 6D 07 31 42 05 43 08 30 30"));
    StartProgram();
    // An assertion, not an expectation: the next line writes to entry 0, which must exist.
    ASSERT_EQ(VocEngine::WordCount, 1);
    VocEngine::Vocabulary[0].Score = 7;  // changed in memory only
    VocEngine::VocSettings.SetLang1Name("Czech");
    VocabularyForm->ShowWindow();  // a tool left open is closed without any question

    PressKey(Tolvane, Qt::Key_Escape);
    EXPECT_TRUE(Program::QuitRequested());
    EXPECT_FALSE(Tolvane->isVisible());
    EndProgram();

    // Built from fresh settings with just the two names set, so a difference in any other byte of
    // voc.ini fails too.
    VocEngine::TVocSettings expected;
    expected.SetVocFileName("words.voc");
    expected.SetLang1Name("Czech");
    EXPECT_EQ(WorkFile("voc.ini"), std::string(expected.Bytes.begin(), expected.Bytes.end()));
    // The same bytes as were put there: the score of 7 set in memory has not reached the file.
    EXPECT_EQ(WorkFile("words.voc").substr(15), Hex("01 02 64 75 6D 07 31 42 05 43 08 30 30"));
}

TEST_F(Launcher, FastExitEndsTheProgram) {
    WriteQuietStartFiles();
    StartProgram();
    Control<QToolButton>(Tolvane, "FastExit")->click();
    EXPECT_TRUE(Program::QuitRequested());
    EXPECT_FALSE(Tolvane->isVisible());
}

TEST_F(Launcher, FunctionKeysOpenTheToolsWhateverTheModifiers) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* window;
    };
    const Case cases[] = {
        {Qt::Key_F5, Qt::NoModifier, "VocabularyForm"},
        {Qt::Key_F6, Qt::ShiftModifier, "VodirazuForm"},
        {Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier, "NotebookForm"},
    };
    WriteQuietStartFiles();
    StartProgram();
    for (const Case& c : cases) {
        QWidget* tool = nullptr;
        // The table holds object names because the window pointers are set only once the program
        // runs. topLevelWidgets lists hidden windows too, so a tool is found before it opens.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(c.window)) tool = w;
        ASSERT_NE(tool, nullptr) << c.window;
        // Announced once for two presses: a reload on the second press would report the missing
        // file again.
        if (tool == NotebookForm) user.ExpectError("");  // no notebook.txt yet
        PressKey(Tolvane, c.key, c.modifiers);
        EXPECT_TRUE(tool->isVisible()) << c.window;
        // Pressed again, the open window only comes to the front: no second window, no reload.
        PressKey(Tolvane, c.key, c.modifiers);
        EXPECT_TRUE(tool->isVisible()) << c.window;
    }
}

TEST_F(Launcher, F8OpensTheSetupModallyAndTheLauncherTakesNoKeysMeanwhile) {
    WriteQuietStartFiles();
    StartProgram();
    // Set inside the callback, so a setup window that never opens fails the test instead of
    // silently skipping the checks in there.
    bool sawModal = false;
    user.ExpectModal("TolvaneSetup", [&](QObject*) {
        sawModal = TolvaneSetup->isVisible() && TolvaneSetup->isModal();
        // F6 sent to the blocked launcher is not taken.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
        // sendEvent hands the key straight to the launcher and returns when it is handled, so the
        // next check already sees the result.
        QApplication::sendEvent(Tolvane, &press);
        EXPECT_FALSE(QApplication::activeModalWidget() == nullptr);
        // The callback has to close the window itself, or the F8 press below would not return.
        PressKey(Control<QPushButton>(TolvaneSetup, "OKBtn"), Qt::Key_Escape);
    });
    PressKey(Tolvane, Qt::Key_F8);
    EXPECT_TRUE(sawModal);
    EXPECT_FALSE(TolvaneSetup->isVisible());
    EXPECT_EQ(WorkFile("setup.ini"), std::string(1, '\x03')) << "Esc writes nothing";
}

TEST_F(Launcher, OkWritesTheChosenToolAsOneByte) {
    WriteQuietStartFiles();
    StartProgram();
    user.ExpectModal("TolvaneSetup", [](QObject*) {
        // The buttons are picked by position; the text check catches a changed order. Position 2
        // is also the byte expected in setup.ini.
        auto* notebook = TolvaneSetup->findChildren<QRadioButton*>().at(2);
        EXPECT_EQ(notebook->text(), "Notebook");
        notebook->click();
        Control<QPushButton>(TolvaneSetup, "OKBtn")->click();
    });
    Control<QToolButton>(Tolvane, "SetupBtn")->click();
    EXPECT_EQ(WorkFile("setup.ini"), std::string(1, '\x02'));
    EXPECT_FALSE(NotebookForm->isVisible()) << "the choice takes effect at the next start";
}

TEST_F(Launcher, AClickWithoutOkIsKeptInMemoryButNotInTheFile) {
    WriteQuietStartFiles();
    StartProgram();
    user.ExpectModal("TolvaneSetup", [](QObject*) {
        TolvaneSetup->findChildren<QRadioButton*>().at(1)->click();
        TolvaneSetup->close();  // the frame's close button
    });
    // The second announcement answers the second F8. It sees button 1 still checked although the
    // file keeps its 3.
    user.ExpectModal("TolvaneSetup", [](QObject*) {
        EXPECT_TRUE(TolvaneSetup->findChildren<QRadioButton*>().at(1)->isChecked());
        TolvaneSetup->close();
    });
    PressKey(Tolvane, Qt::Key_F8);
    PressKey(Tolvane, Qt::Key_F8);
    EXPECT_EQ(WorkFile("setup.ini"), std::string(1, '\x03'));
}

TEST_F(Launcher, TheStoredChoiceOpensItsToolAtTheFirstActivationOnly) {
    struct Case {
        char stored;
        const char* opened;  // nullptr: no tool
    };
    const Case cases[] = {{0, "VocabularyForm"},
                          {1, "VodirazuForm"},
                          {2, "NotebookForm"},
                          {3, nullptr},
                          {7, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.stored));
        WriteQuietStartFiles();
        // Must follow WriteQuietStartFiles, which writes a setup.ini of its own holding 3.
        PutWorkFile("setup.ini", std::string(1, c.stored));
        // A static flag outlives EndProgram; clearing it lets each pass begin as a new process
        // would.
        TTolvaneSetup::Launched = false;
        if (c.stored == 2) user.ExpectError("");  // no notebook.txt yet
        StartProgram();
        // With a null `opened` the expected value is false for all three tools, which covers both
        // 3 and the out-of-range 7.
        for (QWidget* tool :
             std::initializer_list<QWidget*>{VocabularyForm, VodirazuForm, NotebookForm})
            EXPECT_EQ(tool->isVisible(), c.opened && tool->objectName() == c.opened)
                << tool->objectName().toStdString();
        // Back in the launcher after closing the tool: it does not open again.
        for (QWidget* tool :
             std::initializer_list<QWidget*>{VocabularyForm, VodirazuForm, NotebookForm})
            tool->hide();
        // Activates the launcher a second time in the same run, the event that opened the stored
        // tool at the start.
        Tolvane->activateWindow();
        QApplication::setActiveWindow(Tolvane);
        Pump();
        EXPECT_FALSE(VocabularyForm->isVisible() || VodirazuForm->isVisible() ||
                     NotebookForm->isVisible());
        EndProgram();
    }
}

TEST_F(Launcher, IsABorderlessGreenWindowWithFiveHintedButtons) {
    WriteQuietStartFiles();
    StartProgram();
    EXPECT_TRUE(Tolvane->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Tolvane->size(), QSize(296, 61));
    EXPECT_EQ(Tolvane->palette().color(QPalette::Window), QColor(0, 64, 0));
    EXPECT_EQ(Control<QFrame>(Tolvane, "KindPanel")->geometry(), QRect(0, 0, 296, 61));
    EXPECT_EQ(Control<QFrame>(Tolvane, "KindPanel")->palette().color(QPalette::Window),
              QApplication::palette().color(QPalette::Window))
        << "the panel covers the green with the standard face colour";
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0, 128, 0));
    const std::pair<const char*, const char*> hints[] = {{"Dictionary", "Dynamic Vocabulary"},
                                                         {"Dovaziva", "Zuzuvavu"},
                                                         {"NoteBook", "Note Book"},
                                                         {"SetupBtn", "Setup"},
                                                         {"FastExit", "Fast Exit"}};
    for (const auto& [name, hint] : hints) {
        auto* button = Control<QToolButton>(Tolvane, name);
        // Stops here if the name is wrong, before the pointer is used below.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(hint));
        EXPECT_FALSE(button->icon().isNull()) << name;
        EXPECT_EQ(button->size(), QSize(57, 57));
    }
}

}  // namespace
