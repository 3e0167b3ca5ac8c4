// The program's end (Esc or "Fast Exit" in the launcher) loses nothing the learner did: the
// vocabulary window asks the questions its own closing asks, the notebook keeps its text.
#include <QPushButton>

#include "launcher/Program.h"
#include "launcher/TolvaneU.h"
#include "notebook/notebook.h"
#include "tasks/TaskStore.h"
#include "vocabulary/VocabularyU.h"
#include "vocabulary/vocabulary_fixture.h"

namespace {

using namespace VocEngine;
using namespace VocabularyTest;

const std::vector<Word> TwoWords = {{"house", "", 1, English, 0, {{2, ""}}},
                                    {"Haus", "", 2, German, 0, {{1, ""}}}};

class EndOfProgram : public VocabularyFixture {
  protected:
    void SetUp() override {
        WriteFiles(TwoWords, "English", "German", 1);
        PutProgramFile("notebook.txt", "kept");
        StartProgram();
    }
    // A word hidden in the vocabulary window, which stays open.
    void HideHouse() {
        ShowVocabulary();
        ClickLine(Control<TWordListBox>(VocabularyForm, "List1"), "house");
        Control<QPushButton>(VocabularyForm, "HideWordBtn")->click();
        ASSERT_EQ(Vocabulary[0].Score, HiddenScore);
    }
    void PressEscInTheLauncher() { PressKey(Tolvane, Qt::Key_Escape); }
};

TEST_F(EndOfProgram, AnOpenVocabularyAsksItsQuestionAndSavesOnlyOnYes) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        if (yes) {
            EndProgram();
            SetUp();
        }
        const std::string before = WorkFile("words.voc");
        HideHouse();
        user.ExpectQuestion("You've hide some words, do you want to save changes?", yes);
        PressEscInTheLauncher();
        EXPECT_TRUE(user.Done());
        EXPECT_TRUE(Program::QuitRequested());
        EXPECT_FALSE(VocabularyForm->isVisible());
        std::vector<Word> saved = TwoWords;
        saved[0].score = HiddenScore;
        EXPECT_EQ(WorkFile("words.voc"), yes ? VocabularyFile(saved) : before);
    }
}

TEST_F(EndOfProgram, AClosedVocabularyAndTheOtherWindowsAskNothing) {
    HideHouse();
    user.ExpectQuestion("You've hide some words, do you want to save changes?", false);
    Control<QPushButton>(VocabularyForm, "CloseBtn")->click();
    PressKey(Tolvane, Qt::Key_F6);  // the task list is open, and is not asked
    PressEscInTheLauncher();
    EXPECT_TRUE(user.Done());
    EXPECT_TRUE(Program::QuitRequested());
}

TEST_F(EndOfProgram, TheNotebookKeepsItsTextByEveryWayOut) {
    PressKey(Tolvane, Qt::Key_F7);
    ASSERT_TRUE(NotebookForm->isVisible());
    QTest::keyClick(Control<Platform::TMemo>(NotebookForm, "NoteMemo"), Qt::Key_End,
                    Qt::ControlModifier);
    QTest::keyClicks(Control<Platform::TMemo>(NotebookForm, "NoteMemo"), " and typed at the end");
    PressEscInTheLauncher();
    EXPECT_FALSE(NotebookForm->isVisible());
    EXPECT_EQ(ProgramFile("notebook.txt"), "kept and typed at the end");

    // A notebook that cannot be written says so as its OK does, and the learner chooses: No
    // goes on with the notebook and the launcher open (the notes can still be saved elsewhere),
    // Yes ends the program without them.
    for (const bool end : {false, true}) {
        SCOPED_TRACE(end ? "end all the same" : "go on");
        EndProgram();
        SetUp();
        PressKey(Tolvane, Qt::Key_F7);
        QTest::keyClick(Control<Platform::TMemo>(NotebookForm, "NoteMemo"), Qt::Key_End,
                        Qt::ControlModifier);
        QTest::keyClicks(Control<Platform::TMemo>(NotebookForm, "NoteMemo"), " again");
        Dovaziva::ProgramDir = ProgramPath("gone/");
        user.ExpectError("Cannot create file").ExpectQuestion(Program::NotesNotKeptQuestion, end);
        PressEscInTheLauncher();
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(Program::QuitRequested(), end);
        EXPECT_EQ(Tolvane->isVisible(), !end);
        EXPECT_EQ(NotebookForm->NoteText(), "kept again");
        EXPECT_EQ(ProgramFile("notebook.txt"), "kept");
        Dovaziva::ProgramDir = ProgramPath("");
    }
    NotebookForm->hide();
}

}  // namespace
