// The learning options on the Teacher page as a learner meets them: ticked from the context
// menu (saved at once, read at the next start), the tab that counts the words due, the closest
// answer in the equivalents window, and bad side files at the start.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include "platform/Clock.h"
#include "teacher/LearningOptions.h"
#include "teacher/Schedule.h"
#include "teacher/SideFiles.h"
#include "teacher/Teacher.h"
#include "vocabulary/vocabulary_fixture.h"

namespace {

using namespace VocabularyTest;

const std::int32_t Today = Platform::DayNumber(2026, 12, 15);

// house and cat with their German words, which are hidden and never asked.
const std::vector<Word> Words = {
    {"house", "", 1, English, 0, {{2, ""}}},        {"Haus", "", 2, German, 255, {{1, ""}}},
    {"cat", "", 3, English, 0, {{4, ""}, {5, ""}}}, {"Katze", "", 4, German, 255, {{3, ""}}},
    {"Kater", "", 5, German, 255, {{3, ""}}},       {"dog", "", 6, English, 0, {{7, ""}}},
    {"Hund", "", 7, German, 255, {{6, ""}}},
};

class LearningPage : public VocabularyFixture {
  protected:
    LearningPage() { SideFiles::ForgetTold(); }

    // The context menu that the Menu key opens in the answer field: its items, and the one
    // captioned `choose` (without "&") chosen.
    std::vector<std::string> MenuOfAnswerField(const QString& choose = {}) {
        std::vector<std::string> items;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr) << "no context menu";
            QAction* chosen = nullptr;
            for (QAction* item : menu->actions()) {
                if (item->isSeparator()) continue;
                QString text = item->text();
                text = text.left(text.indexOf(QLatin1Char('\t'))).remove(QLatin1Char('&'));
                items.push_back(text.toStdString() + (item->isChecked() ? " [x]" : ""));
                if (text == choose) chosen = item;
            }
            if (chosen)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
            else
                menu->close();
        });
        QWidget* field = Control<QLineEdit>(VocabularyForm, "InputQuery");
        QContextMenuEvent event(QContextMenuEvent::Keyboard, field->rect().center(),
                                field->mapToGlobal(field->rect().center()));
        QApplication::sendEvent(field, &event);
        return items;
    }

    static std::string TabCaption() {
        return Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->tabText(0).toStdString();
    }

    // Answers the word asked now; `inWindow` looks at the equivalents window. With `ends`, the
    // selection after it ends the asking.
    void Answer(const std::string& text, const std::function<void()>& inWindow = {},
                bool ends = false) {
        user.ExpectModal("EqulsListForm", [inWindow](QObject*) {
            if (inWindow) inWindow();
            Control<QPushButton>(EqulsListForm, "OKBtn")->click();
        });
        if (ends) user.ExpectInformation(Teacher::EndMessage);
        TypeAnswer(text);
        PressEnterInAnswer();
        EXPECT_TRUE(user.Done());
    }
};

TEST_F(LearningPage, OptionsAreTickedFromTheMenuSavedAtOnceAndReadAtTheNextStart) {
    WriteFiles(Words, "English", "German", 0);
    StartProgram();
    ShowVocabulary();
    EXPECT_EQ(TabCaption(), "&Teacher");
    const std::vector<std::string> items = MenuOfAnswerField("Due words first");
    ASSERT_GE(items.size(), 9u);
    // The field's own editing items first, then the options, the Statistics window, the
    // asked word spoken and the Study window.
    EXPECT_EQ(std::vector<std::string>(items.end() - 9, items.end()),
              (std::vector<std::string>{"Due words first", "Show the closest answer", "Ignore case",
                                        "Ignore accents", "Speak the asked word",
                                        "Retention target", "Statistics...", "Speak", "Study..."}));
    EXPECT_EQ(items.front(), "Undo");
    EXPECT_EQ(WorkFile("learning.ini"),
              "[Learning]\nDueWordsFirst=1\nShowClosestAnswer=0\nIgnoreCase=0\nIgnoreAccents=0\n"
              "SpeakAskedWord=0\nRetentionTarget=0.9\n");
    EXPECT_EQ(TabCaption(), "&Teacher (0 due)");
    MenuOfAnswerField("Ignore accents");
    // The same items on the page's other controls, ticked as the options stand.
    std::vector<std::string> ticks;
    for (QAction* item : Control<QListWidget>(VocabularyForm, "WordsList")->actions())
        ticks.push_back(item->text().toStdString() + (item->isChecked() ? " [x]" : ""));
    EXPECT_EQ(ticks, (std::vector<std::string>{"&Due words first [x]", "Show the closest a&nswer",
                                               "Ignore ca&se", "Ignore acc&ents [x]",
                                               "Spea&k the asked word", "Retention tar&get", "",
                                               "Statistics...", "Speak", "Study..."}));
    // The target's choices: the default ticked; another one chosen is saved at once.
    std::vector<std::string> targets;
    for (QAction* choice : Control<QMenu>(VocabularyForm, "RetentionTargetMenu")->actions())
        targets.push_back(choice->text().toStdString() + (choice->isChecked() ? " [x]" : ""));
    EXPECT_EQ(targets, (std::vector<std::string>{"0.70", "0.75", "0.80", "0.85", "0.90 [x]", "0.95",
                                                 "0.97"}));
    Control<QMenu>(VocabularyForm, "RetentionTargetMenu")->actions().at(2)->trigger();
    EXPECT_EQ(LearningOptions::Options.RetentionTarget, 0.8);
    EXPECT_EQ(Control<QListWidget>(VocabularyForm, "WordsList")->contextMenuPolicy(),
              Qt::ActionsContextMenu);

    // Unticked again: the tab reads as designed.
    MenuOfAnswerField("Due words first");
    EXPECT_EQ(TabCaption(), "&Teacher");
    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Escape);
    EndProgram();
    EXPECT_EQ(WorkFile("learning.ini"),
              "[Learning]\nDueWordsFirst=0\nShowClosestAnswer=0\nIgnoreCase=0\nIgnoreAccents=1\n"
              "SpeakAskedWord=0\nRetentionTarget=0.8\n");

    StartProgram();
    ShowVocabulary();
    const std::vector<std::string> again = MenuOfAnswerField();
    EXPECT_EQ(again[again.size() - 6], "Ignore accents [x]");
    EXPECT_EQ(again[again.size() - 9], "Due words first");
    EXPECT_TRUE(
        Control<QMenu>(VocabularyForm, "RetentionTargetMenu")->actions().at(2)->isChecked());
}

TEST_F(LearningPage, TheTabCountsTheWordsDueAndTheyAreAskedFirst) {
    // Every word can be asked, so that once all of them rest the asking ends for certain.
    const std::vector<Word> words = {
        {"house", "", 1, English, 0, {{2, ""}}},
        {"Haus", "", 2, German, 0, {{1, ""}}},
        {"dog", "", 3, English, 0, {{4, ""}}},
        {"Hund", "", 4, German, 0, {{3, ""}}},
    };
    WriteFiles(words, "English", "German", 0);
    PutWorkFile("learning.ini", "[Learning]\nDueWordsFirst=1\n");
    // dog was due yesterday; house and Haus rest until tomorrow; Hund was never answered.
    PutWorkFile(
        "words.voc.schedule",
        Schedule::Bytes({{},
                         {Schedule::FromLadder(1, Today + 1, 1, Schedule::CheckOf("house")),
                          Schedule::FromLadder(2, Today + 1, 1, Schedule::CheckOf("Haus")),
                          Schedule::FromLadder(3, Today - 1, 2, Schedule::CheckOf("dog"))}}));
    StartProgram();
    ShowVocabulary();
    EXPECT_EQ(TabCaption(), "&Teacher (1 due)");
    EXPECT_EQ(AskedWord(), "dog");
    Answer("Hund");
    EXPECT_EQ(TabCaption(), "&Teacher (0 due)");
    EXPECT_EQ(AskedWord(), "Hund") << "nothing due: the draw, passing over the resting words";
    // All four rest now: the asking ends, and "/reset" brings no word back today.
    Answer("dog", {}, true);
    QTest::mouseClick(Control<QPushButton>(VocabularyForm, "RSTteacherBtn"), Qt::LeftButton);
    user.ExpectInformation("No equivalent assigned to this word: x")
        .ExpectInformation(Teacher::EndMessage);
    TypeAnswer("x");
    PressEnterInAnswer();
    EXPECT_TRUE(user.Done());
    // dog, exact three days after its last answer, rests 13 days; Hund, exact at its first
    // answer, three.
    const std::optional<Schedule::TSchedule> saved =
        Schedule::Parse(WorkFile("words.voc.schedule"));
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->Entries.size(), 4u);
    const std::int32_t dueDays[] = {Today + 1, Today + 1, Today + 13, Today + 3};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(saved->Entries[i].Id, i + 1);
        EXPECT_EQ(Schedule::DueDayOf(saved->Entries[i], 0.9), dueDays[i]) << i;
    }

    // Tomorrow (a new run), house and Haus are due: the tab says so, and one of them is asked.
    user.ExpectQuestion("Your score have hanged!, do you want to save changes?", false);
    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Escape);
    EndProgram();
    Platform::SetTodayForTests(Today + 1);
    StartProgram();
    ShowVocabulary();
    EXPECT_EQ(TabCaption(), "&Teacher (2 due)");
    EXPECT_NE(AskedWord(), "dog");
    EXPECT_NE(AskedWord(), "Hund");
}

TEST_F(LearningPage, TheClosestAnswerShowsItsDifferingLettersAndGoesAfterAnExactOne) {
    // amp is the one word to ask; the hidden words make an end of the asking unlikely.
    std::vector<Word> words = {{"amp", "", 1, English, 0, {{2, ""}, {3, ""}}},
                               {"a<b&c", "", 2, German, 255, {{1, ""}}},
                               {"xyz", "", 3, German, 255, {{1, ""}}},
                               {"q", "", 4, German, 255, {}},
                               {"r", "", 5, German, 255, {}}};
    WriteFiles(words, "English", "German", 0);
    PutWorkFile("learning.ini", "[Learning]\nShowClosestAnswer=1\nIgnoreCase=1\n");
    StartProgram();
    ShowVocabulary();
    ASSERT_EQ(AskedWord(), "amp");
    const QSize designed = EqulsListForm->size();
    Answer("A<x&", [&] {
        EXPECT_EQ(Control<QLabel>(EqulsListForm, "ResultLabel")->text(),
                  "Some errors, average ratio of succes: 30%");
        ASSERT_TRUE(Control<QLabel>(EqulsListForm, "ClosestLabel")->isVisible());
        EXPECT_EQ(Control<QLabel>(EqulsListForm, "ClosestLabel")->text().toStdString(),
                  "Closest answer: <b>a&lt;<span style=\"color:#d00000; "
                  "text-decoration:underline\">b</span>&amp;<span style=\"color:#d00000; "
                  "text-decoration:underline\">c</span></b>");
        EXPECT_EQ(Control<QLabel>(EqulsListForm, "ClosestLabel")->textFormat(), Qt::RichText);
        EXPECT_GE(EqulsListForm->height(),
                  Control<QLabel>(EqulsListForm, "ClosestLabel")->geometry().bottom());
        EXPECT_GT(EqulsListForm->height(), designed.height());
    });
    // The next word is amp again after a reset; an exact answer (any case) has no closest one.
    QTest::mouseClick(Control<QPushButton>(VocabularyForm, "RSTteacherBtn"), Qt::LeftButton);
    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Escape);
    ShowVocabulary();
    ASSERT_EQ(AskedWord(), "amp");
    Answer("XYZ", [&] {
        EXPECT_EQ(Control<QLabel>(EqulsListForm, "ResultLabel")->text(), "It's OK My Baby!");
        EXPECT_FALSE(Control<QLabel>(EqulsListForm, "ClosestLabel")->isVisible());
        EXPECT_EQ(EqulsListForm->size(), designed);
    });
    user.ExpectQuestion("Your score have hanged!, do you want to save changes?", false);
    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Escape);
}

TEST_F(LearningPage, BadSideFilesAreKeptAsideSaidOnceAndTheWordsAreStillAsked) {
    WriteFiles(Words, "English", "German", 0);
    const std::string badOptions = "[Learning]\nDueWordsFirst=perhaps\n";
    const std::string badSchedule = "TolvaneSchedule\x01" + std::string(12, '\x7F');
    PutWorkFile("learning.ini", badOptions);
    PutWorkFile("words.voc.schedule", badSchedule);
    user.ExpectKeptAside("learning.ini");
    StartProgram();
    ShowVocabulary();
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(TabCaption(), "&Teacher");
    const std::string asked = AskedWord();
    EXPECT_NE(asked, "X");
    // The schedule is read at the first answer: said then, once.
    user.ExpectKeptAside("words.voc.schedule");
    Answer("nothing like it");
    Answer("nor this");
    EXPECT_EQ(TempDir::KeptAside(WorkPath("learning.ini")), badOptions);
    EXPECT_EQ(TempDir::KeptAside(WorkPath("words.voc.schedule")), badSchedule);
    EXPECT_TRUE(Schedule::Parse(WorkFile("words.voc.schedule")).has_value());
    EXPECT_EQ(WorkFile("learning.ini"), badOptions) << "written only when an option changes";
    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Escape);
}

}  // namespace
