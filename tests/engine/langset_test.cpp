/*
 * Checks how the set of up to 20 languages is loaded, edited, searched and saved as a 344-byte
 * langset.cfg. Each test scripts the messages and input boxes it expects on `user`, calls the
 * engine, then compares the global LangSet with the bytes on disk. The layout behind the offsets
 * is a 4-byte mark, 20 one-byte ids from offset 4, then 20 name fields of 16 bytes from offset 24,
 * each a length byte and up to 15 characters. Expectations must be scripted before the call that
 * triggers them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <optional>

#include "engine/VocEngine.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"

using namespace VocEngine;

namespace {

const std::string Caption = "Add New Language...";
const std::string NamePrompt = "Enter Name of Lang.";
const std::string IdPrompt = "Enter ID of Lang. (one character)";
const std::string BadId = "The ID of a language must be one character.";

// LangSet is a global that outlives a test, so SetUp replaces it with a fresh one; a fresh set is
// 344 zero bytes, without even the mark.
class LangSetFile : public ::testing::Test {
  protected:
    void SetUp() override { LangSet = TLangSet(); }
    std::string Cfg() const { return dir.PathOf("langset.cfg"); }
    // The raw bytes of the set, zeros included, in the same layout as the file, so a test can
    // compare the two directly.
    std::string Memory() const {
        return std::string(reinterpret_cast<const char*>(LangSet.Bytes.data()),
                           LangSet.Bytes.size());
    }
    // The learner types a name and an id text; `id` none accepts the offered text.
    void Add(const std::string& name, std::optional<std::string> id) {
        // The id box offers the name just typed as its text. An absent `id` is turned into that
        // name here because an absent answer passed to ExpectInput stands for a cancelled box.
        user.ExpectInput(Caption, NamePrompt, "", name)
            .ExpectInput(Caption, IdPrompt, name, id ? *id : name);
        AddLanguage();
    }
    TempDir dir;
    ScriptedUser user;
};

}  // namespace

TEST_F(LangSetFile, AMissingFileIsReportedAndMadeWithItsMark) {
    user.ExpectInformation("soubor jazykove sady neexistuje");
    LoadLangSet();
    // 4 mark bytes and 340 zeros make 344: 20 ids and 20 names of 16 bytes, all empty.
    EXPECT_EQ(TempDir::Read(Cfg()), Hex("03 4C 46 53") + std::string(340, '\0'));
    LoadLangSet();  // found now
    EXPECT_EQ(LangIdOf("English"), 0);
}

TEST_F(LangSetFile, AFileWithoutTheMarkGivesAnEmptySetAndKeepsItsBytes) {
    std::string file = "VOC1" + std::string(340, '\0');
    // Offset 4 is the id of slot 1 and offset 24 its name field, length byte 7 first. The entry is
    // well formed, so the wrong mark alone is what makes the load drop it.
    file[4] = 'E';
    file.replace(24, 8,
                 "\x07"
                 "English");
    file += "tail";
    TempDir::Write(Cfg(), file);
    user.ExpectInformation("neplatny soubor jazykove sady");
    LoadLangSet();
    EXPECT_EQ(LangIdOf("English"), 0);
    EXPECT_EQ(LangSet.Id(1), 0);
    EXPECT_EQ(LangSet.Name(1), "");
    EXPECT_EQ(TempDir::Read(Cfg()), file) << "not rewritten until the set is next written";
    // The failed load is remembered: the next save first moves the learner's bytes aside, then
    // writes a marked file in their place.
    user.ExpectKeptAside("langset.cfg");
    SaveLangSet();
    EXPECT_EQ(TempDir::Read(Cfg()).substr(0, 4), Hex("03 4C 46 53"));
    EXPECT_EQ(TempDir::Read(Cfg()).size(), 344u);
    EXPECT_EQ(TempDir::KeptAside(Cfg()), file)
        << "the learner's file is kept before it is replaced";
}

// A language of id 01 could hold no word (its saves would fail); the others stay as they were.
TEST_F(LangSetFile, ALanguageOfAnIdNoVocabularyCanHoldIsLeftOutAndTheFileKept) {
    std::string file = Hex("03 4C 46 53") + std::string(340, '\0');
    file[4] = 'E';
    // Offset 5 is the id of slot 2, and its name starts at 24 + 16 = 40. Slot 1 stays valid to
    // show that one bad id does not cost the whole set.
    file[5] = '\x01';
    file.replace(24, 8,
                 "\x07"
                 "English");
    file.replace(40, 6,
                 "\x05"
                 "Greek");
    TempDir::Write(Cfg(), file);
    user.ExpectInformation(
        "The language \"Greek\" of langset.cfg has the id 01, which a "
        "vocabulary file cannot hold: Tolvane leaves it out of the language set.");
    LoadLangSet();
    EXPECT_EQ(LangIdOf("English"), 'E');
    EXPECT_EQ(LangIdOf("Greek"), 0);
    EXPECT_EQ(LangSet.SlotOfUncarriedId(), 0);
    user.ExpectKeptAside("langset.cfg");
    SaveLangSet();
    EXPECT_EQ(TempDir::KeptAside(Cfg()), file);
}

// The stored id is the first byte of the text, so "En" gives 'E' (69) and "uni" gives 'u' (117),
// but upper-case "UNI" gives 255. A name is cut to the 15 characters its field holds, and spaces
// are kept in both.
TEST_F(LangSetFile, AddLanguageStoresTheIdOfTheTextAndWritesTheFile) {
    const struct Case {
        std::string name;
        std::optional<std::string> id;
        std::uint8_t stored;
        std::string storedName;
    } cases[] = {
        {"English", "En", 69, "English"},
        {"Universal", "UNI", 255, "Universal"},
        {"lower", "uni", 117, "lower"},
        {"German", std::nullopt, 71, "German"},  // the offered text accepted unchanged
        {"Abcdefghijklmnopqrst", "\xC8", 0xC8, "Abcdefghijklmno"},
        {" Spaced ", " ", 32, " Spaced "},
    };
    int slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Add(c.name, c.id);
        ++slot;
        EXPECT_EQ(LangSet.Id(slot), c.stored);
        EXPECT_EQ(LangSet.Name(slot), c.storedName);
        EXPECT_EQ(LangIdOf(c.storedName), c.stored);
        // Each addition is saved at once, so file and memory must agree after every round, not
        // just at the end.
        EXPECT_EQ(TempDir::Read(Cfg()), Memory());
    }
    EXPECT_EQ(Memory().substr(0, 4), Hex("03 4C 46 53"));
}

TEST_F(LangSetFile, AnIdThatCannotBeStoredIsRefused) {
    // The explicit length 2 keeps the leading zero byte, which would otherwise end the literal and
    // make this case a second empty string.
    for (const std::string& id : {std::string(), std::string(1, '\x01'), std::string("\x00X", 2)}) {
        SCOPED_TRACE(static_cast<int>(id.empty() ? -1 : id[0]));
        user.ExpectInput(Caption, NamePrompt, "", "Latin")
            .ExpectInput(Caption, IdPrompt, "Latin", id)
            .ExpectInformation(BadId);
        AddLanguage();
        EXPECT_TRUE(user.Done());
        // A refused id leaves the set untouched: neither the name nor the mark has been put in
        // memory, and no file is made.
        EXPECT_EQ(Memory(), std::string(344, '\0'));
        EXPECT_FALSE(TempDir::Exists(Cfg()));
    }
}

TEST_F(LangSetFile, CancellingEitherBoxChangesAndWritesNothing) {
    user.ExpectInput(Caption, NamePrompt, "", std::nullopt);
    AddLanguage();
    user.ExpectInput(Caption, NamePrompt, "", "French")
        .ExpectInput(Caption, IdPrompt, "French", std::nullopt);
    AddLanguage();
    EXPECT_EQ(Memory(), std::string(344, '\0'));
    EXPECT_FALSE(TempDir::Exists(Cfg()));
}

TEST_F(LangSetFile, SlotsFillInOrderFreedSlotsAreReusedAndTheTwentyFirstIsRefused) {
    for (int i = 1; i <= 20; ++i)
        Add("L" + std::to_string(i), std::string(1, static_cast<char>('@' + i)));
    EXPECT_EQ(LangSet.Name(20), "L20");
    const std::string full = TempDir::Read(Cfg());
    // Both boxes are still answered when the set is full; the refusal comes after them.
    user.ExpectInput(Caption, NamePrompt, "", "L21")
        .ExpectInput(Caption, IdPrompt, "L21", "Z")
        .ExpectInformation("No more languages can be added...(max:20langs)");
    AddLanguage();
    EXPECT_EQ(Memory(), full);
    EXPECT_EQ(TempDir::Read(Cfg()), full);

    DeleteLanguage(3);
    EXPECT_EQ(LangSet.Id(3), 0);
    EXPECT_EQ(LangSet.Name(3), "");
    // Slot 3's name field starts at 24 + 2 * 16 = 56. Its length byte 2 becomes 0 while "L3" stays
    // behind it, so a name must be read through its length byte.
    EXPECT_EQ(Memory().substr(24 + 32, 4), std::string("\0L3\0", 4)) << "only the length byte goes";
    EXPECT_EQ(TempDir::Read(Cfg()), Memory());
    DeleteLanguage(7);
    // Slots 3 and 7 are both free here, and the lower one is taken.
    Add("Again", std::string("Q"));
    EXPECT_EQ(LangSet.Name(3), "Again");
    EXPECT_EQ(LangSet.Id(3), 'Q');
    EXPECT_EQ(LangSet.Name(7), "");

    // An empty name is stored, so its slot stays free for the next language.
    Add("", std::string("E"));
    // The id is stored although the name is empty. A slot counts as free by its name, so "Next"
    // then overwrites this 'E'.
    EXPECT_EQ(LangSet.Id(7), 'E');
    Add("Next", std::string("N"));
    EXPECT_EQ(LangSet.Name(7), "Next");

    ClearLangSet();
    const std::string cleared = Memory();
    EXPECT_EQ(LangIdOf("Next"), 0);
    // Slot 7's name field starts at 24 + 6 * 16 = 120. The file still has length 4 there, while
    // memory has length 0 before the same letters.
    EXPECT_EQ(TempDir::Read(Cfg()).substr(24 + 6 * 16, 5), "\x04Next") << "clearing writes nothing";
    EXPECT_EQ(cleared.substr(24 + 6 * 16, 5), std::string("\0Next", 5));
}

TEST_F(LangSetFile, LangIdOfTakesTheFirstSlotWithExactlyThatName) {
    LangSet.SetId(1, 'C');
    LangSet.SetName(1, "Czech");
    LangSet.SetId(2, 'E');
    LangSet.SetName(2, "English");
    // A second "English" with another id shows that the search stops at the lowest matching slot:
    // 'E' from slot 2, not 'B'.
    LangSet.SetId(7, 'B');
    LangSet.SetName(7, "English");
    LangSet.SetId(8, 'X');  // an id without a name
    EXPECT_EQ(LangIdOf("English"), 'E');
    EXPECT_EQ(LangIdOf("english"), 0);
    EXPECT_EQ(LangIdOf("English "), 0);
    EXPECT_EQ(LangIdOf("Engl"), 0);
    EXPECT_EQ(LangIdOf("Czech"), 'C');
    EXPECT_EQ(LangIdOf(""), 0) << "slot 3 is the first with an empty name";
    // Naming the other slots from 3 on leaves slot 8 as the first with an empty name, so the same
    // search for "" now returns its id 'X' instead of slot 3's 0.
    for (int s = 3; s <= 20; ++s) LangSet.SetName(s, s == 8 ? "" : "x");
    EXPECT_EQ(LangIdOf(""), 'X');
}

TEST_F(LangSetFile, AFileThatCannotBeWrittenIsReported) {
    // A directory that is not empty takes the file's name, so the set can be neither read from
    // that path nor written to it.
    QDir(QString::fromStdString(dir.Path())).mkpath("langset.cfg/inside");
    // One load gives two messages: the file is reported missing, then the attempt to create it
    // fails.
    user.ExpectInformation("soubor jazykove sady neexistuje")
        .ExpectInformation("neda se ulozit soubor jazykove sady");
    LoadLangSet();
    user.ExpectInput(Caption, NamePrompt, "", "English")
        .ExpectInput(Caption, IdPrompt, "English", "E")
        .ExpectInformation("neda se ulozit soubor jazykove sady");
    AddLanguage();
    EXPECT_EQ(LangIdOf("English"), 'E') << "the set in memory keeps the language";
    EXPECT_TRUE(TempDir::Exists(dir.PathOf("langset.cfg/inside")));
}
