#pragma once
// The seam between the "Study" window's sessions and the memory model: which words are due,
// which are new, and what a graded answer does to a word's state. The model in use is FSRS's,
// kept in the schedule (teacher/Schedule.h); a test or another model can take its place.
#include <cstdint>
#include <functional>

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
    // Records the grade of an answer to the word at `index`; gives what takes it back.
    virtual std::function<void()> Record(std::int32_t index, TGrade grade, std::int32_t today) = 0;
};

// The model in use: the one set, or the schedule's.
TMemory& Memory();
// Puts a model in place (nullptr: the schedule's again); the caller keeps it alive.
void SetMemory(TMemory* memory);

}  // namespace Study
