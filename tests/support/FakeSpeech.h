#pragma once
// The speech service's double: records what it is asked to speak (text, locale, voice, rate, in
// order), offers the voices a test gives it, and can be a service that cannot speak.
#include <QLocale>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Speech.h"

class FakeSpeech final : public Platform::Speech {
  public:
    struct Said {
        std::string Text;    // UTF-8
        std::string Locale;  // "de_DE"
        std::string Voice;
        double Rate = 0;
        bool operator==(const Said&) const = default;
    };

    FakeSpeech() { Platform::SetSpeech(this); }
    ~FakeSpeech() override { Platform::SetSpeech(previous_); }
    FakeSpeech(const FakeSpeech&) = delete;
    FakeSpeech& operator=(const FakeSpeech&) = delete;

    // The locales with voices, and their voices' names; a locale given no voice has none.
    std::map<std::string, std::vector<std::string>> VoicesOf = {
        {"de_DE", {"German", "German+Anna"}},
        {"en_US", {"English (America)"}},
        {"en_GB", {"English"}},
        {"es_ES", {"Spanish"}}};
    // Set: the service cannot speak at all, for this reason.
    std::optional<Platform::TSpeechProblem> Problem;
    std::vector<Said> Spoken;

    std::optional<Platform::TSpeechProblem> ProblemFor(const QLocale& locale) override {
        if (Problem) return Problem;
        if (!VoicesOf.count(locale.name().toStdString()))
            return Platform::TSpeechProblem{"a voice for " + locale.name().toStdString(),
                                            "speech-dispatcher-espeak-ng"};
        return std::nullopt;
    }
    QList<QLocale> Locales() override {
        QList<QLocale> locales;
        if (!Problem)
            for (const auto& [name, voices] : VoicesOf)
                locales << QLocale(QString::fromStdString(name));
        return locales;
    }
    QStringList Voices(const QLocale& locale) override {
        QStringList names;
        if (Problem) return names;
        const auto found = VoicesOf.find(locale.name().toStdString());
        if (found != VoicesOf.end())
            for (const std::string& name : found->second) names << QString::fromStdString(name);
        return names;
    }
    void Say(const QString& text, const QLocale& locale, const QString& voice,
             double rate) override {
        Spoken.push_back(
            {text.toStdString(), locale.name().toStdString(), voice.toStdString(), rate});
    }

  private:
    Platform::Speech* previous_ = &Platform::speech();
};
