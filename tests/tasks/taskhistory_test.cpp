// Undo and redo of the task list's changes, over random sequences of adds, modifications and
// cuts made the way the task windows make them.
#include "tasks/TaskHistory.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace Dovaziva;

namespace {

std::vector<std::array<std::uint8_t, TTask::Size>> Snapshot() {
    std::vector<std::array<std::uint8_t, TTask::Size>> bytes;
    for (const TTask& task : Tasks) bytes.push_back(task.Bytes());
    return bytes;
}

TTask RandomTask(std::mt19937& random) {
    TTask task;
    task.SetTaskText(std::string(1 + random() % 40, static_cast<char>('a' + random() % 26)));
    task.SetTaskDate(static_cast<double>(random() % 50000));
    task.SetPreWarning(static_cast<std::uint8_t>(random()));
    return task;
}

// One change as a window makes it, through the operations that record themselves.
void RandomChange(std::mt19937& random) {
    const unsigned kind = Tasks.empty() ? 0 : random() % 3;
    if (kind == 0) {
        AddTask(RandomTask(random));
    } else if (kind == 1) {
        const std::size_t at = random() % Tasks.size();
        TTask task = Tasks[at];
        // Like the dialog, a modification may store what was there already.
        if (random() % 4 != 0) task.SetTaskText(RandomTask(random).TaskText());
        ModifyTask(at, task);
    } else {
        CutTask(random() % Tasks.size());
    }
}

class TaskHistory : public ::testing::Test {
  protected:
    void SetUp() override {
        Tasks.clear();
        ForgetTaskHistory();
    }
    void TearDown() override { SetUp(); }
};

}  // namespace

TEST_F(TaskHistory, UndoingEverythingGivesTheFirstTableAndRedoingItTheLast) {
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        Tasks.clear();
        ForgetTaskHistory();
        for (unsigned n = random() % 6; n > 0; --n) AppendTask() = RandomTask(random);
        const auto first = Snapshot();

        // The states after each change; a modification that changed nothing is no step.
        std::vector<decltype(Snapshot())> states{first};
        for (unsigned n = random() % 12; n > 0; --n) {
            RandomChange(random);
            if (Snapshot() != states.back()) states.push_back(Snapshot());
        }
        for (std::size_t k = states.size() - 1; k > 0; --k) {
            ASSERT_TRUE(UndoTaskChange());
            ASSERT_EQ(Snapshot(), states[k - 1]);
        }
        EXPECT_FALSE(UndoTaskChange());
        EXPECT_EQ(Snapshot(), first);
        for (std::size_t k = 1; k < states.size(); ++k) {
            ASSERT_TRUE(RedoTaskChange());
            ASSERT_EQ(Snapshot(), states[k]);
        }
        EXPECT_FALSE(RedoTaskChange());
    }
}

TEST_F(TaskHistory, ANewChangeEndsRedoAndALoadedTableEndsEverything) {
    std::mt19937 random(7);
    AddTask(RandomTask(random));
    ASSERT_TRUE(UndoTaskChange());
    EXPECT_TRUE(Tasks.empty());
    AddTask(RandomTask(random));
    EXPECT_FALSE(RedoTaskChange()) << "the change taken back is gone once another is made";

    // A table that is not the one the changes were made to is never changed by them.
    Tasks = {RandomTask(random), RandomTask(random)};
    const auto other = Snapshot();
    EXPECT_FALSE(UndoTaskChange());
    EXPECT_EQ(Snapshot(), other);
    EXPECT_FALSE(UndoTaskChange()) << "and the history is forgotten";
}

TEST_F(TaskHistory, APositionPastTheTableChangesAndRecordsNothing) {
    std::mt19937 random(11);
    AddTask(RandomTask(random));
    const auto one = Snapshot();
    ModifyTask(1, RandomTask(random));
    CutTask(1);
    EXPECT_EQ(Snapshot(), one);
    ASSERT_TRUE(UndoTaskChange());
    EXPECT_TRUE(Tasks.empty());
    EXPECT_FALSE(UndoTaskChange()) << "only the add was recorded";
}
