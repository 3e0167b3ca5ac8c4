#include "platform/Speech.h"

#include <QEventLoop>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>
#include <QVoice>
#include <atomic>
#include <functional>

namespace Platform {

namespace {

// QTextToSpeech over the first engine plugin at hand (speechd on Debian), on a thread of its
// own. Constructing it connects to speech-dispatcher (starting it when it is not running) and
// lists every voice, over a second with espeak-ng's 13,000: it is constructed when the first word
// is spoken, and meanwhile the windows go on drawing. Every later call is a short one on that
// thread.
class QtSpeech final : public Speech {
  public:
    std::optional<TSpeechProblem> ProblemFor(const QLocale& locale) override {
        std::optional<TSpeechProblem> problem;
        OnEngine([&](QTextToSpeech& engine) {
            problem = ServiceProblem(engine);
            if (!problem && !Nearest(engine, locale))
                problem = TSpeechProblem{"a voice for " + Named(locale) + " in the speech service",
                                         "speech-dispatcher-espeak-ng"};
        });
        return problem ? problem : plugin_;
    }

    QList<QLocale> Locales() override {
        QList<QLocale> locales;
        OnEngine([&](QTextToSpeech& engine) {
            if (!ServiceProblem(engine)) locales = engine.availableLocales();
        });
        return locales;
    }

    QStringList Voices(const QLocale& locale) override {
        QStringList names;
        OnEngine([&](QTextToSpeech& engine) {
            if (!Use(engine, locale)) return;
            for (const QVoice& voice : engine.availableVoices()) names << voice.name();
        });
        return names;
    }

    void Say(const QString& text, const QLocale& locale, const QString& voice,
             double rate) override {
        OnEngine([&](QTextToSpeech& engine) {
            if (!Use(engine, locale)) return;
            if (!voice.isEmpty())
                for (const QVoice& offered : engine.availableVoices())
                    if (offered.name() == voice) {
                        if (engine.voice() != offered) engine.setVoice(offered);
                        break;
                    }
            if (engine.rate() != rate) engine.setRate(rate);
            engine.say(text);
        });
    }

    void End() {
        if (!thread_) return;
        thread_->quit();
        thread_->wait();
        delete thread_;
        thread_ = nullptr;
    }

  private:
    // The thread that owns the engine: constructed in it, used by calls queued to it, freed in it.
    class TEngineThread final : public QThread {
      public:
        std::atomic<QTextToSpeech*> engine = nullptr;
        QObject* context = nullptr;  // lives in the thread: calls are queued to it

      protected:
        void run() override {
            QTextToSpeech made;
            QObject here;
            context = &here;
            engine = &made;
            exec();
            engine = nullptr;
        }
    };

    // Runs `use` on the engine's thread and returns when it has run. The first call starts
    // the thread and waits for the engine with the event loop running, so windows are drawn
    // meanwhile (what the learner types waits until the engine is there).
    void OnEngine(const std::function<void(QTextToSpeech&)>& use) {
        if (plugin_) return;
        if (QTextToSpeech::availableEngines().isEmpty()) {
            plugin_ = TSpeechProblem{"Qt's speech plugin", "qt6-speech-speechd-plugin"};
            return;
        }
        if (!thread_) {
            thread_ = new TEngineThread;
            thread_->start();
        }
        while (!thread_->engine && thread_->isRunning()) {
            QEventLoop wait;
            QTimer::singleShot(10, &wait, &QEventLoop::quit);
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        }
        QTextToSpeech* engine = thread_->engine;
        if (!engine) return;
        QMetaObject::invokeMethod(
            thread_->context, [&use, engine] { use(*engine); }, Qt::BlockingQueuedConnection);
    }

    static std::optional<TSpeechProblem> ServiceProblem(QTextToSpeech& engine) {
        // A failed choice of locale also reads as an error; only a service with no voice at
        // all is one that cannot speak.
        if (!engine.availableLocales().isEmpty()) return std::nullopt;
        if (engine.errorReason() == QTextToSpeech::ErrorReason::Initialization)
            return TSpeechProblem{"the speech service (speech-dispatcher)", "speech-dispatcher"};
        return TSpeechProblem{"the voices of the speech service", "speech-dispatcher-espeak-ng"};
    }

    // The locale the service has that is nearest `locale`: itself, else one of its language.
    static std::optional<QLocale> Nearest(QTextToSpeech& engine, const QLocale& locale) {
        const QList<QLocale> offered = engine.availableLocales();
        if (offered.contains(locale)) return locale;
        for (const QLocale& other : offered)
            if (other.language() == locale.language() && other.script() == locale.script())
                return other;
        for (const QLocale& other : offered)
            if (other.language() == locale.language()) return other;
        return std::nullopt;
    }

    static bool Use(QTextToSpeech& engine, const QLocale& locale) {
        if (ServiceProblem(engine)) return false;
        const std::optional<QLocale> nearest = Nearest(engine, locale);
        if (!nearest) return false;
        if (engine.locale() != *nearest) engine.setLocale(*nearest);
        return true;
    }

    static std::string Named(const QLocale& locale) {
        return QLocale::languageToString(locale.language()).toStdString() + " (" +
               locale.name().toStdString() + ")";
    }

    TEngineThread* thread_ = nullptr;
    std::optional<TSpeechProblem> plugin_;
};

Speech* current = nullptr;

QtSpeech& Real() {
    static QtSpeech real;
    return real;
}

}  // namespace

Speech& speech() {
    if (current) return *current;
    return Real();
}

void SetSpeech(Speech* speech) { current = speech; }

void EndSpeech() { Real().End(); }

}  // namespace Platform
