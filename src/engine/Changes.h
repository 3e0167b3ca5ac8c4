#pragma once
// The one notification of the engine's data: whoever changes the word table or the language
// set as the learner asked says so once, when the change is complete; the windows that show
// them listen and refresh themselves. No window refreshes lists it does not own.
#include <QObject>

namespace VocEngine {

class TChanges final : public QObject {
    Q_OBJECT
  signals:
    // The words, their links or scores changed, or another table was loaded.
    void TableChanged();
    // The language set changed so that the language boxes must be filled again.
    void LanguagesChanged();
    // Another vocabulary is about to take the table's place: what is not saved of this one
    // is settled now (its save questions asked), while it still belongs to its file.
    void TableGoing();
};

TChanges& Changes();

inline void AnnounceTableChange() { emit Changes().TableChanged(); }
inline void AnnounceLanguagesChange() { emit Changes().LanguagesChanged(); }
inline void AnnounceTableGoing() { emit Changes().TableGoing(); }

}  // namespace VocEngine
