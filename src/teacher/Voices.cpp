#include "teacher/Voices.h"

#include <QLocale>
#include <QRegularExpression>
#include <map>
#include <new>
#include <set>

#include "engine/VocEngine.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Speech.h"
#include "platform/TextEncoding.h"
#include "teacher/SideFiles.h"

namespace Voices {

const char* const FileName = "voices.ini";

namespace {

std::vector<TKept> kept;
std::set<std::string> told;
// The file as this program last read or wrote it.
std::optional<Platform::FileStamp> seen;

constexpr std::string_view Section = "[Voices]";
// Far beyond what twenty languages take; a larger file is not read.
constexpr std::int64_t LargestFile = 64 * 1024;

// A name in a line: UTF-8, with "%" and the control characters that would end or break the
// line as "%XX".
std::string Escaped(const QString& text) {
    std::string out;
    for (const char c : text.toUtf8().toStdString()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%') {
            static const char* const digits = "0123456789ABCDEF";
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<QString> Unescaped(std::string_view text) {
    const QByteArray bytes = QByteArray::fromPercentEncoding(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    QString decoded = QString::fromUtf8(bytes);
    // Bytes that are no UTF-8 are no file this program wrote.
    if (decoded.toUtf8() != bytes) return std::nullopt;
    return decoded;
}

bool LooksLikeLocale(const QString& text) {
    static const QRegularExpression code(
        QStringLiteral("^[A-Za-z]{2,3}([_-][A-Za-z0-9]{2,8}){0,3}$"));
    return code.match(text).hasMatch();
}

std::optional<int> Number(std::string_view text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    int value = 0;
    std::size_t at = text[0] == '-' ? 1 : 0;
    if (at == text.size()) return std::nullopt;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
        value = value * 10 + (text[at] - '0');
    }
    return text[0] == '-' ? -value : value;
}

// A name as the guess compares it: without its accents, case folded, blanks made one.
QString Folded(const QString& name) {
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    QString out;
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing) out += c;
    return out.toCaseFolded().simplified();
}

// Every language's name in English and in itself, with the locale each stands for: built at
// the first guess, once.
const std::map<QString, QLocale>& NamedLocales() {
    static const std::map<QString, QLocale> named = [] {
        std::map<QString, QLocale> names;
        const auto add = [&names](const QString& name, const QLocale& locale) {
            if (!name.isEmpty()) names.emplace(Folded(name), locale);  // the first stays
        };
        std::vector<QLocale> others;
        for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l) {
            const auto language = static_cast<QLocale::Language>(l);
            const QLocale usual(language);
            if (usual.language() != language) continue;  // no data for it
            add(QLocale::languageToString(language), usual);
            add(usual.nativeLanguageName(), usual);
            for (const QLocale& locale :
                 QLocale::matchingLocales(language, QLocale::AnyScript, QLocale::AnyTerritory))
                if (locale != usual) others.push_back(locale);
        }
        // "British English", "português europeu": a territory's own name of its language. A
        // name several territories share ("español" of Latin America) is the language's.
        std::map<QString, int> shared;
        for (const QLocale& locale : others) ++shared[Folded(locale.nativeLanguageName())];
        for (const QLocale& locale : others) {
            const QString name = locale.nativeLanguageName();
            add(name, shared[Folded(name)] > 1 ? QLocale(locale.language()) : locale);
        }
        return names;
    }();
    return named;
}

void TellOnce(const std::string& text) {
    if (!told.insert(text).second) return;
    Platform::ShowMessage(text);
}

// Speaks through the service, or tells why it cannot.
void Say(const QString& text, const TVoice& voice, const QString& languageName) {
    if (voice.Locale.isEmpty()) {
        TellOnce("Tolvane does not know in which language to speak \"" +
                 CodePage::FromUnicode(languageName) +
                 "\": choose it in the \"Voices\" window (the context menu of \"Vocabulary "
                 "Setup\").");
        return;
    }
    const QLocale locale(voice.Locale);
    if (const std::optional<Platform::TSpeechProblem> problem =
            Platform::speech().ProblemFor(locale)) {
        TellOnce("Tolvane cannot speak the words: " + problem->Missing +
                 " is missing. The Debian package \"" + problem->Package + "\" brings it.");
        return;
    }
    Platform::speech().Say(text, locale, voice.Voice, voice.Rate / double(FastestRate));
}

}  // namespace

QString GuessLocale(const QString& languageName) {
    const QString folded = Folded(languageName);
    if (folded.isEmpty()) return {};
    const std::map<QString, QLocale>& named = NamedLocales();
    if (const auto found = named.find(folded); found != named.end()) return found->second.name();
    const QString code = languageName.trimmed();
    if (LooksLikeLocale(code)) {
        const QLocale locale(code);
        if (locale.language() != QLocale::C) return locale.name();
    }
    return {};
}

TVoice VoiceOf(std::uint8_t id, const QString& name) {
    for (const TKept& choice : kept)
        if (choice.Id == id && choice.Name == name) return choice.Voice;
    return {GuessLocale(name), {}, 0};
}

void KeepVoice(std::uint8_t id, const QString& name, const TVoice& voice) {
    for (TKept& choice : kept)
        if (choice.Id == id && choice.Name == name) {
            choice.Voice = voice;
            return;
        }
    kept.push_back({id, name, voice});
}

std::optional<std::vector<TKept>> Parse(std::string_view bytes) {
    std::vector<TKept> read;
    const auto take = [&read](std::string_view name, std::string_view value) {
        if (name.empty()) return false;
        if (name == "Language") {
            const std::size_t blank = value.find(' ');
            const std::optional<int> id = Number(value.substr(0, blank));
            if (!id || *id < 1 || *id > 255 || blank == std::string_view::npos) return false;
            const std::optional<QString> languageName = Unescaped(value.substr(blank + 1));
            if (!languageName) return false;
            read.push_back({static_cast<std::uint8_t>(*id), *languageName, {}});
            return true;
        }
        const bool known = name == "Locale" || name == "Voice" || name == "Rate";
        if (!known) return true;  // a setting of a later version
        if (read.empty()) return false;
        TVoice& voice = read.back().Voice;
        if (name == "Rate") {
            const std::optional<int> rate = Number(value);
            if (!rate || *rate < SlowestRate || *rate > FastestRate) return false;
            voice.Rate = *rate;
            return true;
        }
        const std::optional<QString> text = Unescaped(value);
        if (!text) return false;
        if (name == "Locale") {
            if (!text->isEmpty() && !LooksLikeLocale(*text)) return false;
            voice.Locale = *text;
        } else {
            voice.Voice = *text;
        }
        return true;
    };
    if (!SideFiles::ReadSettings(bytes, Section, take)) return std::nullopt;
    return read;
}

std::string Bytes(const std::vector<TKept>& choices) {
    std::string text(Section);
    text += '\n';
    for (const TKept& choice : choices) {
        text += "Language=" + std::to_string(choice.Id) + " " + Escaped(choice.Name) + "\n";
        text += "Locale=" + Escaped(choice.Voice.Locale) + "\n";
        text += "Voice=" + Escaped(choice.Voice.Voice) + "\n";
        text += "Rate=" + std::to_string(choice.Voice.Rate) + "\n";
    }
    return text;
}

void LoadVoices() {
    kept.clear();
    // A link where the file was is moved aside, its target left alone: nothing is read from it.
    if (!Platform::SettleOwnFile(FileName, FileName)) return;
    seen = Platform::StampOf(FileName);
    if (!seen) return;  // the learner never chose a voice
    if (std::optional<std::vector<TKept>> read =
            SideFiles::ReadOrSetAside(FileName, LargestFile, Parse, "the voices"))
        kept = std::move(*read);
}

bool SaveVoices() {
    // Never written through a link made since the start (the box says so).
    if (!Platform::SettleOwnFile(FileName, FileName) ||
        !SideFiles::SaveOrTell(FileName, Bytes(kept)))
        return false;
    seen = Platform::StampOf(FileName);
    return true;
}

void ReloadIfChanged() {
    if (Platform::StampOf(FileName) == seen) return;
    LoadVoices();
}

void SpeakWord(std::string_view word, std::uint8_t langId) {
    if (word.empty()) return;
    using VocEngine::LangSet;
    for (int slot = 1; slot <= VocEngine::TLangSet::Slots; ++slot) {
        const std::string name = LangSet.Name(slot);
        if (LangSet.Id(slot) != langId || name.empty()) continue;
        const QString shown = CodePage::ToUnicode(name);
        Say(Platform::Decode(word, Platform::VocabularyEncoding()), VoiceOf(langId, shown), shown);
        return;
    }
    // A word of a language the set does not hold (or of "UNI", which is every language).
    Say({}, {}, langId == 255 ? QStringLiteral("UNI") : QStringLiteral("language %1").arg(langId));
}

void SpeakText(const QString& text, const TVoice& voice, const QString& languageName) {
    Say(text, voice, languageName);
}

void ForgetTold() {
    told.clear();
    kept.clear();
    seen.reset();
}

}  // namespace Voices
