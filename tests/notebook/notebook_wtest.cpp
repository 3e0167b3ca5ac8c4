// The notebook as the learner meets it: opening, typing, saving, save as, closing.
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "launcher/TolvaneU.h"
#include "notebook/notebook.h"
#include "platform/Controls.h"
#include "support/ProgramFixture.h"
#include "tasks/TaskStore.h"

namespace {

// Passes every box on to the scripted user and keeps the last save-file request.
class RecordingDialogs final : public Platform::Dialogs {
  public:
    // Takes the place of the scripted user as the program's dialogs. Only a pointer is registered,
    // so this object must live as long as boxes can appear.
    explicit RecordingDialogs(ScriptedUser& user) : user_(user) { Platform::SetDialogs(this); }
    // Puts the scripted user back, which must therefore still exist. As a local of a test body,
    // this object goes before the fixture that owns the user.
    ~RecordingDialogs() override { Platform::SetDialogs(&user_); }
    void Information(const std::string& text) override { user_.Information(text); }
    bool Question(const std::string& text) override { return user_.Question(text); }
    bool InputQuery(const std::string& c, const std::string& p, std::string& t) override {
        return user_.InputQuery(c, p, t);
    }
    void GeneralError(const std::string& message) override { user_.GeneralError(message); }
    // The request is stored before it is passed on, so `last` is filled in even when the scripted
    // answer is Cancel. A further request overwrites it.
    bool SaveFileName(const Platform::SaveFileRequest& request, std::string& fileName) override {
        last = request;
        return user_.SaveFileName(request, fileName);
    }
    Platform::SaveFileRequest last;

  private:
    ScriptedUser& user_;
};

class Notebook : public ProgramFixture {
  protected:
    // Leaves the launcher running but writes no notebook.txt. A test that opens the notebook
    // either puts the file there first or announces the error.
    void SetUp() override {
        WriteQuietStartFiles();
        StartProgram();
    }
    // Opens the notebook from the launcher, as F7 does.
    void Open() { PressKey(Tolvane, Qt::Key_F7); }
    Platform::TMemo* Memo() const { return Control<Platform::TMemo>(NotebookForm, "NoteMemo"); }
    // Typed keys go in at the cursor, so it is moved to the end first: "kept" followed by " too"
    // gives "kept too" wherever the cursor stood after loading.
    void TypeInMemo(const QString& text) {
        Memo()->setFocus();
        Memo()->moveCursor(QTextCursor::End);
        QTest::keyClicks(Memo(), text);
    }
};

TEST_F(Notebook, FirstOpeningReportsTheMissingFileAndOkCreatesIt) {
    // Announced before Open, because the message comes up while the window is opening.
    user.ExpectError("Cannot open file \"" + ProgramPath("notebook.txt") + "\"");
    Open();
    EXPECT_TRUE(user.Done());
    ASSERT_TRUE(NotebookForm->isVisible());
    EXPECT_TRUE(NotebookForm->isMaximized());
    EXPECT_TRUE(Memo()->toPlainText().isEmpty());

    TypeInMemo("first line");
    QTest::keyClick(Memo(), Qt::Key_Return);
    TypeInMemo("second line");
    Control<QPushButton>(NotebookForm, "OKBtn")->click();
    EXPECT_FALSE(NotebookForm->isVisible());
    // Breaks are written between lines only: two lines give one CR LF and none at the end.
    EXPECT_EQ(ProgramFile("notebook.txt"), "first line\r\nsecond line");
}

TEST_F(Notebook, LineBreaksOfAnyKindAreShownAndSavedAsCrLf) {
    struct Case {
        std::string file;
        QString shown;
        std::string saved;
    };
    // CR LF counts as one break, a lone CR or LF as one each. The second row has CR, CR LF, CR LF
    // and LF: four breaks, shown as four and saved as four CR LF.
    const Case cases[] = {
        {"one\ntwo\nthree", "one\ntwo\nthree", "one\r\ntwo\r\nthree"},
        {"one\rtwo\r\n\r\nthree\n", "one\ntwo\n\nthree\n", "one\r\ntwo\r\n\r\nthree\r\n"},
        {"\n\r", "\n\n", "\r\n\r\n"},  // LF then a lone CR: two breaks
        {"", "", ""},
        // Letters of the code page, byte for byte (Windows-1250: s caron, z caron, o acute).
        {"\x9A\x9E\xF3", QStringLiteral(u"\u0161\u017E\u00F3"), "\x9A\x9E\xF3"},
    };
    for (const Case& c : cases) {
        // The file is replaced while the window is closed, so each pass also shows that opening
        // reads it afresh.
        PutProgramFile("notebook.txt", c.file);
        Open();
        EXPECT_EQ(Memo()->toPlainText(), c.shown);
        PressKey(Memo(), Qt::Key_Escape);  // Esc in the memo saves and closes
        EXPECT_FALSE(NotebookForm->isVisible());
        // In the last row the bytes come back as they were, so loading and saving use the same
        // code page.
        EXPECT_EQ(ProgramFile("notebook.txt"), c.saved);
    }
}

// Every way out keeps the text, the title bar's close box as well as OK and Esc.
TEST_F(Notebook, TextLeftWithTheCloseButtonIsKept) {
    PutProgramFile("notebook.txt", "kept");
    Open();
    TypeInMemo(" too");
    NotebookForm->close();
    EXPECT_FALSE(NotebookForm->isVisible());
    EXPECT_EQ(ProgramFile("notebook.txt"), "kept too");
    // Opened again to show that the text comes back from the file as it was left.
    Open();
    EXPECT_EQ(Memo()->toPlainText(), "kept too");

    // Esc on a button does nothing.
    PressKey(Control<QPushButton>(NotebookForm, "OKBtn"), Qt::Key_Escape);
    // Unlike Esc in the memo, which saves and closes.
    EXPECT_TRUE(NotebookForm->isVisible());
}

TEST_F(Notebook, SaveAsWritesThePlainTextWhateverTheFilterAndKeepsTheWindowOpen) {
    // Created before the button is clicked so that the request is recorded; the scripted user
    // still gives the answers.
    RecordingDialogs dialogs(user);
    PutProgramFile("notebook.txt", "old");
    Open();
    Memo()->clear();
    TypeInMemo("<b>not markup</b>");
    QTest::keyClick(Memo(), Qt::Key_Return);
    TypeInMemo("end");
    PutWorkFile("notes.html", "an older file that is replaced without a question");
    user.ExpectSaveFile("Save notes as...", WorkPath("notes.html"));
    Control<QPushButton>(NotebookForm, "SaveAsBtn")->click();
    // The .html name changes nothing: the tags stay as typed, and the old contents are gone.
    EXPECT_EQ(WorkFile("notes.html"), "<b>not markup</b>\r\nend");
    EXPECT_EQ(dialogs.last.filter, "Text file|*.txt|HTML file|*.html|All files|*.*");
    EXPECT_EQ(dialogs.last.defaultExt, "txt");
    EXPECT_FALSE(dialogs.last.confirmOverwrite);
    EXPECT_TRUE(NotebookForm->isVisible());
    // Save as writes only the chosen file. The notebook's own file keeps "old" until the window is
    // left.
    EXPECT_EQ(ProgramFile("notebook.txt"), "old");

    user.ExpectSaveFile("Save notes as...", std::nullopt);  // Cancel
    Control<QPushButton>(NotebookForm, "SaveAsBtn")->click();
    EXPECT_TRUE(NotebookForm->isVisible());

    // The folder does not exist, so the file cannot be created; the error must leave the window
    // open.
    user.ExpectSaveFile("Save notes as...", WorkPath("no such dir/notes.txt"));
    user.ExpectError("Cannot create file \"" + WorkPath("no such dir/notes.txt") + "\"");
    Control<QPushButton>(NotebookForm, "SaveAsBtn")->click();
    EXPECT_TRUE(NotebookForm->isVisible());
}

// The copy is written without a backup, so none of Tolvane's own files may be its target,
// whatever name leads to it.
TEST_F(Notebook, SaveAsNeverReplacesOneOfTolvanesOwnFiles) {
    PutProgramFile("notebook.txt", "shopping list");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(WorkPath("backups"))));
    PutWorkFile("backups/words.voc.20200101-000000", "Vocabulary v0.1");
    PutWorkFile("french.voc", "Vocabulary v0.1");
    // A relative link target is resolved from the link's own folder, so link.txt leads to the
    // words.voc beside it.
    ASSERT_EQ(::symlink("words.voc", WorkPath("link.txt").c_str()), 0);
    Open();
    // Taken before the first attempt and compared after the last, so damage done by any one target
    // shows up.
    const std::string before[] = {WorkFile("words.voc"), WorkFile("langset.cfg"),
                                  ProgramFile("dovaziva.dat"), WorkFile("french.voc")};
    // The first three targets reach words.voc by its plain path, through "./" and through the
    // link, so comparing path texts alone would not be enough.
    for (const std::string& target :
         {WorkPath("words.voc"), WorkPath("./words.voc"), WorkPath("link.txt"),
          WorkPath("langset.cfg"), ProgramPath("dovaziva.dat"), WorkPath("french.voc"),
          WorkPath("words.voc.history"), WorkPath("backups/words.voc.20200101-000000")}) {
        SCOPED_TRACE(target);
        user.ExpectSaveFile("Save notes as...", target);
        user.ExpectError("\"");
        Control<QPushButton>(NotebookForm, "SaveAsBtn")->click();
        // Checked inside the loop, so that each target must bring up both its file request and its
        // error.
        EXPECT_TRUE(user.Done());
        EXPECT_TRUE(NotebookForm->isVisible());
    }
    EXPECT_EQ(WorkFile("words.voc"), before[0]);
    EXPECT_EQ(WorkFile("langset.cfg"), before[1]);
    EXPECT_EQ(ProgramFile("dovaziva.dat"), before[2]);
    EXPECT_EQ(WorkFile("french.voc"), before[3]);
    EXPECT_EQ(WorkFile("backups/words.voc.20200101-000000"), "Vocabulary v0.1");
    // This target did not exist beforehand: the name alone must be refused, and nothing may be
    // created under it.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(WorkPath("words.voc.history"))));
}

TEST_F(Notebook, AFailedSaveKeepsTheWindowOpenWithItsText) {
    PutProgramFile("notebook.txt", "old");
    Open();
    TypeInMemo(" and new");
    // Redirected only after opening, so loading succeeds and just the save fails. The trailing
    // slash is needed: the file name is joined straight on, as the expected message shows.
    Dovaziva::ProgramDir = ProgramPath("gone/");
    user.ExpectError("Cannot create file \"" + ProgramPath("gone/notebook.txt") + "\"");
    PressKey(Memo(), Qt::Key_Escape);
    EXPECT_TRUE(NotebookForm->isVisible());
    EXPECT_EQ(Memo()->toPlainText(), "old and new");
    // The failed save has not touched the earlier file, and the memo still holds the new text.
    EXPECT_EQ(ProgramFile("notebook.txt"), "old");
}

TEST_F(Notebook, ButtonsKeepToTheRightEndAndTheMemoWrapsInAFixedFont) {
    PutProgramFile("notebook.txt", "");
    Open();
    EXPECT_EQ(NotebookForm->windowTitle(), "Notebook");
    EXPECT_EQ(Control<QPushButton>(NotebookForm, "OKBtn")->text(), "OK");
    EXPECT_EQ(Control<QPushButton>(NotebookForm, "SaveAsBtn")->text(), "save as>>");
    for (int width : {696, 420, 1000}) {
        // The notebook opens maximized; it has to be in its normal state for the resize to set its
        // width.
        NotebookForm->showNormal();
        NotebookForm->resize(width, 480);
        // The buttons are placed from the width including the window frame, the panel and memo
        // from the width inside it. With an outer width of 696, "OK" starts at 611 and "save as>>"
        // at 532, ending 4 pixels before it.
        const int outer = NotebookForm->frameGeometry().width();
        EXPECT_EQ(Control<QPushButton>(NotebookForm, "OKBtn")->geometry(),
                  QRect(outer - 75 - 10, 3, 75, 19))
            << width;
        EXPECT_EQ(Control<QPushButton>(NotebookForm, "SaveAsBtn")->geometry(),
                  QRect(outer - 75 - 75 - 14, 3, 75, 19))
            << width;
        EXPECT_EQ(Control<QFrame>(NotebookForm, "Panel1")->height(), 25);
        EXPECT_EQ(Control<QFrame>(NotebookForm, "Panel1")->width(), NotebookForm->width());
        // The memo takes what the 25-pixel panel leaves: 455 of 480 pixels in height.
        EXPECT_EQ(Memo()->geometry(),
                  QRect(0, 0, NotebookForm->width(), NotebookForm->height() - 25));
    }
    // QFontInfo describes the font really in use, where QFont would only repeat what was asked
    // for.
    EXPECT_TRUE(QFontInfo(Memo()->font()).fixedPitch());
    EXPECT_EQ(Memo()->font().pixelSize(), 13);
    EXPECT_EQ(Memo()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(Memo()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // Tab leaves the memo for "OK", then "save as>>".
    Memo()->setFocus();
    // Tab has to move the focus here, not put a tab character into the text.
    PressKey(Memo(), Qt::Key_Tab);
    EXPECT_TRUE(Control<QPushButton>(NotebookForm, "OKBtn")->hasFocus());
    QTest::keyClick(Control<QPushButton>(NotebookForm, "OKBtn"), Qt::Key_Tab);
    EXPECT_TRUE(Control<QPushButton>(NotebookForm, "SaveAsBtn")->hasFocus());
}

}  // namespace
