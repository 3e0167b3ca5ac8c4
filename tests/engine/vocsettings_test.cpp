/*
 * Checks how the global VocSettings record travels to and from voc.ini as a fixed block of 289
 * bytes. Each test starts from a fresh record and its own folder, prepares the file or the record,
 * runs LoadVocIni or SaveVocIni, then compares raw bytes as well as decoded values. Texts lie
 * behind a length byte: the vocabulary name at 0, the two language names at 256 and 272, and the
 * start page is byte 288.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "engine/VocEngine.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"

using namespace VocEngine;

namespace {

class VocIni : public ::testing::Test {
  protected:
    // VocSettings is global, so without this reset one test would see the names set by another.
    void SetUp() override { VocSettings = TVocSettings(); }
    std::string Ini() const { return dir.PathOf("voc.ini"); }
    // Returns the whole record, including bytes behind a text's stated length that the name
    // getters do not show.
    std::string Memory() const {
        return std::string(reinterpret_cast<const char*>(VocSettings.Bytes.data()),
                           VocSettings.Bytes.size());
    }
    TempDir dir;
    ScriptedUser user;
};

}  // namespace

TEST_F(VocIni, AMissingFileIsReportedOnceAndMadeFromTheZeroRecord) {
    user.ExpectInformation("voc.ini not found, I make new...");
    LoadVocIni();
    EXPECT_EQ(TempDir::Read(Ini()), std::string(289, '\0'));
    LoadVocIni();  // found now: no second message
    EXPECT_EQ(VocSettings.VocFileName(), "");
    EXPECT_EQ(VocSettings.StartPage(), 0);
}

TEST_F(VocIni, TheFirst289BytesAreReadAndWrittenBack) {
    std::string file(300, '\0');
    file.replace(0, 8, "\x07my.voc\xEE");
    // The literal is split because E is a hex digit: "\x07E" would be read as one escape, not as
    // length 7 followed by the name.
    file.replace(256, 8,
                 "\x07"
                 "English");
    file.replace(272, 6,
                 "\x05"
                 "Czech");
    file[288] = 1;
    // These 11 bytes lie past the record, so saving must drop them and leave 289 of the 300.
    for (int i = 289; i < 300; ++i) file[static_cast<std::size_t>(i)] = 'x';
    TempDir::Write(Ini(), file);
    LoadVocIni();
    EXPECT_EQ(VocSettings.VocFileName(), "my.voc\xEE");
    EXPECT_EQ(VocSettings.Lang1Name(), "English");
    EXPECT_EQ(VocSettings.Lang2Name(), "Czech");
    EXPECT_EQ(VocSettings.StartPage(), 1);
    SaveVocIni();
    EXPECT_EQ(TempDir::Read(Ini()), file.substr(0, 289));
}

TEST_F(VocIni, AShortFileGivesWhatItHoldsAndIsRewrittenWhole) {
    TempDir::Write(Ini(),
                   "\x05"
                   "a.voc");
    user.ExpectInformation("voc.ini not found, I make new...").ExpectKeptAside("voc.ini");
    LoadVocIni();
    EXPECT_EQ(VocSettings.VocFileName(), "a.voc");
    // 1 length byte, 5 characters and 283 zeros make up the full 289.
    EXPECT_EQ(TempDir::Read(Ini()),
              "\x05"
              "a.voc" +
                  std::string(283, '\0'));
    EXPECT_EQ(TempDir::KeptAside(Ini()),
              "\x05"
              "a.voc");
}

TEST_F(VocIni, TextsAreCutToTheirRoomAndOlderTailsStay) {
    VocSettings.SetVocFileName(std::string(300, 'n'));
    EXPECT_EQ(VocSettings.VocFileName(), std::string(255, 'n'));
    VocSettings.SetLang1Name("Abcdefghijklmnopqrst");
    EXPECT_EQ(VocSettings.Lang1Name(), "Abcdefghijklmno");
    VocSettings.SetLang2Name("Esperanto");
    // 17 bytes are the length 15, its 15 characters and then Lang2's length 9 at 272, which shows
    // that the cut text did not spill into its neighbour.
    EXPECT_EQ(Memory().substr(256, 17),
              "\x0F"
              "Abcdefghijklmno"
              "\x09");

    VocSettings.SetVocFileName("short.voc");
    VocSettings.SetLang2Name("Eo");
    const std::string tail = Memory();
    EXPECT_EQ(tail.substr(0, 16),
              "\x09"
              "short.voc" +
                  std::string(6, 'n'));
    EXPECT_EQ(tail.substr(272, 10),
              "\x02"
              "Eoperanto");
    SaveVocIni();
    EXPECT_EQ(TempDir::Read(Ini()), tail) << "the tails are written too";
    // Emptying the record first proves that the old tails come back from the file, not from
    // memory.
    VocSettings = TVocSettings();
    LoadVocIni();
    EXPECT_EQ(VocSettings.VocFileName(), "short.voc");
    EXPECT_EQ(VocSettings.Lang2Name(), "Eo");
    EXPECT_EQ(Memory(), tail);
}

TEST_F(VocIni, AFileThatCannotBeWrittenIsReportedAndLeftAsItWas) {
    // A folder named voc.ini, with another inside it, can be neither read nor written as a file.
    QDir(QString::fromStdString(dir.Path())).mkpath("voc.ini/inside");
    VocSettings.SetVocFileName("kept.voc");
    user.ExpectInformation("voc.ini not found, I make new...")
        .ExpectInformation("Can't write on hdd...");
    LoadVocIni();
    EXPECT_EQ(VocSettings.VocFileName(), "kept.voc");
    EXPECT_TRUE(TempDir::Exists(dir.PathOf("voc.ini/inside")));
}

// The folder moves and copies whole: a vocabulary inside it is kept by its name there, one
// outside by its full name; the name in memory stays as chosen.
TEST_F(VocIni, AVocabularyInTheFolderIsKeptByItsNameThere) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.PathOf("lessons"))));
    const std::string cwd = QDir::current().canonicalPath().toStdString();
    const std::pair<std::string, std::string> cases[] = {
        {cwd + "/words.voc", "words.voc"},
        {cwd + "/lessons/french.voc", "lessons/french.voc"},
        {cwd + "/lessons/../words.voc", "words.voc"},
        {"words.voc", "words.voc"},
        {"/elsewhere/words.voc", "/elsewhere/words.voc"},
        {cwd + "x/words.voc", cwd + "x/words.voc"},
    };
    for (const auto& [chosen, stored] : cases) {
        SCOPED_TRACE(chosen);
        VocSettings.SetVocFileName(chosen);
        SaveVocIni();
        // Decoded into a separate record, because loading into VocSettings would overwrite the
        // chosen name checked last.
        TVocSettings read;
        ASSERT_TRUE(read.Assign(TempDir::Read(Ini())));
        EXPECT_EQ(read.VocFileName(), stored);
        EXPECT_EQ(VocSettings.VocFileName(), chosen);
    }
}
