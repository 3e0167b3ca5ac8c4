// File names in the vocabulary setup: native names reach the file system as they are, and a
// name that voc.ini cannot keep is refused when it is chosen, never stored as question marks.
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "platform/Controls.h"
#include "platform/Files.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/entry_fixture.h"

using namespace VocEngine;

namespace {

const std::vector<DialogsFixture::Language> TwoLanguages = {{"English", 'E'}, {"German", 'G'}};
const std::string OneWord = Record({"house", "", 1, 'E', 0, {}});

class SetupNames : public DialogsFixture {
  protected:
    void Open() {
        SetupForm->ShowWindow();
        Pump();
    }
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    static QString Native(const std::string& bytes) {
        return QFile::decodeName(QByteArray::fromStdString(bytes));
    }
};

TEST_F(SetupNames, CreateNewTakesWhatTheCodePageHoldsAndRefusesTheRest) {
    Start(TwoLanguages, "English", "German", OneWord);
    Open();
    // "заметки": the code page has no Cyrillic, and voc.ini would keep "???????.voc".
    user.ExpectSaveFile("Enter new vocabulary file name", WorkPath("заметки"))
        .ExpectInformation(
            "Tolvane cannot store the character U+0437 of this file name in voc.ini; choose "
            "another name.");
    Click(Control<QPushButton>(SetupForm, "CreateNewVocBtn"));
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(WordCount, 1) << "nothing was cleared";
    EXPECT_EQ(VocSettings.VocFileName(), "words.voc");
    EXPECT_EQ(QDir::current().entryList({"*.voc"}), QStringList{"words.voc"}) << "no file was made";

    // "škola" is in the code page: the file bears the real name, voc.ini its code-page bytes.
    user.ExpectSaveFile("Enter new vocabulary file name", WorkPath("škola"));
    Click(Control<QPushButton>(SetupForm, "CreateNewVocBtn"));
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(WordCount, 0);
    EXPECT_EQ(WorkFile("škola.voc"), Header());
    EXPECT_EQ(VocSettings.VocFileName(), Platform::FromQt(Native(WorkPath("škola.voc"))));
    EXPECT_EQ(Platform::NativeName(VocSettings.VocFileName()), WorkPath("škola.voc"));
}

TEST_F(SetupNames, LoadRefusesAFileWhoseNameVocIniCannotKeep) {
    Start(TwoLanguages, "English", "German", OneWord);
    PutWorkFile("слова.voc", Header() + Record({"Dach", "", 7, 'G', 0, {}}));
    Open();
    ASSERT_EQ(Lines(Control<QListWidget>(SetupForm, "FileListBox")),
              (std::vector<std::string>{"words.voc", Platform::FromQt("слова.voc")}))
        << "listed as it is, shown as well as the code page can";
    ClickRow(Control<QListWidget>(SetupForm, "FileListBox"), 1);
    EXPECT_EQ(Control<QLabel>(SetupForm, "SourceFileLab")->text(),
              QDir::current().absoluteFilePath("слова.voc"));
    user.ExpectInformation(
        "Tolvane cannot store the character U+0441 of this file name in voc.ini; choose another "
        "name.");
    Click(Control<QPushButton>(SetupForm, "ReloadBtn"));
    EXPECT_TRUE(user.Done());
    EXPECT_TRUE(SetupForm->isVisible()) << "the learner may choose another";
    EXPECT_EQ(VocSettings.VocFileName(), "words.voc");
    ASSERT_EQ(WordCount, 1);
    EXPECT_EQ(Vocabulary[0].Word, "house");
}

TEST_F(SetupNames, AFolderOutsideTheCodePageKeepsTheNameRelativeToIt) {
    Start(TwoLanguages, "English", "German", OneWord);
    // A learner's home named in Cyrillic and Japanese: the full path cannot be kept in voc.ini,
    // the name within the working directory can.
    const QString folder = QDir::current().absoluteFilePath("Учебник 学習");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder));
    QFile other(folder + "/other.voc");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write(QByteArray::fromStdString(Header() + Record({"Dach", "", 7, 'G', 0, {}})));
    other.close();
    Open();
    ClickRow(Control<QListWidget>(SetupForm, "FileListBox"), 0);
    EXPECT_EQ(SetupForm->SelectedFile, "other.voc");
    Click(Control<QPushButton>(SetupForm, "ReloadBtn"));
    EXPECT_EQ(VocSettings.VocFileName(), "other.voc");
    ASSERT_EQ(WordCount, 1);
    EXPECT_EQ(Vocabulary[0].Word, "Dach");
    QDir::setCurrent(previous);
}

}  // namespace
