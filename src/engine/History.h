#pragma once
// The undo history of the word table: what each of the learner's table-changing actions of
// this run changed, enough to take it back and to do it again. It lives in memory only and
// costs what the actions changed, never a copy of the table: for a word changed in place the
// fields that changed (for a score only its old and new byte), for words appended the two
// counters before and after, the words themselves staying in the table.
//
// Recording: the window opens a TUndoStep around one action; the engine's operations (a
// word's fields, its score, a link's note) tell the history before they write. Outside a
// step nothing is recorded (the Teacher's score after an exact answer is no action to take
// back), and an undo puts back only the fields its step changed.
#include <cstdint>
#include <optional>

namespace VocEngine {

// The learner's actions that can be taken back. Undoing or redoing one marks the table as
// the action itself did.
enum class TStepKind : std::uint8_t {
    Add,          // "Add" of the word entry dialog
    Modify,       // "&Modify" of the modification dialog, with its note
    CutEqu,       // "Cut e."
    Hide,         // "&Hide..."
    Refresh,      // "Refresh..."
    ClearScores,  // "Clear Score of all"
    TeacherHide,  // "&OK" of the equivalents window with "Don't ask me again (HIDE)"
};

// One learner action, from construction to destruction. Steps opened inside an open step
// belong to it. A step that changed nothing is not kept; a new step ends what could be redone.
class TUndoStep {
  public:
    explicit TUndoStep(TStepKind kind);
    ~TUndoStep();
    TUndoStep(const TUndoStep&) = delete;
    TUndoStep& operator=(const TUndoStep&) = delete;
};

// Before the Score of the word at `index` is written.
void NoteScoreChange(std::int32_t index);
// Before any other field of the word at `index` is written (Word, Pron, Lang, Equls, Notes).
void NoteWordChange(std::int32_t index);

// Takes back the last step that is not taken back yet, or does again the one taken back last;
// gives its kind, or nothing when there is none (or a step is open). Either is whole or not
// done at all: without memory for it the learner is told "Out of memory" and the table and
// the history stay as they were. A history that no longer fits the table (a word appended
// outside a step) is forgotten rather than applied.
std::optional<TStepKind> UndoStep();
std::optional<TStepKind> RedoStep();
bool CanUndo();
bool CanRedo();

// The table was emptied or replaced (another file loaded): nothing before can be taken back.
void ForgetHistory() noexcept;

}  // namespace VocEngine
