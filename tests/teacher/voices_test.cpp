// How the words of each language are spoken: the locale a language's name says, "voices.ini"
// (what the reader takes and refuses, the bytes written, a bad or foreign file), and a word
// spoken, or the box once per run when it cannot be.
#include "teacher/Voices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/VocEngine.h"
#include "support/FakeSpeech.h"
#include "support/ScriptedUser.h"
#include "support/TempDir.h"
#include "teacher/SideFiles.h"

namespace {

using Voices::TKept;
using Voices::TVoice;

TEST(VoicesGuess, ALanguagesNameInEnglishOrInItselfSaysItsLocale) {
    const struct {
        const char* name;
        const char* locale;
    } cases[] = {
        {"German", "de_DE"},
        {"Deutsch", "de_DE"},
        {"  german ", "de_DE"},
        {"ČEŠTINA", "cs_CZ"},
        {"Čeština", "cs_CZ"},
        {"Cestina", "cs_CZ"},  // typed without its accents
        {"Czech", "cs_CZ"},
        {"日本語", "ja_JP"},
        {"Japanese", "ja_JP"},
        {"English", "en_US"},
        {"British English", "en_GB"},
        {"Español", "es_ES"},
        {"Francais", "fr_FR"},
        {"Русский", "ru_RU"},
        {"pt_BR", "pt_BR"},  // a locale code as it stands
        {"de", "de_DE"},
        {"Elvish", ""},
        {"UNI", ""},
        {"", ""},
        {"x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Voices::GuessLocale(QString::fromUtf8(c.name)).toStdString(), c.locale) << c.name;
}

TEST(VoicesText, TakesWhatAVersionWritesAndRefusesTheRest) {
    const std::vector<TKept> two = {
        {'G',
         QStringLiteral("German"),
         {QStringLiteral("de_AT"), QStringLiteral("German+Anna"), -3}},
        // A name with a "%", a line break and letters beyond ASCII; no locale: not spoken.
        {'E', QString::fromUtf8("Ang 100%\nčeský"), {{}, {}, 10}},
    };
    const std::string bytes = Voices::Bytes(two);
    EXPECT_EQ(bytes,
              "[Voices]\n"
              "Language=71 German\nLocale=de_AT\nVoice=German+Anna\nRate=-3\n"
              "Language=69 Ang 100%25%0A\xC4\x8D"
              "esk\xC3\xBD\nLocale=\nVoice=\nRate=10\n");
    const std::vector<TKept> german = {two[0]};
    const struct {
        const char* label;
        std::string bytes;
        std::optional<std::vector<TKept>> read;
    } cases[] = {
        {"as written", bytes, two},
        {"empty", "", std::vector<TKept>{}},
        {"crlf, a byte-order mark and a later version's setting",
         "\xEF\xBB\xBF[Voices]\r\nLanguage=71 German\r\nPitch=3\r\nLocale=de_AT\r\n"
         "Voice=German+Anna\r\nRate=-3\r\n",
         german},
        {"no section", "Language=71 German\n", std::nullopt},
        {"a setting before any language", "[Voices]\nLocale=de_DE\n", std::nullopt},
        {"id 0", "[Voices]\nLanguage=0 German\n", std::nullopt},
        {"id 256", "[Voices]\nLanguage=256 German\n", std::nullopt},
        {"no name", "[Voices]\nLanguage=71\n", std::nullopt},
        {"rate too fast", "[Voices]\nLanguage=71 German\nRate=11\n", std::nullopt},
        {"rate no number", "[Voices]\nLanguage=71 German\nRate=fast\n", std::nullopt},
        {"a locale that is no code", "[Voices]\nLanguage=71 German\nLocale=de DE;x\n",
         std::nullopt},
        {"a name in no UTF-8", "[Voices]\nLanguage=71 Germ\xE1n\n", std::nullopt},
        {"no equals sign", "[Voices]\nLanguage=71 German\nLocale\n", std::nullopt},
        {"foreign bytes", "\x89PNG\r\n\x1a\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Voices::Parse(c.bytes), c.read);
    }
}

class VoicesFile : public ::testing::Test {
  protected:
    VoicesFile() {
        SideFiles::ForgetTold();
        Voices::ForgetTold();
        VocEngine::ClearLangSet();
        VocEngine::LangSet.SetId(1, 'G');
        VocEngine::LangSet.SetName(1, "German");
        VocEngine::LangSet.SetId(2, 'K');
        VocEngine::LangSet.SetName(2, "Klingonish");
    }
    ~VoicesFile() override {
        SideFiles::ForgetTold();
        Voices::ForgetTold();
        VocEngine::ClearLangSet();
    }
    TempDir dir;
    ScriptedUser user;
    FakeSpeech speech;
};

TEST_F(VoicesFile, AWordIsSpokenInTheKeptChoiceOrTheGuessAndAMissingPieceIsSaidOnce) {
    Voices::SpeakWord("Haus", 'G');
    ASSERT_EQ(speech.Spoken.size(), 1u);
    EXPECT_EQ(speech.Spoken[0], (FakeSpeech::Said{"Haus", "de_DE", "", 0.0}));

    // The learner's choice for German is kept; a language of that id under another name is not
    // German.
    Voices::KeepVoice('G', QStringLiteral("German"),
                      {QStringLiteral("de_DE"), QStringLiteral("German+Anna"), 5});
    Voices::SpeakWord(
        "Stra\xDF"
        "e",
        'G');  // a code-page word: "Straße"
    EXPECT_EQ(speech.Spoken.back(), (FakeSpeech::Said{"Stra\xC3\x9F"
                                                      "e",
                                                      "de_DE", "German+Anna", 0.5}));
    EXPECT_EQ(Voices::VoiceOf('G', QStringLiteral("Deutsch")),
              (TVoice{QStringLiteral("de_DE"), {}, 0}));

    // No locale for a name: said once, whatever is asked after.
    const std::string unknown =
        "Tolvane does not know in which language to speak \"Klingonish\": choose it in the "
        "\"Voices\" window (the context menu of \"Vocabulary Setup\").";
    user.ExpectInformation(unknown);
    Voices::SpeakWord("nuqneH", 'K');
    Voices::SpeakWord("Qapla'", 'K');
    EXPECT_TRUE(user.Done());

    // A service that cannot speak: its box once, nothing spoken.
    speech.Problem =
        Platform::TSpeechProblem{"the speech service (speech-dispatcher)", "speech-dispatcher"};
    user.ExpectInformation(
        "Tolvane cannot speak the words: the speech service (speech-dispatcher) is missing. The "
        "Debian package \"speech-dispatcher\" brings it.");
    const std::size_t before = speech.Spoken.size();
    Voices::SpeakWord("Haus", 'G');
    Voices::SpeakWord("Haus", 'G');
    EXPECT_EQ(speech.Spoken.size(), before);
    EXPECT_TRUE(user.Done());
    // A word of a language the set lacks, and an empty word, which says nothing at all.
    user.ExpectInformation(
        "Tolvane does not know in which language to speak \"UNI\": choose it in the \"Voices\" "
        "window (the context menu of \"Vocabulary Setup\").");
    Voices::SpeakWord("x", 255);
    Voices::SpeakWord("", 'G');
}

TEST_F(VoicesFile, TheChoicesAreSavedAndReadAgainAndAMissingFileIsNeverWritten) {
    Voices::LoadVoices();
    Voices::SpeakWord("Haus", 'G');
    EXPECT_FALSE(TempDir::Exists(dir.PathOf("voices.ini")));
    Voices::KeepVoice('G', QStringLiteral("German"), {QStringLiteral("de_AT"), {}, -2});
    ASSERT_TRUE(Voices::SaveVoices());
    const std::string saved = TempDir::Read(dir.PathOf("voices.ini"));
    EXPECT_EQ(saved, "[Voices]\nLanguage=71 German\nLocale=de_AT\nVoice=\nRate=-2\n");
    Voices::ForgetTold();
    EXPECT_EQ(Voices::VoiceOf('G', QStringLiteral("German")).Locale, QStringLiteral("de_DE"));
    Voices::LoadVoices();
    EXPECT_EQ(Voices::VoiceOf('G', QStringLiteral("German")),
              (TVoice{QStringLiteral("de_AT"), {}, -2}));

    // Another writer (a second copy, a sync tool) adds Spanish meanwhile: the next save keeps it.
    TempDir::Write(dir.PathOf("voices.ini"),
                   saved + "Language=83 Spanish\nLocale=es_MX\nVoice=\nRate=1\n");
    Voices::ReloadIfChanged();
    Voices::KeepVoice('G', QStringLiteral("German"), {QStringLiteral("de_CH"), {}, 0});
    ASSERT_TRUE(Voices::SaveVoices());
    EXPECT_EQ(TempDir::Read(dir.PathOf("voices.ini")),
              "[Voices]\nLanguage=71 German\nLocale=de_CH\nVoice=\nRate=0\n"
              "Language=83 Spanish\nLocale=es_MX\nVoice=\nRate=1\n");
    EXPECT_TRUE(user.Log().empty());
}

TEST_F(VoicesFile, ABadHugeOrLinkedFileIsKeptAsideAndNeverWrittenThrough) {
    const std::string bad = "[Voices]\nLanguage=71 German\nRate=99\n";
    TempDir::Write(dir.PathOf("voices.ini"), bad);
    user.ExpectKeptAside("voices.ini");
    Voices::LoadVoices();
    EXPECT_EQ(Voices::VoiceOf('G', QStringLiteral("German")).Locale, QStringLiteral("de_DE"));
    EXPECT_EQ(TempDir::KeptAside(dir.PathOf("voices.ini")), bad);
    ASSERT_TRUE(user.Done());
    ASSERT_TRUE(Voices::SaveVoices());
    EXPECT_EQ(TempDir::Read(dir.PathOf("voices.ini")), "[Voices]\n");

    std::remove(dir.PathOf("voices.ini").c_str());
    TempDir::Write(dir.PathOf("voices.ini"), "[Voices]\n" + std::string(70 * 1024, '\n'));
    SideFiles::ForgetTold();
    user.ExpectInformationStarting("\"voices.ini\" could not be read");
    Voices::LoadVoices();
    ASSERT_TRUE(user.Done());

    // A link where the file was, to a file of the learner's: moved aside, neither read nor
    // written through; a link made later is moved aside by the save.
    TempDir::Write(dir.PathOf("words.voc"), "Vocabulary v0.1");
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "at the start" : "before the save");
        std::remove(dir.PathOf("voices.ini").c_str());
        ASSERT_EQ(::symlink("words.voc", dir.PathOf("voices.ini").c_str()), 0);
        user.ExpectInformationStarting("\"voices.ini\" was a link, which Tolvane does not follow");
        if (atStart) Voices::LoadVoices();
        ASSERT_TRUE(Voices::SaveVoices());
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(TempDir::Read(dir.PathOf("words.voc")), "Vocabulary v0.1");
        EXPECT_EQ(TempDir::Read(dir.PathOf("voices.ini")), "[Voices]\n");
    }
}

}  // namespace
