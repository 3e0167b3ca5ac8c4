#pragma once
// The task list's undo: the learner's adds, modifications and cuts of this run, newest last,
// each held as the one record it changed, so that it can be taken back and done again. The
// changes are made here, so that none goes unrecorded. Memory only; loading the task file
// forgets it.
#include <cstddef>

#include "tasks/TaskStore.h"

namespace Dovaziva {

// The learner's changes of the table, each recorded as it is made; none saves. A position
// past the table changes nothing.
void AddTask(const TTask& task);  // appended at the end
void ModifyTask(std::size_t index, const TTask& task);
void CutTask(std::size_t index);

// Takes back the newest change not taken back yet, or does again the one taken back last.
// False, with the table untouched, when there is none, or when the table no longer holds what
// the change left (a task file loaded since). Neither saves.
bool UndoTaskChange();
bool RedoTaskChange();

void ForgetTaskHistory();

}  // namespace Dovaziva
