#include "engine/History.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

#include "engine/VocEngine.h"
#include "platform/Dialogs.h"

namespace VocEngine {
namespace {

// A score written by a step: its byte before and after.
struct TScoreChange {
    std::int32_t Index;
    std::uint8_t Before;
    std::uint8_t After;
};

// The fields of a word changed in place (besides its score).
enum TField : std::uint8_t {
    FieldWord = 1,
    FieldPron = 2,
    FieldLang = 4,
    FieldLinks = 8,  // Equls and Notes, which go together
};

// A word changed in place: the changed fields of its other state, the state before while the
// step is done and after while it is taken back. Undo and redo both swap them with the
// word's, so neither allocates.
struct TWordChange {
    std::int32_t Index;
    std::uint8_t Fields = 0;
    TVocWord Other;
};

struct TStep {
    TStepKind Kind;
    std::int32_t CountBefore = 0;
    std::int32_t CountAfter = 0;
    std::int32_t NextBefore = 0;
    std::int32_t NextAfter = 0;
    std::vector<TScoreChange> Scores;
    std::vector<TWordChange> Words;
    // The words the step appended, while it is taken back; in the table while it is done.
    TVocabulary Removed;
};

struct THistory {
    // Steps [0, done) are done, [done, size) taken back, newest last.
    std::vector<TStep> steps;
    std::size_t done = 0;
    // The step being recorded.
    std::optional<TStep> open;
    int depth = 0;
    // Something of the open step could not be recorded (no memory), or the table was
    // replaced under it.
    bool broken = false;
};

THistory history;

std::int32_t TableSize() { return static_cast<std::int32_t>(Vocabulary.size()); }

// Whether the word at `index` was in the table when the step opened: words appended by the
// step are recorded by their place at the end, not field by field.
bool Recordable(std::int32_t index) {
    return history.open && !history.broken && index >= 0 && index < history.open->CountBefore &&
           index < TableSize();
}

void SwapFields(TVocWord& word, TWordChange& change) noexcept {
    TVocWord& other = change.Other;
    if (change.Fields & FieldWord) word.Word.swap(other.Word);
    if (change.Fields & FieldPron) word.Pron.swap(other.Pron);
    if (change.Fields & FieldLang) std::swap(word.Lang, other.Lang);
    if (change.Fields & FieldLinks) {
        std::swap(word.Equls, other.Equls);
        word.Notes.swap(other.Notes);
    }
}

// The scores noted, once per word with its first byte, and their bytes now; those that came
// back to where they were are dropped.
void SettleScores(std::vector<TScoreChange>& scores) {
    const auto byIndex = [](const TScoreChange& a, const TScoreChange& b) {
        return a.Index < b.Index;
    };
    // "Clear Score of all" notes the words in table order, and needs no sorting.
    if (!std::is_sorted(scores.begin(), scores.end(), byIndex))
        std::stable_sort(scores.begin(), scores.end(), byIndex);
    const auto sameWord = [](const TScoreChange& a, const TScoreChange& b) {
        return a.Index == b.Index;
    };
    scores.erase(std::unique(scores.begin(), scores.end(), sameWord), scores.end());
    for (TScoreChange& change : scores)
        change.After = Vocabulary[static_cast<std::size_t>(change.Index)].Score;
    std::erase_if(scores, [](const TScoreChange& c) { return c.Before == c.After; });
}

// The fields each noted word has changed since; the others are not kept.
void SettleWords(std::vector<TWordChange>& words) {
    for (TWordChange& change : words) {
        const TVocWord& now = Vocabulary[static_cast<std::size_t>(change.Index)];
        TVocWord& before = change.Other;
        change.Fields = 0;
        if (now.Word != before.Word)
            change.Fields |= FieldWord;
        else
            before.Word.clear();
        if (now.Pron != before.Pron)
            change.Fields |= FieldPron;
        else
            before.Pron.clear();
        if (now.Lang != before.Lang) change.Fields |= FieldLang;
        if (!(now.Equls == before.Equls) || now.Notes != before.Notes) {
            change.Fields |= FieldLinks;
        } else {
            before.Equls = TEquls();
            before.Notes.clear();
        }
    }
    std::erase_if(words, [](const TWordChange& c) { return c.Fields == 0; });
}

// Ends the open step: kept when it changed something, forgetting what could be redone.
void CloseStep() {
    std::optional<TStep> step;
    step.swap(history.open);
    const bool broken = history.broken;
    history.broken = false;
    if (broken || TableSize() < step->CountBefore) {
        // Taking back earlier steps past a change that is not recorded would not give the
        // table they knew.
        ForgetHistory();
        return;
    }
    try {
        step->CountAfter = TableSize();
        step->NextAfter = NextId;
        SettleScores(step->Scores);
        SettleWords(step->Words);
        if (step->Scores.empty() && step->Words.empty() && step->CountAfter == step->CountBefore &&
            step->NextAfter == step->NextBefore)
            return;
        step->Scores.shrink_to_fit();
        history.steps.erase(history.steps.begin() + static_cast<std::ptrdiff_t>(history.done),
                            history.steps.end());
        history.steps.push_back(std::move(*step));
        history.done = history.steps.size();
    } catch (const std::bad_alloc&) {
        ForgetHistory();
    }
}

// Whether the step was the last change of the table's length: then its words are its last.
bool FitsAfter(const TStep& step) {
    return TableSize() == step.CountAfter && WordCount == step.CountAfter;
}
bool FitsBefore(const TStep& step) {
    return TableSize() == step.CountBefore && WordCount == step.CountBefore;
}

}  // namespace

TUndoStep::TUndoStep(TStepKind kind) {
    if (history.depth++ > 0) return;
    history.open.emplace();
    history.open->Kind = kind;
    history.open->CountBefore = TableSize();
    history.open->NextBefore = NextId;
    history.broken = false;
}

TUndoStep::~TUndoStep() {
    if (--history.depth > 0) return;
    if (history.open) CloseStep();
    history.broken = false;
}

void NoteScoreChange(std::int32_t index) {
    if (!Recordable(index)) return;
    try {
        history.open->Scores.push_back(
            TScoreChange{index, Vocabulary[static_cast<std::size_t>(index)].Score, 0});
    } catch (const std::bad_alloc&) {
        history.broken = true;
    }
}

void NoteWordChange(std::int32_t index) {
    if (!Recordable(index)) return;
    std::vector<TWordChange>& words = history.open->Words;
    // A step changes few words in place (a word and its equivalents), each noted once.
    for (const TWordChange& change : words)
        if (change.Index == index) return;
    try {
        const TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
        TWordChange change;
        change.Index = index;
        change.Other.Word = word.Word;
        change.Other.Pron = word.Pron;
        change.Other.Lang = word.Lang;
        change.Other.Equls = word.Equls;
        change.Other.Notes = word.Notes;
        words.push_back(std::move(change));
    } catch (const std::bad_alloc&) {
        history.broken = true;
    }
}

std::optional<TStepKind> UndoStep() {
    if (history.depth > 0 || history.done == 0) return std::nullopt;
    TStep& step = history.steps[history.done - 1];
    if (!FitsAfter(step)) {
        ForgetHistory();
        return std::nullopt;
    }
    const auto appended = static_cast<std::size_t>(step.CountAfter - step.CountBefore);
    try {
        step.Removed.reserve(appended);
    } catch (const std::bad_alloc&) {
        Platform::ShowMessage("Out of memory");
        return std::nullopt;
    }
    // Nothing below allocates or throws.
    for (TWordChange& change : step.Words)
        SwapFields(Vocabulary[static_cast<std::size_t>(change.Index)], change);
    for (const TScoreChange& change : step.Scores)
        Vocabulary[static_cast<std::size_t>(change.Index)].Score = change.Before;
    const auto tail = Vocabulary.begin() + step.CountBefore;
    std::move(tail, Vocabulary.end(), std::back_inserter(step.Removed));
    Vocabulary.erase(tail, Vocabulary.end());
    WordCount = step.CountBefore;
    NextId = step.NextBefore;
    if (appended > 0) VocState.Ids.Forget();
    WordOrderChanged();
    --history.done;
    return step.Kind;
}

std::optional<TStepKind> RedoStep() {
    if (history.depth > 0 || history.done == history.steps.size()) return std::nullopt;
    TStep& step = history.steps[history.done];
    if (!FitsBefore(step)) {
        ForgetHistory();
        return std::nullopt;
    }
    try {
        ReserveWords(static_cast<std::size_t>(step.CountAfter));
    } catch (const std::bad_alloc&) {
        Platform::ShowMessage("Out of memory");
        return std::nullopt;
    }
    // Nothing below allocates or throws.
    for (TWordChange& change : step.Words)
        SwapFields(Vocabulary[static_cast<std::size_t>(change.Index)], change);
    for (const TScoreChange& change : step.Scores)
        Vocabulary[static_cast<std::size_t>(change.Index)].Score = change.After;
    std::move(step.Removed.begin(), step.Removed.end(), std::back_inserter(Vocabulary));
    TVocabulary().swap(step.Removed);
    WordCount = step.CountAfter;
    NextId = step.NextAfter;
    if (step.CountAfter != step.CountBefore) VocState.Ids.Forget();
    WordOrderChanged();
    ++history.done;
    return step.Kind;
}

bool CanUndo() { return history.depth == 0 && history.done > 0; }
bool CanRedo() { return history.depth == 0 && history.done < history.steps.size(); }

void ForgetHistory() noexcept {
    std::vector<TStep>().swap(history.steps);
    history.done = 0;
    // A step being recorded no longer knows the table it began with.
    if (history.open) history.broken = true;
}

}  // namespace VocEngine
