#pragma once
// The seam between the "Study" window's sessions and the memory model: which words are due,
// which are new, and what a graded answer does to a word's schedule. Until the memory model
// takes its place, the Teacher's schedule plays the part (due by its days, a word it never saw
// is new, Again is a wrong answer and every other grade a right one).
#include <cstdint>
#include <functional>

#include "engine/VocEngine.h"

namespace Study {

// The learner's grade of an answer, as Anki names them.
enum class TGrade : std::uint8_t { Again = 1, Hard = 2, Good = 3, Easy = 4 };

class TMemory {
  public:
    virtual ~TMemory() = default;

    struct TState {
        bool New = false;  // never answered: a new word, within the day's limit
        bool Due = false;  // due on or before the day asked about
        std::int32_t DueDay = 0;
    };
    // Brings the model to the vocabulary in use (read when another one is in use).
    virtual void Follow() = 0;
    virtual TState StateOf(const VocEngine::TVocWord& word, std::int32_t today) = 0;
    // Records the grade of an answer to the word at `index`; gives what takes it back.
    virtual std::function<void()> Record(std::int32_t index, TGrade grade, std::int32_t today) = 0;
};

// The model in use: the one set, or the Teacher's schedule.
TMemory& Memory();
// Puts a model in place (nullptr: the schedule again); the caller keeps it alive.
void SetMemory(TMemory* memory);

}  // namespace Study
