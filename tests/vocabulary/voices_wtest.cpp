// Words spoken as a learner meets it, through a double of the speech service that records what
// it is asked to say, in which locale and voice, and in what order: Ctrl+Space on the word
// lists and the Teacher page, "Speak the asked word", the "Voices" window from the setup
// dialog's menu and voices.ini, and a machine without a speech service.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include "support/FakeSpeech.h"
#include "teacher/LearningOptions.h"
#include "teacher/SideFiles.h"
#include "teacher/Voices.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/VoicesU.h"
#include "vocabulary/vocabulary_fixture.h"

namespace {

using namespace VocabularyTest;
using Said = FakeSpeech::Said;

const std::vector<Word> Words = {
    {"house", "haus", 1, English, 0, {{2, ""}}},
    {"Haus", "", 2, German, 0, {{1, ""}}},
    {"dog", "", 3, English, 0, {{4, ""}}},
    {"Hund", "", 4, German, 0, {{3, ""}}},
    {"casa", "", 5, Spanish, 0, {}},
};

class Speaking : public VocabularyFixture {
  protected:
    Speaking() { SideFiles::ForgetTold(); }
    ~Speaking() override { SideFiles::ForgetTold(); }

    static void CtrlSpace(QWidget* where) { PressKey(where, Qt::Key_Space, Qt::ControlModifier); }

    // The setup dialog from "Setup", then "Voices..." from its menu; `inVoices` acts there.
    void InVoicesWindow(const std::function<void()>& inVoices) {
        Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);
        user.ExpectModal("SetupForm", [this, inVoices](QObject*) {
            user.ExpectModal("VoicesForm", [inVoices](QObject*) { inVoices(); });
            Control<QAction>(SetupForm, "VoicesItem")->trigger();
            Control<QPushButton>(SetupForm, "OKBtn")->click();
        });
        Control<QPushButton>(VocabularyForm, "SetupBtn")->click();
        EXPECT_TRUE(user.Done());
    }

    static std::vector<std::string> Items(const QComboBox* box) {
        std::vector<std::string> items;
        for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
        return items;
    }

    FakeSpeech speech;
};

TEST_F(Speaking, CtrlSpaceSpeaksTheWordAtHandInItsLanguageAndTheOptionEachNewQuestion) {
    WriteFiles(Words, "German", "English", 1);
    StartProgram();
    ShowVocabulary();
    EXPECT_TRUE(speech.Spoken.empty()) << "nothing is spoken unasked";
    // Nothing selected: nothing to speak.
    CtrlSpace(Control<TWordListBox>(VocabularyForm, "List1"));
    EXPECT_TRUE(speech.Spoken.empty());

    ClickLine(Control<TWordListBox>(VocabularyForm, "List1"), "Haus");
    CtrlSpace(Control<TWordListBox>(VocabularyForm, "List1"));
    // The equivalent's line carries its pronunciation; the word alone is spoken, in English.
    ClickLine(Control<TWordListBox>(VocabularyForm, "List2"), "house [ haus ]");
    CtrlSpace(Control<TWordListBox>(VocabularyForm, "List2"));
    // From a text field too: the key is the window's; the first list's word is spoken.
    CtrlSpace(Control<QLineEdit>(VocabularyForm, "FindWord"));
    EXPECT_EQ(speech.Spoken,
              (std::vector<Said>{
                  {"Haus", "de_DE", "", 0}, {"house", "en_US", "", 0}, {"Haus", "de_DE", "", 0}}));
    EXPECT_EQ(Lines(Control<TWordListBox>(VocabularyForm, "List2")),
              (std::vector<std::string>{"house [ haus ]"}))
        << "speaking changes no list";

    // The Teacher page: the asked word, from the answer field.
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(0);
    speech.Spoken.clear();
    CtrlSpace(Control<QLineEdit>(VocabularyForm, "InputQuery"));
    ASSERT_EQ(speech.Spoken.size(), 1u);
    EXPECT_EQ(speech.Spoken[0].Text, AskedWord());
    EXPECT_EQ(speech.Spoken[0].Locale, AskedWord() == "Haus" || AskedWord() == "Hund" ? "de_DE"
                                       : AskedWord() == "casa"                        ? "es_ES"
                                                                                      : "en_US");

    // "Speak the asked word": each new question is spoken as it is shown, once.
    Control<QAction>(VocabularyForm, "SpeakAskedWordItem")->trigger();
    EXPECT_TRUE(LearningOptions::Options.SpeakAskedWord);
    EXPECT_NE(WorkFile("learning.ini").find("SpeakAskedWord=1\n"), std::string::npos);
    speech.Spoken.clear();
    const std::string asked = AskedWord();
    if (asked != "casa")
        user.ExpectModal("EqulsListForm",
                         [](QObject*) { Control<QPushButton>(EqulsListForm, "OKBtn")->click(); });
    else
        user.ExpectInformation("No equivalent assigned to this word: zzz");
    TypeAnswer("zzz");
    PressEnterInAnswer();
    EXPECT_TRUE(user.Done());
    EXPECT_TRUE(speech.Spoken.empty()) << "spoken once the word is drawn";
    Pump();
    ASSERT_EQ(speech.Spoken.size(), 1u);
    EXPECT_EQ(speech.Spoken[0].Text, AskedWord());
    EXPECT_NE(AskedWord(), asked);
}

TEST_F(Speaking, TheVoicesWindowChoosesLocaleVoiceAndRateTriesThemAndKeepsThemOnOK) {
    WriteFiles(Words, "German", "English", 1);
    StartProgram();
    ShowVocabulary();
    InVoicesWindow([this] {
        TVoicesForm* v = VoicesForm;
        // The languages of the set, each with the locale its name says.
        EXPECT_EQ(Lines(Control<QListWidget>(v, "LanguageList")),
                  (std::vector<std::string>{"English", "German", "Spanish", "UNI"}));
        EXPECT_EQ(Control<QComboBox>(v, "LocaleBox")->currentData().toString(),
                  QStringLiteral("en_US"));
        // The service's locales, by name, after "(not spoken)".
        EXPECT_EQ(Items(Control<QComboBox>(v, "LocaleBox")),
                  (std::vector<std::string>{"(not spoken)", "English (United Kingdom) \u2013 en_GB",
                                            "English (United States) \u2013 en_US",
                                            "German (Germany) \u2013 de_DE",
                                            "Spanish (Spain) \u2013 es_ES"}));
        Control<QListWidget>(v, "LanguageList")->setCurrentRow(1);
        EXPECT_EQ(Control<QComboBox>(v, "LocaleBox")->currentData().toString(),
                  QStringLiteral("de_DE"));
        EXPECT_EQ(Items(Control<QComboBox>(v, "VoiceBox")),
                  (std::vector<std::string>{"(the usual voice)", "German", "German+Anna"}));
        Control<QComboBox>(v, "VoiceBox")->setCurrentIndex(2);
        Control<QSlider>(v, "RateSlider")->setValue(4);
        EXPECT_EQ(Control<QLabel>(v, "RateValueLab")->text(), QStringLiteral("4"));
        Control<QPushButton>(v, "TryBtn")->click();
        // "UNI" names no language: not spoken, and nothing to try.
        Control<QListWidget>(v, "LanguageList")->setCurrentRow(3);
        EXPECT_EQ(Control<QComboBox>(v, "LocaleBox")->currentIndex(), 0);
        EXPECT_FALSE(Control<QPushButton>(v, "TryBtn")->isEnabled());
        EXPECT_FALSE(Control<QComboBox>(v, "VoiceBox")->isEnabled());
        // English as the British speak it; its voices follow the locale.
        Control<QListWidget>(v, "LanguageList")->setCurrentRow(0);
        Control<QComboBox>(v, "LocaleBox")
            ->setCurrentIndex(
                Control<QComboBox>(v, "LocaleBox")->findData(QStringLiteral("en_GB")));
        EXPECT_EQ(Items(Control<QComboBox>(v, "VoiceBox")),
                  (std::vector<std::string>{"(the usual voice)", "English"}));
        Control<QPushButton>(v, "TryBtn")->click();
        Control<QPushButton>(v, "OKBtn")->click();
    });
    // "Try" speaks a word of the language from the table.
    EXPECT_EQ(speech.Spoken, (std::vector<Said>{{"Haus", "de_DE", "German+Anna", 0.4},
                                                {"house", "en_GB", "", 0}}));
    const std::string kept =
        "[Voices]\n"
        "Language=69 English\nLocale=en_GB\nVoice=\nRate=0\n"
        "Language=71 German\nLocale=de_DE\nVoice=German+Anna\nRate=4\n"
        "Language=83 Spanish\nLocale=es_ES\nVoice=\nRate=0\n"
        "Language=255 UNI\nLocale=\nVoice=\nRate=0\n";
    EXPECT_EQ(WorkFile("voices.ini"), kept);

    // Cancel keeps nothing of what was changed.
    InVoicesWindow([] {
        Control<QListWidget>(VoicesForm, "LanguageList")->setCurrentRow(1);
        EXPECT_EQ(Control<QSlider>(VoicesForm, "RateSlider")->value(), 4);
        EXPECT_EQ(Control<QComboBox>(VoicesForm, "VoiceBox")->currentText(),
                  QStringLiteral("German+Anna"));
        Control<QSlider>(VoicesForm, "RateSlider")->setValue(-10);
        Control<QPushButton>(VoicesForm, "CancelBtn")->click();
    });
    EXPECT_EQ(WorkFile("voices.ini"), kept);

    // The next start reads the choices: Haus in the chosen voice.
    PressKey(Control<TWordListBox>(VocabularyForm, "List1"), Qt::Key_Escape);
    EndProgram();
    speech.Spoken.clear();
    StartProgram();
    ShowVocabulary();
    ClickLine(Control<TWordListBox>(VocabularyForm, "List1"), "Haus");
    CtrlSpace(Control<TWordListBox>(VocabularyForm, "List1"));
    EXPECT_EQ(speech.Spoken, (std::vector<Said>{{"Haus", "de_DE", "German+Anna", 0.4}}));
}

TEST_F(Speaking, WithoutASpeechServiceTheKeysDoNothingButSayItOncePerRun) {
    speech.Problem = Platform::TSpeechProblem{"Qt's speech plugin", "qt6-speech-speechd-plugin"};
    WriteFiles(Words, "German", "English", 0);
    PutWorkFile("learning.ini", "[Learning]\nSpeakAskedWord=1\n");
    const std::string box =
        "Tolvane cannot speak the words: Qt's speech plugin is missing. The Debian package "
        "\"qt6-speech-speechd-plugin\" brings it.";
    // The Teacher page first: its question would be spoken as the window shows.
    StartProgram();
    user.ExpectInformation(box);
    ShowVocabulary();
    EXPECT_TRUE(user.Done());
    CtrlSpace(Control<QLineEdit>(VocabularyForm, "InputQuery"));
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(1);
    ClickLine(Control<TWordListBox>(VocabularyForm, "List1"), "Haus");
    CtrlSpace(Control<TWordListBox>(VocabularyForm, "List1"));
    CtrlSpace(Control<TWordListBox>(VocabularyForm, "List1"));
    EXPECT_TRUE(speech.Spoken.empty());
    // The window still lets the learner choose, from every locale Qt knows.
    InVoicesWindow([] {
        EXPECT_GT(Control<QComboBox>(VoicesForm, "LocaleBox")->count(), 100);
        EXPECT_EQ(Control<QComboBox>(VoicesForm, "LocaleBox")->currentData().toString(),
                  QStringLiteral("en_US"));
        EXPECT_EQ(Items(Control<QComboBox>(VoicesForm, "VoiceBox")),
                  (std::vector<std::string>{"(the usual voice)"}));
        Control<QPushButton>(VoicesForm, "TryBtn")->click();
        Control<QPushButton>(VoicesForm, "CancelBtn")->click();
    });
    EXPECT_FALSE(TempDir::Exists(WorkPath("voices.ini")));

    // Said again in the next run, once.
    PressKey(Control<TWordListBox>(VocabularyForm, "List1"), Qt::Key_Escape);
    EndProgram();
    StartProgram();
    user.ExpectInformation(box);
    ShowVocabulary();
    CtrlSpace(Control<QLineEdit>(VocabularyForm, "InputQuery"));
    EXPECT_TRUE(user.Done());
}

}  // namespace
