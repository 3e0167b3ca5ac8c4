/*
 * Answers the study sessions' questions about a word from its entry in the schedule, unless
 * SetMemory has put another model in place; Memory() chooses between the two at each call.
 */
#include "teacher/StudyMemory.h"

#include "teacher/LearningOptions.h"
#include "teacher/Schedule.h"

namespace Study {
namespace {

class TScheduleMemory final : public TMemory {
  public:
    void Follow() override { Schedule::Follow(); }

    TState StateOf(const VocEngine::TVocWord& word, std::int32_t today) override {
        const Schedule::TEntry* entry = Schedule::EntryOf(word);
        if (!entry) return {true, false, 0};
        // Due as the Teacher's "Due words first" counts it, at the learner's retention target.
        const bool due =
            Schedule::DueDayOf(*entry, LearningOptions::Options.RetentionTarget) <= today;
        // Recall is worked out for a word not yet due as well; one last answered today counts 0
        // days passed.
        return {
            false, due,
            ::Memory::Recall(Schedule::Model().Parameters, today - entry->Last, entry->Stability)};
    }
};

TScheduleMemory scheduleMemory;
TMemory* memoryInUse = nullptr;

}  // namespace

TMemory& Memory() { return memoryInUse ? *memoryInUse : scheduleMemory; }

void SetMemory(TMemory* memory) { memoryInUse = memory; }

}  // namespace Study
