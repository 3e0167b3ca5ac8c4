// The vocabulary setup dialog: the vocabulary file in use, a new one, the languages, and the
// page the vocabulary window opens on.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>

#include "platform/Controls.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/entry_fixture.h"

using namespace VocEngine;

namespace {

// File order differs from alphabetical order on purpose. Czech is second here but first in the
// dialog's list, so a row number taken for a slot number would show up as the wrong language
// deleted.
const std::vector<DialogsFixture::Language> ThreeLanguages = {
    {"English", 'E'}, {"Czech", 'C'}, {"German", 'G'}};
// The two words link to each other by id: "house" is 1 and names 2, "Haus" is 2 and names 1.
// Header() + TwoWords is therefore the whole expected content of an untouched words.voc.
const std::string TwoWords =
    Record({"house", "", 1, 'E', 0, {{2, ""}}}) + Record({"Haus", "", 2, 'G', 0, {{1, ""}}});

// Drives the setup dialog through its real controls and then compares three things: what the
// window shows, the program's globals and the bytes on disk. Each test calls Start before Open,
// because Start supplies the languages and vocabulary that the window displays.
class VocabularySetup : public DialogsFixture {
  protected:
    // Also used to show the window a second time after Load has closed it, so the tests can check
    // what a new showing starts from.
    void Open() {
        SetupForm->ShowWindow();
        Pump();
    }
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Reads the rows as the learner sees them, not LangSet, so order, filtering and the "with ID:"
    // wording are all checked together.
    static std::vector<std::string> Languages() {
        return Lines(Control<QListWidget>(SetupForm, "LangList"));
    }
    // Reads the file anew at each call. A comparison with an earlier state needs a copy taken
    // before the action.
    std::string LangSetFile() const { return WorkFile("langset.cfg"); }
};

TEST_F(VocabularySetup, ListsTheLanguagesInOrderAndDeletesTheOneOfTheChosenRow) {
    Start(ThreeLanguages, "English", "German");
    // Taken before anything is clicked; the expected file below is this copy with two bytes
    // changed.
    const std::string before = LangSetFile();
    Open();
    EXPECT_EQ(Languages(), (std::vector<std::string>{"Czech    with ID: C", "English    with ID: E",
                                                     "German    with ID: G"}));
    EXPECT_FALSE(Control<QPushButton>(SetupForm, "DeleteLangBtn")->isEnabled());

    // Row 0 is Czech, which sits in slot 2 of the file.
    ClickRow(Control<QListWidget>(SetupForm, "LangList"), 0);
    EXPECT_TRUE(Control<QPushButton>(SetupForm, "DeleteLangBtn")->isEnabled());
    Click(Control<QPushButton>(SetupForm, "DeleteLangBtn"));

    EXPECT_EQ(Languages(),
              (std::vector<std::string>{"English    with ID: E", "German    with ID: G"}));
    // The deletion leaves no row chosen, so the button is disabled again until the next choice.
    EXPECT_FALSE(Control<QPushButton>(SetupForm, "DeleteLangBtn")->isEnabled());
    // Slot 2 emptied in the file: its id and its name's length byte, nothing else.
    std::string expected = before;
    // For slot 2 the id is byte 4 + 1 = 5 and the name's length byte is 24 + 16 = 40. The
    // comparison covers the whole file, so the old name's letters must stay behind the zero
    // length.
    expected[4 + 1] = '\0';
    expected[24 + 16] = '\0';
    EXPECT_EQ(LangSetFile(), expected);
}

// Of the eight entries six are listed: the one without a name and the one whose id is 0 are left
// out. Čeština sorts as if it began with a plain C, and its "e" puts it before the "z" of "czech";
// "czech" in turn precedes "Dansk" although a small letter has the higher byte value. Id 255 is
// still a valid id and appears as the single byte \377.
TEST_F(VocabularySetup, RowsNeedANameAndAnIdAndSortWithoutRegardToCaseOrAccents) {
    // "\310e\232tina" is Čeština in the code page.
    Start({{"german", 'g'},
           {"", 'X'},
           {"Nameless", 0},
           {"English", 'E'},
           {"\310e\232tina", 'C'},
           {"Dansk", 'D'},
           {"czech", 'c'},
           {"UNI", 255}},
          "English", "german");
    Open();
    EXPECT_EQ(Languages(),
              (std::vector<std::string>{"\310e\232tina    with ID: C", "czech    with ID: c",
                                        "Dansk    with ID: D", "English    with ID: E",
                                        "german    with ID: g", "UNI    with ID: \377"}));
}

TEST_F(VocabularySetup, DeleteAllEmptiesTheListAndTheFileFollowsAtTheNextWrite) {
    Start(ThreeLanguages, "English", "German");
    const std::string before = LangSetFile();
    Open();
    Click(Control<QCheckBox>(SetupForm, "AllLangCheck"));
    // A row is chosen even though all languages are to go, because the delete button is disabled
    // until there is a choice. Which row it is makes no difference to the result.
    ClickRow(Control<QListWidget>(SetupForm, "LangList"), 1);
    Click(Control<QPushButton>(SetupForm, "DeleteLangBtn"));
    EXPECT_TRUE(Languages().empty());
    // Unlike the deletion of a single language, this one leaves the button enabled.
    EXPECT_TRUE(Control<QPushButton>(SetupForm, "DeleteLangBtn")->isEnabled());
    EXPECT_EQ(LangSetFile(), before) << "not written yet";

    // Two boxes follow each other, and the second one starts with the name just entered. The
    // expectations must be queued before the click, since the boxes are answered while the click
    // is being handled.
    user.ExpectInput("Add New Language...", "Enter Name of Lang.", "", std::string("Polish"))
        .ExpectInput("Add New Language...", "Enter ID of Lang. (one character)", "Polish",
                     std::string("P"));
    Click(Control<QPushButton>(SetupForm, "AddLangBtn"));
    EXPECT_EQ(Languages(), (std::vector<std::string>{"Polish    with ID: P"}));
    // The file is decoded through TLangSet, so the test can ask for slots instead of byte
    // positions. The size is asserted first because the copy fills a fixed array and a longer file
    // would run past its end.
    TLangSet written;
    const std::string file = LangSetFile();
    ASSERT_EQ(file.size(), TLangSet::Size);
    std::copy(file.begin(), file.end(), written.Bytes.begin());
    // The new language takes slot 1, the first one emptied by the deletion.
    EXPECT_EQ(written.Name(1), "Polish");
    EXPECT_EQ(written.Id(1), 'P');
    // Slots 2 and 3 held Czech and German. Finding them empty shows that the earlier deletion
    // reached the file together with the new language.
    for (int slot = 2; slot <= 3; ++slot) {
        EXPECT_EQ(written.Id(slot), 0);
        EXPECT_EQ(written.Name(slot), "");
    }
}

TEST_F(VocabularySetup, AddingALanguageRefillsTheWordEntryBoxesOnly) {
    Start(ThreeLanguages, "English", "German");
    // The word entry window is opened first so that its boxes are already filled, with "English"
    // chosen, when the language is added.
    AddNew_Form->ShowWindow();
    ASSERT_EQ(Control<QComboBox>(AddNew_Form, "LangBox1")->currentText(), "English");
    Open();
    // The id box is answered with the whole word "Polish"; only its first character becomes the
    // id, as the check for 'P' in slot 4 shows.
    user.ExpectInput("Add New Language...", "Enter Name of Lang.", "", std::string("Polish"))
        .ExpectInput("Add New Language...", "Enter ID of Lang. (one character)", "Polish",
                     std::string("Polish"));
    Click(Control<QPushButton>(SetupForm, "AddLangBtn"));
    EXPECT_EQ(Languages().size(), 4u);
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox1")->count(), 4);
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox2")->itemText(3), "Polish");
    // Refilling the box drops the language that was chosen in it.
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox1")->currentText(), "");
    EXPECT_EQ(LangSet.Id(4), 'P');
    EXPECT_EQ(Control<QComboBox>(ModifyForm, "MLangBox")->count(), 3) << "filled once, at start";

    // Deleting refills no other window's boxes.
    Control<QComboBox>(AddNew_Form, "LangBox1")->setEditText("English");
    // The text set just above serves as a marker: a refill would blank it, as adding a language
    // did. Its survival and the count of 4 show that the box was left alone, although the setup
    // list is down to 3.
    ClickRow(Control<QListWidget>(SetupForm, "LangList"), 0);
    Click(Control<QPushButton>(SetupForm, "DeleteLangBtn"));
    EXPECT_EQ(Languages().size(), 3u);
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox1")->count(), 4);
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox1")->currentText(), "English");
    EXPECT_EQ(Control<QComboBox>(ModifyForm, "MLangBox")->count(), 3);
}

TEST_F(VocabularySetup, DeleteDoesNothingWhenNoRowIsChosen) {
    Start(ThreeLanguages, "English", "German");
    const std::string before = LangSetFile();
    Open();
    // A row is chosen first so that the refill has a selection to lose.
    ClickRow(Control<QListWidget>(SetupForm, "LangList"), 0);
    SetupForm->FillLanguageList();  // as after "Add lang.": the rows lose their selection
    Click(Control<QPushButton>(SetupForm, "DeleteLangBtn"));
    EXPECT_EQ(Languages().size(), 3u);
    EXPECT_EQ(LangSetFile(), before);
}

// Follows one new vocabulary through its whole life: created under a name without extension, kept
// when Load is pressed with no file chosen, and written to voc.ini at the end of the program.
TEST_F(VocabularySetup, CreateNewThenLoadKeepsTheNewEmptyVocabulary) {
    Start(ThreeLanguages, "English", "German", TwoWords);
    ASSERT_EQ(WordCount, 2);
    Open();
    EXPECT_EQ(SetupForm->SelectedFile, "words.voc");
    EXPECT_EQ(Control<QLabel>(SetupForm, "SourceFileLab")->text(), "words.voc");

    user.ExpectSaveFile("Enter new vocabulary file name", WorkPath("fresh"));
    Click(Control<QPushButton>(SetupForm, "CreateNewVocBtn"));
    EXPECT_EQ(WordCount, 0);
    // While the program runs the full path is kept; only the copy written to voc.ini is shortened,
    // as the last check shows.
    EXPECT_EQ(VocSettings.VocFileName(), WorkPath("fresh.voc")) << "the extension is added";
    EXPECT_EQ(WorkFile("fresh.voc"), Header());
    EXPECT_EQ(Words(), Header() + TwoWords) << "the old file is left as it was";
    EXPECT_EQ(Lines(Control<QListWidget>(SetupForm, "FileListBox")),
              (std::vector<std::string>{"fresh.voc", "words.voc"}));
    // The new file is in use and listed, yet no file counts as chosen. That is the state in which
    // Load is pressed below.
    EXPECT_EQ(SetupForm->SelectedFile, "");
    EXPECT_EQ(Control<QLabel>(SetupForm, "SourceFileLab")->text(), "");
    EXPECT_TRUE(SetupForm->isVisible());

    // With no file chosen, Load reports an error and still closes the window, but it must not
    // touch the vocabulary or the name in the settings.
    user.ExpectInformation("En Error Occurs, File name:'");
    Click(Control<QPushButton>(SetupForm, "ReloadBtn"));
    EXPECT_FALSE(SetupForm->isVisible());
    EXPECT_EQ(VocSettings.VocFileName(), WorkPath("fresh.voc"));
    EXPECT_EQ(WordCount, 0);

    // The program has to end before voc.ini is read, because the check is on the name as it is
    // stored at closing.
    EndProgram();
    TVocSettings ini;
    const std::string file = WorkFile("voc.ini");
    ASSERT_EQ(file.size(), TVocSettings::Size);
    std::copy(file.begin(), file.end(), ini.Bytes.begin());
    EXPECT_EQ(ini.VocFileName(), "fresh.voc") << "relative, so that the folder moves whole";
}

// Records the save-file dialog's request and answers it.
class SaveDialogProbe final : public Platform::Dialogs {
  public:
    // Installs itself as the program's dialogs for as long as it lives. An answer is the file name
    // to return; std::nullopt stands for Cancel.
    explicit SaveDialogProbe(std::optional<std::string> answer) : answer_(std::move(answer)) {
        Platform::SetDialogs(this);
    }
    // Leaves no dialogs installed rather than the earlier ones, so a test that goes on afterwards
    // must install its own again.
    ~SaveDialogProbe() override { Platform::SetDialogs(nullptr); }
    // On Cancel the caller's name is left untouched and false is returned, as with a dialog that
    // was dismissed.
    bool SaveFileName(const Platform::SaveFileRequest& r, std::string& name) override {
        request = r;
        ++shown;
        if (answer_) name = *answer_;
        return answer_.has_value();
    }
    // This box and the others below fail the test when they appear: only the save dialog is
    // expected while the probe is in place.
    void Information(const std::string& text) override { ADD_FAILURE() << text; }
    bool Question(const std::string& text) override {
        ADD_FAILURE() << text;
        return false;
    }
    bool InputQuery(const std::string& caption, const std::string&, std::string&) override {
        ADD_FAILURE() << caption;
        return false;
    }
    void GeneralError(const std::string& text) override { ADD_FAILURE() << text; }
    // Holds the latest request only, and means something only once shown is above 0.
    Platform::SaveFileRequest request;
    int shown = 0;

  private:
    std::optional<std::string> answer_;
};

TEST_F(VocabularySetup, TheSaveDialogAsksBeforeReplacingAndCancelChangesNothing) {
    Start(ThreeLanguages, "English", "German", TwoWords);
    Open();
    {
        // The inner block ends the probe's life before the fixture's dialogs are put back; in the
        // other order its destructor would remove them again.
        SaveDialogProbe probe(std::nullopt);
        Click(Control<QPushButton>(SetupForm, "CreateNewVocBtn"));
        ASSERT_EQ(probe.shown, 1);
        EXPECT_EQ(probe.request.title, "Enter new vocabulary file name");
        // The designed type first, so that it is the one chosen unless the learner picks the
        // added one.
        EXPECT_EQ(probe.request.filter, "Vocabulary|*.voc|Vocabulary for any script (UTF-8)|*.voc");
        EXPECT_EQ(probe.request.defaultExt, "voc");
        EXPECT_TRUE(probe.request.confirmOverwrite);
    }
    Platform::SetDialogs(&user);
    // Cancel must leave all three as they were: the words in memory, the file name in the settings
    // and the choice in the window.
    EXPECT_EQ(WordCount, 2);
    EXPECT_EQ(VocSettings.VocFileName(), "words.voc");
    EXPECT_EQ(SetupForm->SelectedFile, "words.voc");

    // A name with an extension of its own keeps it; an existing file is replaced.
    user.ExpectSaveFile("Enter new vocabulary file name", WorkPath("words.voc"));
    Click(Control<QPushButton>(SetupForm, "CreateNewVocBtn"));
    // Only the header remains, so both words are gone from the file, and the name did not get a
    // second extension.
    EXPECT_EQ(Words(), Header());
}

// A new vocabulary may replace a vocabulary, never another of Tolvane's files.
TEST_F(VocabularySetup, CreateNewRefusesTolvanesOtherFiles) {
    Start(ThreeLanguages, "English", "German", TwoWords);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(WorkPath("backups"))));
    PutWorkFile("backups/words.voc.20200101-000000", Header());
    // Both files are copied beforehand, so the end of the test can show that a refusal left their
    // content alone.
    const std::string tasks = ProgramFile("dovaziva.dat"), langs = LangSetFile();
    Open();
    // Each pair is a target and the wording that names it in the message. They cover a file in the
    // program's folder, one in the working directory, a side file recognised by the vocabulary's
    // name before its ending, and a kept version in a subfolder.
    const std::pair<std::string, std::string> refused[] = {
        {ProgramPath("dovaziva.dat"), "Tolvane's file \"dovaziva.dat\""},
        {WorkPath("langset.cfg"), "Tolvane's file \"langset.cfg\""},
        {WorkPath("words.voc.history"), "Tolvane's side file \"words.voc.history\""},
        {WorkPath("backups/words.voc.20200101-000000"),
         "a kept version in the folder \"backups\""}};
    for (const auto& [target, what] : refused) {
        SCOPED_TRACE(target);
        // The refusal comes after the name is chosen, and the table must survive it: clearing the
        // words before checking the name would lose them here.
        user.ExpectSaveFile("Enter new vocabulary file name", target);
        user.ExpectInformation("\"" + target + "\" is " + what +
                               "; Tolvane does not write over it.");
        Click(Control<QPushButton>(SetupForm, "CreateNewVocBtn"));
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(WordCount, 2) << "the table stays";
        EXPECT_EQ(VocSettings.VocFileName(), "words.voc");
    }
    EXPECT_EQ(ProgramFile("dovaziva.dat"), tasks);
    EXPECT_EQ(LangSetFile(), langs);
    EXPECT_EQ(WorkFile("backups/words.voc.20200101-000000"), Header());
    EXPECT_EQ(Words(), Header() + TwoWords);
}

// Scores not saved yet belong to the vocabulary they were earned in: the closing's question
// comes before another one takes its place, and never afterwards about the other file.
TEST_F(VocabularySetup, LoadAndCreateNewAskTheClosingsQuestionsFirst) {
    Start(ThreeLanguages, "English", "German", TwoWords);
    PutWorkFile("other.voc", Header() + Record({"roof", "", 7, 'E', 0, {}}));
    const std::string other = WorkFile("other.voc");
    ShowVocabulary();
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);
    ClickLine(Control<TWordListBox>(VocabularyForm, "List1"), "house");
    Click(Control<QPushButton>(VocabularyForm, "HideWordBtn"));
    // Without this flag no question would be due, and the expectation below would fail for the
    // wrong reason.
    ASSERT_TRUE(VocabularyForm->HiddenChanged);
    Open();
    // Row 0 is other.voc, which sorts before words.voc.
    ClickRow(Control<QListWidget>(SetupForm, "FileListBox"), 0);
    user.ExpectQuestion("You've hide some words, do you want to save changes?", true);
    Click(Control<QPushButton>(SetupForm, "ReloadBtn"));
    EXPECT_TRUE(user.Done());
    EXPECT_NE(Words(), Header() + TwoWords) << "the hidden mark was saved in words.voc";
    // A count of 1 shows that the load went on after the question was answered; words.voc has two
    // words.
    ASSERT_EQ(WordCount, 1);
    VocabularyForm->CloseWindow();  // no question: nothing of other.voc changed
    EXPECT_EQ(WorkFile("other.voc"), other);

    // other.voc's one word is not asked in these languages.
    user.ExpectInformation("All words had been asked!, maybe; It's depends on n-Treshold...");
    ShowVocabulary();
    ClickLine(Control<TWordListBox>(VocabularyForm, "List1"), "roof");
    Click(Control<QPushButton>(VocabularyForm, "HideWordBtn"));
    Open();
    // The order matters: the file name is asked for first, and the question about the hidden words
    // comes only once a name is chosen.
    user.ExpectSaveFile("Enter new vocabulary file name", WorkPath("fresh.voc"));
    user.ExpectQuestion("You've hide some words, do you want to save changes?", false);
    Click(Control<QPushButton>(SetupForm, "CreateNewVocBtn"));
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(WorkFile("other.voc"), other) << "No keeps the file as it was";
    // No question is expected here either. The hidden mark belonged to other.voc and was settled
    // by the No, so it must not be raised against fresh.voc.
    VocabularyForm->CloseWindow();
    EXPECT_EQ(WorkFile("fresh.voc"), Header());
}

TEST_F(VocabularySetup, TheVocabularyWindowFollowsLoadButNotCreateNew) {
    Start(ThreeLanguages, "English", "German", TwoWords);
    PutWorkFile("other.voc", Header() + Record({"roof", "", 7, 'E', 0, {}}));
    ShowVocabulary();
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);
    ASSERT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              (std::vector<std::string>{"house"}));
    Open();

    user.ExpectSaveFile("Enter new vocabulary file name", WorkPath("fresh.voc"));
    Click(Control<QPushButton>(SetupForm, "CreateNewVocBtn"));
    // The table is already empty while the list still shows "house", so until the next rebuild the
    // window shows words that are no longer in memory.
    ASSERT_EQ(WordCount, 0);
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              (std::vector<std::string>{"house"}))
        << "the old words stay listed until the lists are rebuilt";

    // The list now holds fresh.voc, other.voc and words.voc, so other.voc has moved from row 0 to
    // row 1.
    ClickRow(Control<QListWidget>(SetupForm, "FileListBox"), 1);
    ASSERT_EQ(SetupForm->SelectedFile,
              Platform::FromQt(QDir::current().absolutePath()) + "/other.voc");
    Click(Control<QPushButton>(SetupForm, "ReloadBtn"));
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              (std::vector<std::string>{"roof"}));
}

TEST_F(VocabularySetup, LoadMakesTheChosenFileCurrent) {
    Start(ThreeLanguages, "English", "German", TwoWords);
    PutWorkFile("other.voc", Header() + Record({"Dach", "", 7, 'G', 0, {}}));
    Open();
    ASSERT_EQ(Lines(Control<QListWidget>(SetupForm, "FileListBox")),
              (std::vector<std::string>{"other.voc", "words.voc"}));
    ClickRow(Control<QListWidget>(SetupForm, "FileListBox"), 0);
    // A file picked from the list is held by its full path, whereas the file in use at the start
    // appears under its bare name.
    const std::string other = Platform::FromQt(QDir::current().absolutePath()) + "/other.voc";
    EXPECT_EQ(SetupForm->SelectedFile, other);
    EXPECT_EQ(Platform::FromQt(Control<QLabel>(SetupForm, "SourceFileLab")->text()), other);

    // A right-click opens the menu and leaves the chosen file as it was.
    RightClickRow(Control<QListWidget>(SetupForm, "FileListBox"), 1);
    EXPECT_EQ(SetupForm->SelectedFile, other);
    EXPECT_EQ(Platform::FromQt(Control<QLabel>(SetupForm, "SourceFileLab")->text()), other);

    Click(Control<QPushButton>(SetupForm, "ReloadBtn"));
    EXPECT_FALSE(SetupForm->isVisible());
    EXPECT_EQ(VocSettings.VocFileName(), other);
    ASSERT_EQ(WordCount, 1);
    EXPECT_EQ(Vocabulary[0].Word, "Dach");
    // The next free id follows the highest one loaded: "Dach" has 7, so 8 comes next. A leftover
    // value from words.voc would have been lower and could in time repeat an id.
    EXPECT_EQ(NextId, 8);

    // The next showing starts again from the file in use.
    Open();
    EXPECT_EQ(SetupForm->SelectedFile, other);
}

TEST_F(VocabularySetup, OnStartShowChoosesThePageOfTheVocabularyWindow) {
    Start(ThreeLanguages, "English", "German");
    Open();
    // The buttons are looked up inside their group box. findChild gives null when there is no such
    // child, so both pointers are asserted before use.
    auto* teacher =
        Control<QGroupBox>(SetupForm, "OnLauchShow")->findChild<QAbstractButton*>("Teacher");
    auto* vocabulary =
        Control<QGroupBox>(SetupForm, "OnLauchShow")->findChild<QAbstractButton*>("MyVocabulary");
    ASSERT_TRUE(teacher && vocabulary);
    EXPECT_TRUE(teacher->isChecked());
    Click(vocabulary);
    // The click alone changes the setting, before OK is pressed. Page 1 is the vocabulary, page 0
    // the teacher.
    EXPECT_EQ(VocSettings.StartPage(), 1);
    Click(Control<QPushButton>(SetupForm, "OKBtn"));
    EXPECT_FALSE(SetupForm->isVisible());

    SetupForm->SetOnLauchShow(0);
    EXPECT_TRUE(teacher->isChecked());
    // A page number that has no button leaves both unchecked instead of falling back to one of
    // them.
    SetupForm->SetOnLauchShow(7);
    EXPECT_FALSE(teacher->isChecked() || vocabulary->isChecked());
    EXPECT_EQ(VocSettings.StartPage(), 1) << "setting the choice is no click";

    EndProgram();
    // Byte 288 of voc.ini holds the start page. It must be the clicked 1, not the 0 or 7 that were
    // only set on the buttons afterwards.
    EXPECT_EQ(static_cast<unsigned char>(WorkFile("voc.ini")[288]), 1);
}

}  // namespace
