// The "Welcome" window of a first run, as a new learner meets it after the first start's
// boxes: a named vocabulary, two languages by name, and words from examples, typing or an
// import; "Not now" and Esc leave everything as it was.
#include <unistd.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "engine/VocEngine.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/WelcomeU.h"
#include "vocabulary/vocabulary_fixture.h"

namespace {

using namespace VocabularyTest;
using VocEngine::LangIdOf;
using VocEngine::VocSettings;

// Each test queues its answers first, then calls OfferOnStart, which opens the window and runs the
// queued handler before it returns. The checks after that call therefore see the finished result,
// and user.Done() tells whether everything expected was met.
class Welcome : public VocabularyFixture {
  protected:
    // A failed ASSERT_GE returns from Choose alone: the box keeps its old choice and the calling
    // handler goes on. Being static, it can be called from lambdas that capture nothing.
    static void Choose(QComboBox* box, const char* name) {
        const int index = box->findText(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        box->setCurrentIndex(index);
    }
    // The window as the learner fills it, then the button named `button` clicked.
    void Answer(const char* name, const char* learn, const char* know, const char* button,
                std::function<void()> before = {}) {
        // The handler runs after Answer has returned, so it captures by copy. Of the texts only
        // the pointers are copied, so callers must pass strings that live on, such as literals.
        user.ExpectModal("WelcomeForm", [=](QObject*) {
            Control<QLineEdit>(WelcomeForm, "VocNameEdit")->setText(QString::fromLatin1(name));
            Choose(Control<QComboBox>(WelcomeForm, "LearnBox"), learn);
            Choose(Control<QComboBox>(WelcomeForm, "KnowBox"), know);
            // Runs once both languages are chosen and before the click, so its checks see the
            // window as those choices left it. An empty function counts as false and is skipped.
            if (before) before();
            QTest::mouseClick(Control<QPushButton>(WelcomeForm, button), Qt::LeftButton);
        });
    }
};

TEST_F(Welcome, AFirstStartEndsWithExamplesShownInTheListsAndTheQuiz) {
    ExpectFirstStartMessages();
    StartProgram();
    // The offer depends on this. The same call must give false at the end of the test, when the
    // examples have been stored.
    ASSERT_TRUE(TWelcomeForm::NoVocabularyHasWords());
    const auto rows =
        TWelcomeForm::ExampleRows(QStringLiteral("Spanish"), QStringLiteral("English"));
    // The rows are dereferenced from here on, so a missing list has to end the test.
    ASSERT_TRUE(rows);
    ASSERT_GE(rows->size(), 300u) << "a few hundred common words";
    EXPECT_EQ(rows->front(), (std::vector<QString>{"casa", "house"})) << "the learned word first";
    Answer("Spanish words", "Spanish", "English", "ExamplesBtn", [] {
        EXPECT_TRUE(Control<QPushButton>(WelcomeForm, "ExamplesBtn")->isEnabled());
        EXPECT_TRUE(Control<QLabel>(WelcomeForm, "ExamplesLab")
                        ->text()
                        .contains(QStringLiteral("FreeDict")));
    });
    WelcomeForm->OfferOnStart();
    EXPECT_TRUE(user.Done());
    EXPECT_FALSE(WelcomeForm->isVisible());

    // The vocabulary is there, with its languages by the language set's rules, and shown.
    EXPECT_EQ(VocSettings.VocFileName(), "Spanish words.voc");
    // The bound is 4500 bytes, far above the 15 of the bare header "Vocabulary v0.1", so the words
    // themselves must have reached the disk.
    EXPECT_GT(WorkFile("Spanish words.voc").size(), 15u * 300);
    EXPECT_EQ(LangIdOf("Spanish"), 'S');
    EXPECT_EQ(LangIdOf("English"), 'E');
    ASSERT_TRUE(VocabularyForm->isVisible());
    EXPECT_EQ(Control<QComboBox>(VocabularyForm, "Lang1")->currentText(), "Spanish");
    EXPECT_EQ(Control<QComboBox>(VocabularyForm, "Lang2")->currentText(), "English");
    EXPECT_EQ(static_cast<std::size_t>(Control<TWordListBox>(VocabularyForm, "List1")->Count()),
              rows->size());
    EXPECT_NE(Control<QLabel>(VocabularyForm, "AskedWord")->text(), "X")
        << "the quiz asks a word at once";
    // "casa" and "house" are the first example row, so this click follows one pair from the
    // examples to both lists.
    ClickLine(Control<TWordListBox>(VocabularyForm, "List1"), "casa");
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List2")),
              std::vector<std::string>{"house [  ]"});

    // Never again once a vocabulary has words.
    EXPECT_FALSE(TWelcomeForm::NoVocabularyHasWords());
    // No handler is queued for this call, because no window may open.
    WelcomeForm->OfferOnStart();
    EXPECT_TRUE(user.Done());
}

TEST_F(Welcome, NotNowAndEscLeaveEverythingAsItWas) {
    WriteQuietStartFiles();
    StartProgram();
    // Read after the start, so that whatever the start itself writes is not taken for a change
    // made by the window.
    const std::string ini = WorkFile("voc.ini"), langs = WorkFile("langset.cfg");
    // Two handlers are queued for two offers: the first is answered with the button, the second
    // with Esc. The second offer also shows that "Not now" does not stop the window from coming
    // again.
    user.ExpectModal("WelcomeForm", [](QObject*) {
        QTest::mouseClick(Control<QPushButton>(WelcomeForm, "NotNowBtn"), Qt::LeftButton);
    });
    user.ExpectModal("WelcomeForm", [](QObject*) {
        // The key goes to the name field, so Esc must work from there too.
        QTest::keyClick(Control<QLineEdit>(WelcomeForm, "VocNameEdit"), Qt::Key_Escape);
    });
    WelcomeForm->OfferOnStart();
    WelcomeForm->OfferOnStart();
    EXPECT_TRUE(user.Done());
    EXPECT_FALSE(WelcomeForm->isVisible());
    EXPECT_FALSE(VocabularyForm->isVisible());
    EXPECT_EQ(WorkFile("voc.ini"), ini);
    EXPECT_EQ(WorkFile("langset.cfg"), langs);
    EXPECT_EQ(VocSettings.VocFileName(), "words.voc");
    EXPECT_FALSE(TempDir::Exists(WorkPath("My words.voc")));
}

// German has no examples: the learner types words, into boxes already set; German gets another
// id than the G of Greek, which the set holds already.
TEST_F(Welcome, TypingWordsOpensTheWordEntryWithItsLanguagesSet) {
    WriteQuietStartFiles();
    VocEngine::TLangSet set;
    set.SetMagic();
    set.SetId(1, 'G');
    set.SetName(1, "Greek");
    // Must come after WriteQuietStartFiles and before StartProgram, so that the program starts
    // with this language set, in which 'G' is taken.
    PutWorkFile("langset.cfg", std::string(set.Bytes.begin(), set.Bytes.end()));
    StartProgram();
    Answer("My words", "German", "English", "TypeWordsBtn", [] {
        EXPECT_FALSE(Control<QPushButton>(WelcomeForm, "ExamplesBtn")->isEnabled());
        EXPECT_EQ(Control<QLabel>(WelcomeForm, "ExamplesLab")->text(),
                  "Tolvane has no example words in German and English: import a list of yours, "
                  "or type your words.");
    });
    WelcomeForm->OfferOnStart();
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(LangIdOf("Greek"), 'G');
    // The 'G' of "German" belongs to Greek, so its next letter, 'e', is used. Ids differ by case:
    // 'e' is German while 'E' stays English.
    EXPECT_EQ(LangIdOf("German"), 'e');
    EXPECT_EQ(LangIdOf("English"), 'E');
    // The header alone: the file is made at once, before any word is typed.
    EXPECT_EQ(WorkFile("My words.voc"), "Vocabulary v0.1");
    ASSERT_TRUE(AddNew_Form->isVisible());
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox1")->currentText(), "German");
    EXPECT_EQ(Control<QComboBox>(AddNew_Form, "LangBox2")->currentText(), "English");
    AddNew_Form->hide();
}

TEST_F(Welcome, ImportingAListOpensTheImportWithTheNewVocabularyOpen) {
    WriteQuietStartFiles();
    StartProgram();
    Answer("Czech", "Czech", "English", "ImportBtn");
    // The file dialog is answered with no file. The new vocabulary must still be there and open
    // afterwards.
    user.ExpectOpenFile("Import words", std::nullopt);
    WelcomeForm->OfferOnStart();
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(VocSettings.VocFileName(), "Czech.voc");
    EXPECT_EQ(Control<QComboBox>(VocabularyForm, "Lang1")->currentText(), "Czech");
}

// What cannot make a vocabulary is said, and the window stays for another try; a file the
// learner has is never replaced.
TEST_F(Welcome, RefusesSameLanguagesBadNamesAndFilesThatAreThere) {
    WriteQuietStartFiles();
    PutWorkFile("mine.voc", "not a vocabulary, but the learner's");
    StartProgram();
    // "mine.voc" holds more than a header: a vocabulary with words, so no welcome at all.
    WelcomeForm->OfferOnStart();
    EXPECT_TRUE(user.Log().empty()) << "no welcome while a vocabulary file holds words";
    // Emptied, the file no longer counts as a vocabulary with words, so the next offer opens the
    // window.
    TempDir::Write(WorkPath("mine.voc"), "");
    // One handler makes all the tries, since a refusal leaves the same window open.
    user.ExpectModal("WelcomeForm", [this](QObject*) {
        const auto tryWith = [](const char* name, const char* learn, const char* know) {
            Control<QLineEdit>(WelcomeForm, "VocNameEdit")->setText(QString::fromLatin1(name));
            Choose(Control<QComboBox>(WelcomeForm, "LearnBox"), learn);
            Choose(Control<QComboBox>(WelcomeForm, "KnowBox"), know);
            QTest::mouseClick(Control<QPushButton>(WelcomeForm, "TypeWordsBtn"), Qt::LeftButton);
            EXPECT_TRUE(WelcomeForm->isVisible()) << name;
        };
        // Each message is queued before its try, because the click inside tryWith brings it up at
        // once.
        user.ExpectInformation("Choose two different languages.");
        tryWith("words", "English", "English");
        user.ExpectInformation(
            "Give the vocabulary a name, without \"/\" and not beginning with \".\".");
        tryWith("../words", "English", "German");
        user.ExpectInformation(
            "Give the vocabulary a name, without \"/\" and not beginning with \".\".");
        // A name of blanks alone counts as no name.
        tryWith("  ", "English", "German");
        user.ExpectInformation(
            "Give the vocabulary a name, without \"/\" and not beginning with \".\".");
        // A control character is refused with the same message, though the message does not
        // mention it.
        tryWith("tab\tname", "English", "German");
        // A link where the file would be is never followed, even to an empty file.
        ASSERT_EQ(::symlink("/dev/null", WorkPath("link.voc").c_str()), 0);
        user.ExpectInformation(
            "There is a file \"link.voc\" already; give the vocabulary another name.");
        tryWith("link", "English", "German");
        // The file gets its content while the window is open, so the refusal depends on a check
        // made at the click, not when the window opened.
        PutWorkFile("mine.voc", "Vocabulary v0.1 and more");
        user.ExpectInformation(
            "There is a file \"mine.voc\" already; give the vocabulary another name.");
        tryWith("mine", "English", "German");
        EXPECT_TRUE(user.Done());
        // No try succeeded, so the window has to be closed here for OfferOnStart to return.
        WelcomeForm->CloseWindow();
    });
    WelcomeForm->OfferOnStart();
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(WorkFile("mine.voc"), "Vocabulary v0.1 and more");
    EXPECT_EQ(VocSettings.VocFileName(), "words.voc");
}

// Needs no fixture: the language names and example rows are asked for without starting the
// program.
TEST(WelcomeLists, TheWorldsLanguagesThatALanguageSetCanHold) {
    const std::vector<QString> names = TWelcomeForm::LanguageNames();
    EXPECT_GT(names.size(), 200u);
    for (const char* name : {"Czech", "English", "German", "Spanish", "Japanese", "Swahili"})
        EXPECT_NE(std::find(names.begin(), names.end(), QString::fromLatin1(name)), names.end())
            << name;
    // Qt's QLocale counts "C" among its languages, but it is nothing a learner could choose.
    EXPECT_EQ(std::find(names.begin(), names.end(), QStringLiteral("C")), names.end());
    for (const QString& name : names) {
        EXPECT_LE(name.size(), 15) << name.toStdString();
        EXPECT_FALSE(Platform::RefusedCharacter(name, Platform::TextKind::Plain))
            << name.toStdString();
    }
    // No rows for a pair is an empty result, not an empty list; the window test above sees the
    // examples button disabled for the same pair.
    EXPECT_FALSE(TWelcomeForm::ExampleRows(QStringLiteral("German"), QStringLiteral("English")));
    const auto czech =
        TWelcomeForm::ExampleRows(QStringLiteral("English"), QStringLiteral("Czech"));
    ASSERT_TRUE(czech);
    // English is the learned language here, so it comes first, whereas in the Spanish rows it
    // comes second. "ů" is not in Latin-1, hence fromUtf8.
    EXPECT_EQ(czech->front(), (std::vector<QString>{"house", QString::fromUtf8("dům")}));
}

}  // namespace
