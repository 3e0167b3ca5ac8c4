// The dialogs reached from the vocabulary window, as a learner goes from one to the next.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/Controls.h"
#include "vocabulary/ModifyW.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/entry_fixture.h"

using namespace VocEngine;

namespace {

// One learner's session in a single test, where each step works on what the step before left
// behind. A word typed into the entry dialog is written to the vocabulary file and listed, the
// same word is then opened from the list and given another language, and last a language is added
// in the setup dialog. The checks follow the data outward, from the bytes of the file to the list
// of the main window and the language boxes of both windows, so the steps can't be reordered.
class FromTheVocabularyWindow : public DialogsFixture {
  protected:
    static void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
};

TEST_F(FromTheVocabularyWindow, EnterModifyAndSetUpAsALearnerDoes) {
    Start({{"English", 'E'}, {"German", 'G'}, {"Czech", 'C'}}, "English", "German");
    ShowVocabulary();
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);

    Click(Control<QPushButton>(VocabularyForm, "AddWordBtn"));
    ASSERT_TRUE(AddNew_Form->isVisible());
    QTest::keyClicks(Control<QLineEdit>(AddNew_Form, "WordStrInput"), "house");
    QTest::keyClicks(Control<Platform::TMemo>(AddNew_Form, "Exp1"),
                     "Haus [haus] /building/; Heim (haim)");
    Click(Control<QPushButton>(AddNew_Form, "AddBtn"));
    // The table starts empty, so the typed word takes id 1 and its equivalents 2 and 3, in the
    // order written. The note "building" sits on the link from house to Haus only; the link back
    // from Haus to house has an empty note.
    EXPECT_EQ(Words(), Header() + Record({"house", "", 1, 'E', 0, {{2, "building"}, {3, ""}}}) +
                           Record({"Haus", "haus", 2, 'G', 0, {{1, ""}}}) +
                           Record({"Heim", "haim", 3, 'G', 0, {{1, ""}}}));
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List1")),
              (std::vector<std::string>{"house"}));
    Click(Control<QPushButton>(AddNew_Form, "CancelBtn"));

    ClickLine(Control<TWordListBox>(VocabularyForm, "List1"), "house");
    Click(Control<QPushButton>(VocabularyForm, "ModifyWordBtn"));
    ASSERT_TRUE(ModifyForm->isVisible());
    EXPECT_EQ(Lines(Control<QListWidget>(ModifyForm, "IncludedEquls")),
              (std::vector<std::string>{"Haus [ haus ] /G", "Heim [ haim ] /G"}));
    Control<QComboBox>(ModifyForm, "MLangBox")->setCurrentText("Czech");
    Click(Control<QPushButton>(ModifyForm, "ModifyBtn"));
    EXPECT_TRUE(Lines(Control<TWordListBox>(VocabularyForm, "List1")).empty())
        << "house is Czech now";

    // The steps inside the dialog are handed over before the click that opens it, because they
    // have to run while it is open.
    user.ExpectModal("SetupForm", [this](QObject*) {
        user.ExpectInput("Add New Language...", "Enter Name of Lang.", "", std::string("Polish"))
            .ExpectInput("Add New Language...", "Enter ID of Lang. (one character)", "Polish",
                         std::string("P"));
        Click(Control<QPushButton>(SetupForm, "AddLangBtn"));
        Click(SetupForm->findChild<QRadioButton*>("MyVocabulary"));
        Click(Control<QPushButton>(SetupForm, "OKBtn"));
    });
    Click(Control<QPushButton>(VocabularyForm, "SetupBtn"));
    // Follows from the "MyVocabulary" button chosen in the dialog above.
    EXPECT_EQ(VocSettings.StartPage(), 1);
    // Both windows' language boxes hold the new language, and show no language until chosen.
    EXPECT_EQ(Control<QComboBox>(VocabularyForm, "Lang1")->count(), 4);
    EXPECT_EQ(Control<QComboBox>(VocabularyForm, "Lang1")->currentText(), "");
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox2")->count(), 4);
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox2")->currentText(), "");
}

}  // namespace
