// The learning options' file, "learning.ini": what the reader takes, what it refuses and how a
// refused file is kept and said, and the bytes the program writes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/ScriptedUser.h"
#include "support/TempDir.h"
#include "teacher/LearningOptions.h"
#include "teacher/SideFiles.h"

namespace {

using LearningOptions::TOptions;

// Checks the text form of the options first, straight through Parse and Bytes, and then loading
// and saving with a real file in a temporary directory. The file tests put something under the
// name "learning.ini", load it, and compare the global Options, the file's bytes and the messages
// shown. Both the options and the record of what the user has already been told outlive a test.
// The fixture therefore forgets that record before and after each one, or a message said in one
// test would be missing in the next.
class LearningFile : public ::testing::Test {
  protected:
    LearningFile() { SideFiles::ForgetTold(); }
    ~LearningFile() override {
        LearningOptions::Options = {};
        SideFiles::ForgetTold();
    }
    TempDir dir;
    // Expected messages are queued here before the call that shows them, and Log gives the texts
    // shown so far.
    ScriptedUser user;
};

TEST(LearningOptionsText, TakesWhatAVersionWritesAndRefusesTheRest) {
    const TOptions off;
    // Fields not named keep their defaults, including the 0.9 target that the written bytes below
    // show.
    const TOptions caseAndDue{.DueWordsFirst = true, .IgnoreCase = true};
    // Values go in declaration order. Each differs from its default, so an option lost in writing
    // or reading would fail the "as written" row.
    const TOptions all{true, true, true, true, true, 0.77};
    const TOptions target85{.RetentionTarget = 0.85};
    // Expected for a file that says 1.5: a number past the highest target is brought down to 0.97,
    // whereas text that is no number refuses the file.
    const TOptions target97{.RetentionTarget = 0.97};
    const struct {
        const char* label;
        // A std::string because one row holds a zero byte, which would end a plain literal. Its
        // explicit length of 24 is 11 for the section line, 12 for "IgnoreCase=1" and 1 for the
        // zero byte.
        std::string bytes;
        // nullopt means the whole text is refused, even for one bad line. That differs from an
        // empty text, which is accepted and gives the defaults.
        std::optional<TOptions> read;
    } cases[] = {
        {"as written", LearningOptions::Bytes(all), all},
        {"empty", "", off},
        {"crlf and blank lines", "\r\n[Learning]\r\nDueWordsFirst=1\r\n\r\nIgnoreCase=1\r\n",
         caseAndDue},
        {"an editor's byte-order mark", "\xEF\xBB\xBF[Learning]\nIgnoreCase=1\nDueWordsFirst=1\n",
         caseAndDue},
        {"a later version's option", "[Learning]\nIgnoreCase=1\nSpeakWords=1\nDueWordsFirst=1\n",
         caseAndDue},
        {"the last of a repeated one", "[Learning]\nIgnoreCase=1\nIgnoreCase=0\n", off},
        {"no section", "DueWordsFirst=1\n", std::nullopt},
        {"another section", "[Teacher]\nDueWordsFirst=1\n", std::nullopt},
        {"a value not 0 or 1", "[Learning]\nIgnoreCase=yes\n", std::nullopt},
        {"blank around the value", "[Learning]\nIgnoreCase= 1\n", std::nullopt},
        {"no equals sign", "[Learning]\nIgnoreCase\n", std::nullopt},
        {"no name", "[Learning]\n=1\n", std::nullopt},
        {"a control byte", std::string("[Learning]\nIgnoreCase=1\0\n", 24), std::nullopt},
        {"foreign bytes", "\x89PNG\r\n\x1a\n", std::nullopt},
        {"a retention target", "[Learning]\nRetentionTarget=0.85\n", target85},
        {"a target past the highest", "[Learning]\nRetentionTarget=1.5\n", target97},
        {"a target with a comma", "[Learning]\nRetentionTarget=0,85\n", std::nullopt},
        {"a target that is no number", "[Learning]\nRetentionTarget=nan\n", std::nullopt},
        {"an empty target", "[Learning]\nRetentionTarget=\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(LearningOptions::Parse(c.bytes), c.read);
    }
    // Every option is written, in a fixed order, also those left at their defaults.
    EXPECT_EQ(LearningOptions::Bytes(caseAndDue),
              "[Learning]\nDueWordsFirst=1\nShowClosestAnswer=0\nIgnoreCase=1\nIgnoreAccents=0\n"
              "SpeakAskedWord=0\nRetentionTarget=0.9\n");
    EXPECT_EQ(LearningOptions::Parse(LearningOptions::Bytes(target85)), target85);
}

TEST_F(LearningFile, AMissingFileGivesTheDefaultsAndWritesNothing) {
    // Switched on beforehand, so the test fails if loading merely leaves the old options standing
    // when there is no file.
    LearningOptions::Options.IgnoreAccents = true;
    LearningOptions::LoadLearningOptions();
    EXPECT_EQ(LearningOptions::Options, TOptions{});
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("learning.ini")));
    EXPECT_TRUE(user.Log().empty());
}

TEST_F(LearningFile, ABadFileIsKeptAsideAndSaidOnceAndTheDefaultsAreUsed) {
    const std::string bad = "[Learning]\nIgnoreCase=maybe\n";
    TempDir::Write(dir.PathOf("learning.ini"), bad);
    user.ExpectKeptAside("learning.ini");
    LearningOptions::LoadLearningOptions();
    EXPECT_EQ(LearningOptions::Options, TOptions{});
    ASSERT_EQ(user.Log().size(), 1u);
    EXPECT_NE(user.Log()[0].find("starts the learning options afresh."), std::string::npos)
        << user.Log()[0];
    EXPECT_EQ(TempDir::KeptAside(dir.PathOf("learning.ini")), bad);
    EXPECT_EQ(TempDir::Read(dir.PathOf("learning.ini")), bad) << "untouched until a save";

    // Read again in the same run, unchanged: not said again.
    LearningOptions::LoadLearningOptions();
    EXPECT_EQ(user.Log().size(), 1u);

    LearningOptions::Options.ShowClosestAnswer = true;
    // The save replaces the bad file. Its copy was already made by the load, so saving must not
    // make a second one.
    EXPECT_TRUE(LearningOptions::SaveLearningOptions());
    EXPECT_EQ(TempDir::Read(dir.PathOf("learning.ini")),
              "[Learning]\nDueWordsFirst=0\nShowClosestAnswer=1\nIgnoreCase=0\nIgnoreAccents=0\n"
              "SpeakAskedWord=0\nRetentionTarget=0.9\n");
    EXPECT_EQ(TempDir::KeptAside(dir.PathOf("learning.ini")), bad) << "one copy, not two";
    // A refused file would put the options back to their defaults, so the tick surviving this load
    // shows that the program accepts its own bytes.
    LearningOptions::LoadLearningOptions();
    EXPECT_TRUE(LearningOptions::Options.ShowClosestAnswer);
}

TEST_F(LearningFile, AFileTooLargeOrNotAFileIsNeverReadAsOptions) {
    // Blank lines are allowed, so this text would otherwise parse with IgnoreCase on. Its size
    // alone, 24 bytes plus 71680 newlines, gets it refused.
    TempDir::Write(dir.PathOf("learning.ini"),
                   "[Learning]\nIgnoreCase=1\n" + std::string(70 * 1024, '\n'));
    user.ExpectKeptAside("learning.ini");
    LearningOptions::LoadLearningOptions();
    EXPECT_FALSE(LearningOptions::Options.IgnoreCase);
    ASSERT_TRUE(user.Done());

    // The file has to go first, since mkdir fails on a name that exists. A directory of that name
    // can then be neither read nor replaced as a file.
    std::remove(dir.PathOf("learning.ini").c_str());
    ASSERT_EQ(::mkdir(dir.PathOf("learning.ini").c_str(), 0700), 0);
    // The earlier message about the same file does not silence this one, which reports a different
    // trouble.
    user.ExpectInformation(
        "\"learning.ini\" could not be read; Tolvane starts the learning options afresh and "
        "keeps the file before it writes a new one.");
    LearningOptions::LoadLearningOptions();
    EXPECT_EQ(LearningOptions::Options, TOptions{});

    // A save that cannot replace it is said once, however often it is tried.
    user.ExpectInformationStarting("\"learning.ini\" could not be saved. ");
    // Each failed save still returns false; only the message is held back the second time.
    EXPECT_FALSE(LearningOptions::SaveLearningOptions());
    EXPECT_FALSE(LearningOptions::SaveLearningOptions());
}

}  // namespace
