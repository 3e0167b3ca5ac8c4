#include "teacher/StudyMemory.h"

#include "teacher/Schedule.h"

namespace Study {
namespace {

class TScheduleMemory final : public TMemory {
  public:
    void Follow() override { Schedule::Follow(); }

    TState StateOf(const VocEngine::TVocWord& word, std::int32_t today) override {
        const Schedule::TEntry* entry = Schedule::EntryOf(word);
        if (!entry) return {true, false, 0};
        return {false, entry->Due <= today, entry->Due};
    }

    std::function<void()> Record(std::int32_t index, TGrade grade, std::int32_t today) override {
        const std::int32_t id = VocEngine::Vocabulary[static_cast<std::size_t>(index)].Id;
        std::optional<Schedule::TEntry> before = Schedule::HeldFor(id);
        Schedule::RecordAnswer(index, grade != TGrade::Again, today);
        return [id, before] { Schedule::PutBack(id, before); };
    }
};

TScheduleMemory scheduleMemory;
TMemory* memoryInUse = nullptr;

}  // namespace

TMemory& Memory() { return memoryInUse ? *memoryInUse : scheduleMemory; }

void SetMemory(TMemory* memory) { memoryInUse = memory; }

}  // namespace Study
