#pragma once
// The seam between the "Study" window's sessions and the memory model: which words are due
// and which are new. The model in use is FSRS's, kept in the schedule (teacher/Schedule.h),
// which a graded answer reaches through Teacher::RecordAnswer; a test or another model can
// take its place here.
#include <cstdint>

#include "engine/VocEngine.h"
#include "teacher/Memory.h"

namespace Study {

// The learner's grade of an answer, as Anki and the memory model name them.
using TGrade = ::Memory::TGrade;

class TMemory {
  public:
    virtual ~TMemory() = default;

    struct TState {
        bool New = false;   // never answered: a new word, within the day's limit
        bool Due = false;   // due on or before the day asked about
        double Recall = 0;  // of a due word, predicted for that day: the lowest is asked first
    };
    // Brings the model to the vocabulary in use (read when another one is in use).
    virtual void Follow() = 0;
    virtual TState StateOf(const VocEngine::TVocWord& word, std::int32_t today) = 0;
};

// The model in use: the one set, or the schedule's.
TMemory& Memory();
// Puts a model in place (nullptr: the schedule's again); the caller keeps it alive.
void SetMemory(TMemory* memory);

}  // namespace Study
