/*
 * Runs one study session at a time, held in the file-level `session`. Begin ranks the words into a
 * queue of cards, and the front card is turned into the current question when it is needed. The
 * three Answer functions judge in their own ways, then all go through Settle, which records the
 * answer, moves the queue on and stores what TakeBack needs to undo it. Cards refer to words by
 * id, but the pools for the choices hold table indices, so TableChanged has to be called after the
 * table changes. ScoresSaved has to follow a save, so that TakeBack can tell saved answers from
 * later ones.
 */
#include "teacher/Study.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <unordered_set>

#include "engine/VocEngine.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "platform/TextEncoding.h"
#include "teacher/Folding.h"

namespace Study {
namespace {

using VocEngine::HiddenScore;
using VocEngine::UniversalLang;
using VocEngine::Vocabulary;

// A word to ask and the language of its answers. By id, so that a table loaded again meanwhile
// (another version of the file taken in) is never read at a stale place.
struct TCard {
    std::int32_t Id = 0;
    std::uint8_t Target = 0;
    bool New = false;  // never answered before the session
};

// What an answer did, enough to take it back.
struct TDone {
    TCard Card;
    TQuestion Question;
    std::optional<std::size_t> CameBackAt;  // where the word went in the queue, when wrong
    // The session's `changed` mark as it stood before the answer; TakeBack restores it unless a
    // save came in between.
    bool ChangedBefore = false;
    std::optional<Teacher::TRecorded> Recorded;  // of a word still in the table
    TProgress ProgressBefore;
};

// While `current` is set it belongs to queue.front(), so whatever changes the front must reset or
// replace `current` as well.
struct TSession {
    std::uint8_t lang1 = 0, lang2 = 0;
    std::deque<TCard> queue;
    std::optional<TQuestion> current;  // made from queue.front() when first asked for
    // The visible words of each answer language, for the choices; made again after the table
    // changed.
    std::map<std::uint8_t, std::vector<std::int32_t>> pools;
    // Answered and Right are counted here; Progress() works out Left and NewLeft from the queue.
    TProgress progress;
    bool changed = false;
    // In the order given, the latest at the back, which is the one TakeBack undoes.
    std::vector<TDone> done;
    std::size_t savedDone = 0;  // answers of `done` given before the last save
} session;

// UniversalLang as the wanted language accepts a word of any language; otherwise the ids must be
// equal.
bool InLang(std::uint8_t lang, std::uint8_t wanted) {
    return wanted == UniversalLang || lang == wanted;
}

// Null when the id is no longer in the table. The pointer leads into Vocabulary, so look the word
// up again rather than keep it across a change of the table.
const VocEngine::TVocWord* WordOfId(std::int32_t id) {
    const std::int32_t index = VocEngine::IndexOfId(id);
    return index < 0 ? nullptr : &Vocabulary[static_cast<std::size_t>(index)];
}

// The note of the link from `word` to its k-th equivalent, or else of the link back.
std::string LinkNote(const VocEngine::TVocWord& word, std::size_t k,
                     const VocEngine::TVocWord& equivalent) {
    if (const std::string_view note = VocEngine::NoteOf(word, k); !note.empty())
        return std::string(note);
    // On success FindEqu leaves in `back` the place of the link within the equivalent's own list,
    // which is the index its note goes by.
    std::int32_t back = 0;
    if (VocEngine::FindEqu(equivalent.Equls, word.Id, back))
        return std::string(VocEngine::NoteOf(equivalent, static_cast<std::size_t>(back)));
    return {};
}

// Keeps the order of the word's links and skips ids no longer in the table. Hidden equivalents are
// included, since they are still right answers.
std::vector<TEquivalent> AnswersOf(const VocEngine::TVocWord& word, std::uint8_t target) {
    std::vector<TEquivalent> answers;
    for (std::size_t k = 0; k < word.Equls.size(); ++k) {
        const VocEngine::TVocWord* equivalent = WordOfId(word.Equls[k]);
        if (!equivalent || !InLang(equivalent->Lang, target)) continue;
        answers.push_back(
            {equivalent->Word.str(), equivalent->Pron.str(), LinkNote(word, k, *equivalent)});
    }
    return answers;
}

// The same test as in AnswersOf, stopped at the first match. The two must agree, or Begin would
// queue cards that QuestionOf then refuses.
bool HasAnswer(const VocEngine::TVocWord& word, std::uint8_t target) {
    for (const std::int32_t id : word.Equls)
        if (const VocEngine::TVocWord* equivalent = WordOfId(id);
            equivalent && InLang(equivalent->Lang, target))
            return true;
    return false;
}

// A link may be found on one side only, so both lists are searched.
bool Linked(const VocEngine::TVocWord& a, const VocEngine::TVocWord& b) {
    std::int32_t at = 0;
    return VocEngine::FindEqu(a.Equls, b.Id, at) || VocEngine::FindEqu(b.Equls, a.Id, at);
}

// Counted in characters of the vocabulary's encoding, not in bytes, so that accented letters do
// not distort the comparison of lengths in MakeOptions.
std::size_t Places(const std::string& text) {
    return Platform::Characters(text, Platform::VocabularyEncoding()).size();
}

// Built on the first request for a language and then kept. The returned reference survives pools
// being added for other languages, because a map does not move its entries, but it ends with
// TableChanged or ClearStudy.
const std::vector<std::int32_t>& PoolOf(std::uint8_t target) {
    const auto found = session.pools.find(target);
    if (found != session.pools.end()) return found->second;
    std::vector<std::int32_t> pool;
    for (std::size_t i = 0; i < Vocabulary.size(); ++i)
        if (Vocabulary[i].Score != HiddenScore && InLang(Vocabulary[i].Lang, target))
            pool.push_back(static_cast<std::int32_t>(i));
    return session.pools.emplace(target, std::move(pool)).first->second;
}

// The right option and up to three others of the answers' language, of lengths near the right
// one's, none linked to the asked word nor of an accepted answer's text; in random places.
void MakeOptions(TQuestion& question, const VocEngine::TVocWord& asked) {
    if (question.Answers.empty()) return;
    // The right option: a visible equivalent when there is one.
    std::string right = question.Answers.front().Text;
    // The first visible answer wins; if all are hidden, the first of the list stays.
    for (const TEquivalent& answer : question.Answers) {
        std::int32_t id = 0;
        const std::int32_t index = VocEngine::FindWord(answer.Text, question.Target, id);
        if (index >= 0 && Vocabulary[static_cast<std::size_t>(index)].Score != HiddenScore) {
            right = answer.Text;
            break;
        }
    }
    const std::vector<std::int32_t>& pool = PoolOf(question.Target);
    // A large language is sampled, a small one read whole: either way a few dozen candidates.
    constexpr std::size_t Sampled = 64;
    std::vector<std::int32_t> candidates;
    // A pool of up to 64 is taken whole. From a larger one 64 draws are made with repeats
    // possible, which the `twice` test below removes.
    if (pool.size() <= Sampled) {
        candidates = pool;
    } else {
        for (std::size_t i = 0; i < Sampled; ++i)
            candidates.push_back(pool[static_cast<std::size_t>(
                Platform::RandomIndex(static_cast<int>(pool.size())))]);
    }
    const std::size_t length = Places(right);
    struct TNear {
        std::size_t distance;
        std::string text;
    };
    std::vector<TNear> near;
    for (const std::int32_t index : candidates) {
        // The pool may be older than the latest change of a score, so the index and the hidden
        // mark are checked again here.
        if (static_cast<std::size_t>(index) >= Vocabulary.size()) continue;
        const VocEngine::TVocWord& word = Vocabulary[static_cast<std::size_t>(index)];
        if (word.Score == HiddenScore || word.Id == asked.Id || Linked(word, asked)) continue;
        const std::string text = word.Word.str();
        // Another entry may be spelled like an accepted answer. Offered as a wrong option, it
        // would punish a correct choice.
        const bool accepted =
            std::any_of(question.Answers.begin(), question.Answers.end(),
                        [&text](const TEquivalent& answer) { return answer.Text == text; });
        const bool twice = std::any_of(near.begin(), near.end(),
                                       [&text](const TNear& other) { return other.text == text; });
        if (accepted || twice) continue;
        const std::size_t places = Places(text);
        // The smaller length is taken from the larger because an unsigned difference would wrap
        // below zero: against 5 places, texts of 3 and of 7 are both at distance 2.
        near.push_back({places > length ? places - length : length - places, text});
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const TNear& a, const TNear& b) { return a.distance < b.distance; });
    question.Options.push_back(std::move(right));
    // ChoiceCount includes the right option. When too few candidates are left the question simply
    // has fewer options, perhaps the right one alone.
    for (std::size_t i = 0; i < near.size() && question.Options.size() < ChoiceCount; ++i)
        question.Options.push_back(near[i].text);
    // Shuffled, the right one followed to its place.
    question.RightOption = 0;
    // Goes from the last place down, swapping each with a random place at or before it. With three
    // options and the right one at 0, drawing j = 0 for i = 3 moves it to 2; drawing j = 0 for i =
    // 2 then swaps the other two and leaves RightOption at 2.
    for (std::size_t i = question.Options.size(); i > 1; --i) {
        const auto j = static_cast<std::size_t>(Platform::RandomIndex(static_cast<int>(i)));
        std::swap(question.Options[i - 1], question.Options[j]);
        if (question.RightOption == static_cast<int>(j))
            question.RightOption = static_cast<int>(i - 1);
        else if (question.RightOption == static_cast<int>(i - 1))
            question.RightOption = static_cast<int>(j);
    }
}

std::optional<TQuestion> QuestionOf(const TCard& card) {
    const VocEngine::TVocWord* word = WordOfId(card.Id);
    // An empty result tells MakeCurrent to drop the card.
    if (!word || word->Score == HiddenScore) return std::nullopt;
    TQuestion question;
    question.Id = word->Id;
    question.Word = word->Word.str();
    question.Pron = word->Pron.str();
    question.Target = card.Target;
    question.Answers = AnswersOf(*word, card.Target);
    if (question.Answers.empty()) return std::nullopt;
    Memory().Follow();
    // Asked of the memory model now rather than taken from the card, whose mark dates from the
    // start of the session.
    question.New = Memory().StateOf(*word, Platform::Today()).New;
    MakeOptions(question, *word);
    return question;
}

// The current question, made from the front of the queue; cards whose word is gone (hidden
// meanwhile, or no longer in the table) are passed over.
void MakeCurrent() {
    // Ends either with a question made from the front card or with an empty queue. Cards passed
    // over are removed for good.
    while (!session.current && !session.queue.empty()) {
        session.current = QuestionOf(session.queue.front());
        if (!session.current) session.queue.pop_front();
    }
}

void Shuffle(std::vector<TCard>& cards) {
    for (std::size_t i = cards.size(); i > 1; --i)
        std::swap(cards[i - 1],
                  cards[static_cast<std::size_t>(Platform::RandomIndex(static_cast<int>(i)))]);
}

// What every kind of answer does: the score, the memory model, the record, the queue.
void Settle(TGrade grade, bool right, std::uint8_t match, AnswerHistory::TMode mode) {
    // Callers have checked Current(), so there is a front card and a question. Both are copied,
    // with the mark and the counters, before anything changes, since TakeBack restores from these
    // copies.
    const TCard card = session.queue.front();
    TDone done;
    done.Card = card;
    done.Question = *session.current;
    done.ChangedBefore = session.changed;
    done.ProgressBefore = session.progress;
    const std::int32_t index = VocEngine::IndexOfId(card.Id);
    // The word may have left the table after the question was made. Then nothing is recorded, but
    // the answer still counts and the queue moves on.
    if (index >= 0) {
        done.Recorded = Teacher::RecordAnswer(
            {index, right, match, grade, mode, static_cast<std::uint8_t>(grade)});
        if (done.Recorded->Raised) session.changed = true;
    }
    // The card and its question go together; MakeCurrent at the end makes the next question from
    // the new front.
    session.queue.pop_front();
    session.current.reset();
    if (grade == TGrade::Again) {
        // The place is counted after the answered card has left. If two cards remain and
        // ComesBackAfter is larger, the card goes to place 2, the end; if none remain, it goes to
        // 0 and is asked again at once.
        const std::size_t at = std::min(ComesBackAfter, session.queue.size());
        TCard again = card;
        again.New = false;  // answered now
        session.queue.insert(session.queue.begin() + static_cast<std::ptrdiff_t>(at), again);
        done.CameBackAt = at;
    }
    // Counts answers, not words: a word that comes back is counted each time it is answered.
    ++session.progress.Answered;
    if (right) ++session.progress.Right;
    session.done.push_back(std::move(done));
    MakeCurrent();
}

}  // namespace

int NewWordsBegunOn(const AnswerHistory::TAnswers& answers, std::int32_t today) {
    // The set counts a word once however often it was answered today. If word 5 was answered
    // yesterday and today, and word 9 twice today, the first pass gives {5, 9}, the second erases
    // 5, and the result is 1.
    std::unordered_set<std::int32_t> begun;
    for (const AnswerHistory::TAnswer& answer : answers)
        if (answer.Day == today) begun.insert(answer.WordId);
    // Answered on any other day, later ones too (a clock that was ahead): not new today.
    for (const AnswerHistory::TAnswer& answer : answers)
        if (answer.Day != today) begun.erase(answer.WordId);
    return static_cast<int>(begun.size());
}

void Begin(std::uint8_t lang1, std::uint8_t lang2, TDirection direction, int newPerDay) {
    // Scores not saved yet stay marked.
    const bool changed = session.changed;
    // Clears the mark too, which is why it was copied first. The list of answers goes as well, so
    // those of the previous session can no longer be taken back.
    ClearStudy();
    session.changed = changed;
    session.lang1 = lang1;
    session.lang2 = lang2;
    // Mixed makes both true; the other directions make one of them true.
    const bool forth = direction != TDirection::SecondToFirst;
    const bool back = direction != TDirection::FirstToSecond;
    std::vector<TCard> cards;
    std::unordered_set<std::int32_t> taken;
    for (const VocEngine::TVocWord& word : Vocabulary) {
        if (word.Score == HiddenScore) continue;
        if (forth && InLang(word.Lang, lang1) && HasAnswer(word, lang2))
            cards.push_back({word.Id, lang2});
        else if (back && InLang(word.Lang, lang2) && HasAnswer(word, lang1))
            cards.push_back({word.Id, lang1});
    }
    // Say word 1 is linked with 2 and 3, which are not linked to each other. If 1 is drawn first,
    // 2 and 3 are dropped; if 2 is drawn first, it drops 1, and 3 is still asked.
    if (direction == TDirection::Mixed) {
        // Each pair once: of the words linked to each other, the one drawn first is asked.
        Shuffle(cards);
        std::vector<TCard> pairs;
        for (const TCard& card : cards) {
            const VocEngine::TVocWord* word = WordOfId(card.Id);
            if (taken.count(card.Id)) continue;
            pairs.push_back(card);
            for (const std::int32_t id : word->Equls) taken.insert(id);
        }
        cards.swap(pairs);
    }
    Memory().Follow();
    const std::int32_t today = Platform::Today();
    struct TRanked {
        TCard card;
        double recall;
        std::uint8_t score;
    };
    // A word answered before and not yet due goes into neither list and stays out of the session.
    std::vector<TRanked> due, fresh;
    // Equal ranks in random order, as the Teacher's draws give them.
    Shuffle(cards);
    for (const TCard& card : cards) {
        // Cannot be null: the cards were made from the table above, and it has not changed since.
        const VocEngine::TVocWord& word = *WordOfId(card.Id);
        const TMemory::TState state = Memory().StateOf(word, today);
        if (state.New)
            fresh.push_back({{card.Id, card.Target, true}, 0, word.Score});
        else if (state.Due)
            due.push_back({card, state.Recall, word.Score});
    }
    // The word most likely forgotten comes first, then the lower score. The stable sort leaves
    // full ties in their shuffled order.
    std::stable_sort(due.begin(), due.end(), [](const TRanked& a, const TRanked& b) {
        return a.recall != b.recall ? a.recall < b.recall : a.score < b.score;
    });
    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const TRanked& a, const TRanked& b) { return a.score < b.score; });
    const int begun = NewWordsBegunOn(AnswerHistory::Answers(), today);
    // With 10 new words a day and 4 begun, 6 are allowed; with 12 begun, the max gives 0. Without
    // it, -2 would turn into a huge unsigned number and let every new word in.
    const auto allowed = static_cast<std::size_t>(std::max(0, newPerDay - begun));
    // Cut after sorting, so the new words with the lowest scores stay. Due words are not limited,
    // and they all go before the new ones.
    if (fresh.size() > allowed) fresh.resize(allowed);
    for (const TRanked& ranked : due) session.queue.push_back(ranked.card);
    for (const TRanked& ranked : fresh) session.queue.push_back(ranked.card);
    MakeCurrent();
}

// Null once the queue has run out. The pointer leads into the session and stops being valid with
// the next answer, TakeBack or Begin.
const TQuestion* Current() {
    MakeCurrent();
    return session.current ? &*session.current : nullptr;
}

TProgress Progress() {
    // Left includes the card being asked now. A new word answered wrongly still counts there when
    // it returns, but no longer in NewLeft.
    TProgress progress = session.progress;
    progress.Left = static_cast<int>(session.queue.size());
    progress.NewLeft = static_cast<int>(std::count_if(session.queue.begin(), session.queue.end(),
                                                      [](const TCard& c) { return c.New; }));
    return progress;
}

void AnswerFlashcard(TGrade grade) {
    if (!Current()) return;
    // Any other grade counts as not right, yet just Again makes Settle bring the word back.
    const bool right = grade == TGrade::Good || grade == TGrade::Easy;
    Settle(grade, right, 0, AnswerHistory::TMode::Flashcard);
}

bool AnswerChoice(int option) {
    const TQuestion* question = Current();
    // An option out of range returns false like a wrong choice, but records nothing and leaves the
    // question in place.
    if (!question || option < 0 || option >= static_cast<int>(question->Options.size()))
        return false;
    // Worked out before Settle, which resets the question this pointer leads to.
    const bool right = option == question->RightOption;
    Settle(right ? TGrade::Good : TGrade::Again, right, 0, AnswerHistory::TMode::Choice);
    return right;
}

TTypedVerdict AnswerTyped(const std::string& typed) {
    TTypedVerdict verdict;
    const TQuestion* question = Current();
    if (!question) return verdict;
    verdict.Answer = Platform::Trim(typed);
    // An answer of blanks only skips the judging but is still settled, so it uses up the question.
    if (!verdict.Answer.empty()) {
        const Teacher::TFolding folding = Teacher::FoldingOfOptions();
        const Platform::TextEncoding encoding = Platform::VocabularyEncoding();
        // The typed text and the expected ones are prepared with the same encoding and folding, so
        // that they are compared on equal terms. `expected` keeps the order of the answers, and
        // Closest is an index into it.
        const Teacher::TPreparedText given(verdict.Answer, encoding, folding);
        std::vector<Teacher::TPreparedText> expected;
        expected.reserve(question->Answers.size());
        for (const TEquivalent& answer : question->Answers)
            expected.emplace_back(answer.Text, encoding, folding);
        const Teacher::TJudgement judgement = Teacher::Judge(given, expected);
        verdict.Exact = judgement.Exact;
        verdict.Average = judgement.Average;
        if (!judgement.Exact && judgement.Closest)
            verdict.Closest = Teacher::ClosestAnswer(given, expected[*judgement.Closest]);
    }
    Settle(verdict.Exact ? TGrade::Good : TGrade::Again, verdict.Exact,
           static_cast<std::uint8_t>(verdict.Average), AnswerHistory::TMode::Typed);
    return verdict;
}

bool CanTakeBack() { return !session.done.empty(); }

bool TakeBack() {
    if (session.done.empty()) return false;
    TDone done = std::move(session.done.back());
    session.done.pop_back();
    if (done.CameBackAt && *done.CameBackAt < session.queue.size())
        session.queue.erase(session.queue.begin() + static_cast<std::ptrdiff_t>(*done.CameBackAt));
    session.queue.push_front(done.Card);
    // The stored question is put back instead of a new one being made, so the learner sees the
    // same options in the same places.
    session.current = std::move(done.Question);
    if (done.Recorded) Teacher::TakeBackAnswer(*done.Recorded);
    const bool raised = done.Recorded && done.Recorded->Raised;
    // Suppose 3 answers were saved. Undoing the third leaves 2, fewer than savedDone, so the file
    // now differs if that answer raised a score. Undoing a fifth answer leaves 4, so the save is
    // untouched and the earlier mark is right again.
    if (session.done.size() < session.savedDone) {
        // Saved since: the file holds the score just taken back.
        session.savedDone = session.done.size();
        // An already set mark is kept, because other unsaved scores may stand behind it.
        session.changed = session.changed || raised;
    } else {
        session.changed = done.ChangedBefore;
    }
    session.progress = done.ProgressBefore;
    return true;
}

// The pools hold indices that a changed table makes stale; PoolOf builds them again on demand. The
// queue goes by id and can stay.
void TableChanged() { session.pools.clear(); }

bool ScoresChanged() { return session.changed; }

void ScoresSaved() {
    session.changed = false;
    // The answers themselves are kept, so they can still be taken back after a save.
    session.savedDone = session.done.size();
}

void ClearStudy() {
    session.queue.clear();
    session.current.reset();
    session.pools.clear();
    session.progress = {};
    session.done.clear();
    session.savedDone = 0;
    // Unsaved scores lose their mark here; a caller that still has to save them must read it
    // first, as Begin does.
    session.changed = false;
}

}  // namespace Study
