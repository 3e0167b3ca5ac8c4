#pragma once
// The desktop's speech service, as the program uses it: one word at a time, in a locale, a
// voice and a rate. The real service is Qt's QTextToSpeech over speech-dispatcher, constructed at
// the first call, never at the start; tests put a double in its place.
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace Platform {

// Why words cannot be spoken in a locale: what is missing, and the Debian package that brings
// it, as the learner reads it in the box.
struct TSpeechProblem {
    std::string Missing;  // "the speech service (speech-dispatcher) does not answer"
    std::string Package;  // "speech-dispatcher"
    bool operator==(const TSpeechProblem&) const = default;
};

class Speech {
  public:
    virtual ~Speech() = default;
    // Nothing when words can be spoken in `locale`.
    virtual std::optional<TSpeechProblem> ProblemFor(const QLocale& locale) = 0;
    // The locales the service has a voice for; empty when it cannot speak at all.
    virtual QList<QLocale> Locales() = 0;
    // The names of the voices for `locale`, the service's default first.
    virtual QStringList Voices(const QLocale& locale) = 0;
    // Speaks `text`, cutting short what is being spoken. An empty `voice` is the locale's
    // default; `rate` is from -1 (slowest) to 1 (fastest), 0 the service's usual speed.
    virtual void Say(const QString& text, const QLocale& locale, const QString& voice,
                     double rate) = 0;
};

// The service in use: the real one, constructed when first asked for, unless a test set another.
Speech& speech();
void SetSpeech(Speech* speech);
// Frees the real service's engine and ends its thread: before the application object goes.
void EndSpeech();

}  // namespace Platform
