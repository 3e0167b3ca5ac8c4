#include "tasks/TaskHistory.h"

#include <new>
#include <vector>

namespace Dovaziva {

namespace {

struct TTaskChange {
    enum class Kind { Added, Modified, Cut } kind;
    std::size_t index;
    TTask before;  // Modified, Cut
    TTask after;   // Added, Modified
};

std::vector<TTaskChange> done;
std::vector<TTaskChange> undone;
// The table the changes were made to: one replaced whole since holds none of them.
std::uint64_t madeTo = 0;

void ForgetIfReplaced() {
    if (madeTo == TableReplacements()) return;
    done.clear();
    undone.clear();
    madeTo = TableReplacements();
}

bool Holds(std::size_t index, const TTask& task) {
    return index < Tasks.size() && Tasks[index].Bytes() == task.Bytes();
}

void Record(const TTaskChange& change) {
    ForgetIfReplaced();
    try {
        done.push_back(change);
        undone.clear();
    } catch (const std::bad_alloc&) {
        // A change missing from the history would make the older ones land in the wrong place.
        ForgetTaskHistory();
    }
}

// Applies the change backwards or forwards; false, untouched, when the table does not hold
// the state the change starts from.
bool Apply(const TTaskChange& change, bool backwards) {
    using Kind = TTaskChange::Kind;
    const Kind kind = change.kind;
    if ((kind == Kind::Added && backwards) || (kind == Kind::Cut && !backwards)) {
        const TTask& gone = kind == Kind::Added ? change.after : change.before;
        if (!Holds(change.index, gone)) return false;
        Tasks.erase(Tasks.begin() + static_cast<std::ptrdiff_t>(change.index));
        return true;
    }
    if (kind == Kind::Added || kind == Kind::Cut) {
        if (change.index > Tasks.size()) return false;
        const TTask& back = kind == Kind::Added ? change.after : change.before;
        Tasks.insert(Tasks.begin() + static_cast<std::ptrdiff_t>(change.index), back);
        return true;
    }
    const TTask& from = backwards ? change.after : change.before;
    if (!Holds(change.index, from)) return false;
    Tasks[change.index] = backwards ? change.before : change.after;
    return true;
}

bool Move(std::vector<TTaskChange>& from, std::vector<TTaskChange>& to, bool backwards) {
    ForgetIfReplaced();
    if (from.empty()) return false;
    to.reserve(to.size() + 1);  // nothing half-done when memory runs out
    if (!Apply(from.back(), backwards)) {
        // The table is not the one these changes were made to.
        ForgetTaskHistory();
        return false;
    }
    to.push_back(from.back());
    from.pop_back();
    return true;
}

}  // namespace

void AddTask(const TTask& task) {
    AppendTask() = task;
    Record({TTaskChange::Kind::Added, Tasks.size() - 1, TTask(), task});
}

void ModifyTask(std::size_t index, const TTask& task) {
    if (index >= Tasks.size()) return;
    const TTask before = Tasks[index];
    Tasks[index] = task;
    if (before.Bytes() != task.Bytes()) Record({TTaskChange::Kind::Modified, index, before, task});
}

void CutTask(std::size_t index) {
    if (index >= Tasks.size()) return;
    const TTask cut = Tasks[index];
    DeleteTask(static_cast<int>(index));
    Record({TTaskChange::Kind::Cut, index, cut, TTask()});
}

bool UndoTaskChange() { return Move(done, undone, true); }

bool RedoTaskChange() { return Move(undone, done, false); }

void ForgetTaskHistory() {
    done.clear();
    undone.clear();
    madeTo = TableReplacements();
}

}  // namespace Dovaziva
