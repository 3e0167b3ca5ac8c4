#pragma once
// The task list's undo: the learner's adds, modifications and cuts of this run, newest last,
// each held as the one record it changed, so that it can be taken back and done again.
// Memory only; loading the task file forgets it.
#include <cstddef>

#include "tasks/TaskStore.h"

namespace Dovaziva {

// Called right after the change, with the table already changed.
void RecordTaskAdded();  // the task appended last
void RecordTaskModified(std::size_t index, const TTask& before);
void RecordTaskCut(std::size_t index, const TTask& cut);

// Takes back the newest change not taken back yet, or does again the one taken back last.
// False, with the table untouched, when there is none, or when the table no longer holds what
// the change left (a task file loaded since). Neither saves.
bool UndoTaskChange();
bool RedoTaskChange();

void ForgetTaskHistory();

}  // namespace Dovaziva
