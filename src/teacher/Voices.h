#pragma once
// How the words of each language are spoken: a speech locale guessed from the language's name
// ("German", "Deutsch", "Čeština", "日本語"), or the locale, voice and rate the learner chose in
// the "Voices" window, kept in "voices.ini" beside langset.cfg. Words are spoken through the
// desktop's speech service (Platform::speech()); when it cannot speak, the learner is told once
// per run what is missing and which Debian package brings it, and nothing else happens.
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Voices {

// How one language is spoken.
struct TVoice {
    QString Locale;  // "de_DE"; empty: the language is not spoken
    QString Voice;   // a voice of the service for the locale; empty: the locale's default
    int Rate = 0;    // -10 (slowest) to 10 (fastest); 0 the service's usual speed
    bool operator==(const TVoice&) const = default;
};
constexpr int SlowestRate = -10;
constexpr int FastestRate = 10;

// A choice kept for the language with this id and name (a language deleted and added again
// under another name is guessed afresh).
struct TKept {
    std::uint8_t Id = 0;
    QString Name;
    TVoice Voice;
    bool operator==(const TKept&) const = default;
};

extern const char* const FileName;  // "voices.ini", in the folder of langset.cfg

// The locale that a language's name says, in English or in the language itself, in any case
// and with or without its accents; a locale code ("de", "pt_BR") is taken as it stands.
// Empty when the name says none.
QString GuessLocale(const QString& languageName);

// The choice for the language of the set with this name and id: the kept one, else the guess.
TVoice VoiceOf(std::uint8_t id, const QString& name);
// Keeps the learner's choice for that language (in memory; SaveVoices writes it).
void KeepVoice(std::uint8_t id, const QString& name, const TVoice& voice);

// The file's text: a "[Voices]" line, then per language a "Language=<id> <name>" line and its
// "Locale=", "Voice=" and "Rate=" lines; names are UTF-8 with "%" and control characters as
// "%XX". A line of a name the reader does not know is passed over; anything else that is not
// such a line makes the file unusable (nothing).
std::optional<std::vector<TKept>> Parse(std::string_view bytes);
std::string Bytes(const std::vector<TKept>& kept);

// A missing file keeps nothing and writes nothing; an unusable one is kept aside, said once,
// and every language is guessed.
void LoadVoices();
// False, said to the learner once per run, when the file could not be written.
bool SaveVoices();
// Reads the file again when another writer (a second copy, a sync tool) changed it since this
// program last read or wrote it, so that the next choices are kept beside what it wrote.
void ReloadIfChanged();

// Speaks a word of the open vocabulary (its bytes, in the vocabulary's encoding) as the
// language with id `langId` is spoken: the first language of the set with that id. When it
// cannot be spoken (no locale for the language, no speech service, no voice), the learner is
// told once per run why, and nothing is spoken.
void SpeakWord(std::string_view word, std::uint8_t langId);
// The same for a text in a chosen voice: the "Try" button of the "Voices" window.
void SpeakText(const QString& text, const TVoice& voice, const QString& languageName);

// What was told and kept, forgotten, for tests that run the program again in one process.
void ForgetTold();

}  // namespace Voices
