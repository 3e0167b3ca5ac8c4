#include "platform/Speech.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTextToSpeech>
#include <QVoice>

namespace Platform {

namespace {

// QTextToSpeech over the first engine plugin at hand (speechd on Debian). Constructing it
// connects to speech-dispatcher (starting it when it is not running) and lists every voice,
// which takes a moment: it is done when the first word is spoken.
class QtSpeech final : public Speech {
  public:
    std::optional<TSpeechProblem> ProblemFor(const QLocale& locale) override {
        if (std::optional<TSpeechProblem> problem = ServiceProblem()) return problem;
        if (!Available(locale))
            return TSpeechProblem{"a voice for " + Named(locale) + " in the speech service",
                                  "speech-dispatcher-espeak-ng"};
        return std::nullopt;
    }

    QList<QLocale> Locales() override {
        if (ServiceProblem()) return {};
        return engine_->availableLocales();
    }

    QStringList Voices(const QLocale& locale) override {
        QStringList names;
        if (!Use(locale)) return names;
        for (const QVoice& voice : engine_->availableVoices()) names << voice.name();
        return names;
    }

    void Say(const QString& text, const QLocale& locale, const QString& voice,
             double rate) override {
        if (!Use(locale)) return;
        if (!voice.isEmpty())
            for (const QVoice& offered : engine_->availableVoices())
                if (offered.name() == voice) {
                    if (engine_->voice() != offered) engine_->setVoice(offered);
                    break;
                }
        if (engine_->rate() != rate) engine_->setRate(rate);
        engine_->say(text);
    }

  private:
    std::optional<TSpeechProblem> ServiceProblem() {
        if (QTextToSpeech::availableEngines().isEmpty())
            return TSpeechProblem{"Qt's speech plugin", "qt6-speech-speechd-plugin"};
        if (!engine_) engine_ = new QTextToSpeech(QCoreApplication::instance());
        // A failed choice of locale also reads as an error; only a service with no voice at
        // all is one that cannot speak.
        if (!engine_->availableLocales().isEmpty()) return std::nullopt;
        if (engine_->errorReason() == QTextToSpeech::ErrorReason::Initialization)
            return TSpeechProblem{"the speech service (speech-dispatcher)", "speech-dispatcher"};
        return TSpeechProblem{"the voices of the speech service", "speech-dispatcher-espeak-ng"};
    }

    // The locale the service has that is nearest `locale`: itself, else one of its language.
    std::optional<QLocale> Nearest(const QLocale& locale) {
        const QList<QLocale> offered = engine_->availableLocales();
        if (offered.contains(locale)) return locale;
        for (const QLocale& other : offered)
            if (other.language() == locale.language() && other.script() == locale.script())
                return other;
        for (const QLocale& other : offered)
            if (other.language() == locale.language()) return other;
        return std::nullopt;
    }

    bool Available(const QLocale& locale) { return Nearest(locale).has_value(); }

    bool Use(const QLocale& locale) {
        if (ServiceProblem()) return false;
        const std::optional<QLocale> nearest = Nearest(locale);
        if (!nearest) return false;
        if (engine_->locale() != *nearest) engine_->setLocale(*nearest);
        return true;
    }

    static std::string Named(const QLocale& locale) {
        return QLocale::languageToString(locale.language()).toStdString() + " (" +
               locale.name().toStdString() + ")";
    }

    // Freed with the application, before the plugins are unloaded.
    QPointer<QTextToSpeech> engine_;
};

Speech* current = nullptr;

}  // namespace

Speech& speech() {
    if (current) return *current;
    static QtSpeech real;
    return real;
}

void SetSpeech(Speech* speech) { current = speech; }

}  // namespace Platform
