#include "teacher/Teacher.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <unordered_map>
#include <utility>

#include "engine/History.h"
#include "engine/VocEngine.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "platform/TextEncoding.h"
#include "teacher/AnswerHistory.h"
#include "teacher/LearningOptions.h"
#include "teacher/Schedule.h"

namespace Teacher {

std::vector<std::int32_t> AskedList;
std::int32_t CurrentWord = NoWord;
std::vector<std::string> ExpectedAnswers;
bool ScoreChanged = false;

const char* const EndMessage = "All words had been asked!, maybe; It's depends on n-Treshold...";
const char* const ExactResult = "It's OK My Baby!";
const char* const NoEquivalentMessage = "No equivalent assigned to this word: ";

namespace {

using VocEngine::Vocabulary;
using VocEngine::WordCount;

// Position in the current word's Notes of each entry of ExpectedAnswers: links to ids that
// no word carries are left out of the answers, and the notes must stay with their texts.
std::vector<std::size_t> expectedNotePos;

// The id and text of the word chosen last, so that a table replaced since (another
// vocabulary file loaded) is not taken for the one whose answers are expected.
std::int32_t askedId = 0;
std::string askedText;

// How often each index occurs in AskedList, kept beside it so that a draw is checked in
// constant time however many words were asked. `marked` mirrors the entries counted, so that
// entries taken off the end of AskedList are uncounted again. A byte a word, as a million
// words are drawn from: a count from Many on is kept in askedMany instead.
constexpr std::uint8_t Many = 255;
std::vector<std::uint8_t> askedCount;
std::unordered_map<std::size_t, std::uint32_t> askedMany;
std::vector<std::int32_t> marked;

void Count(std::int32_t index, bool add) {
    if (index < 0 || index == NoWord) return;
    const auto i = static_cast<std::size_t>(index);
    if (i >= askedCount.size()) askedCount.resize(i + 1, 0);
    std::uint8_t& count = askedCount[i];
    if (add && count == Many) {
        ++askedMany[i];
    } else if (add && count == Many - 1) {
        askedMany.emplace(i, Many);  // first, so that running out of memory counts nothing
        count = Many;
    } else if (add) {
        ++count;
    } else if (count == Many) {
        const auto many = askedMany.find(i);
        if (--many->second < Many) {
            askedMany.erase(many);
            count = Many - 1;
        }
    } else if (count > 0) {
        --count;
    }
}

// Brings the counts in line with AskedList: entries appended to it, taken off its end, or
// the whole list replaced. When memory runs out it stops with the counts in line with the
// entries counted so far, to be brought further at the next call.
void SyncMarks() {
    while (marked.size() > AskedList.size()) {
        Count(marked.back(), false);
        marked.pop_back();
    }
    if (!marked.empty() && AskedList[marked.size() - 1] != marked.back()) {
        std::fill(askedCount.begin(), askedCount.end(), std::uint8_t{0});
        askedMany.clear();
        marked.clear();
    }
    // Room first, so that an entry counted is always an entry marked.
    if (marked.capacity() < AskedList.size()) marked.reserve(AskedList.capacity());
    for (std::size_t i = marked.size(); i < AskedList.size(); ++i) {
        Count(AskedList[i], true);
        marked.push_back(AskedList[i]);
    }
}

bool Asked(std::int32_t index) {
    const auto i = static_cast<std::size_t>(index);
    return i < askedCount.size() && askedCount[i] > 0;
}

// The answers a word expects, and where each one's note is.
struct TExpected {
    std::vector<std::string> answers;
    std::vector<std::size_t> notePos;
};

TExpected ExpectedOf(const VocEngine::TVocWord& word) {
    TExpected expected;
    expected.answers.reserve(word.Equls.size());
    expected.notePos.reserve(word.Equls.size());
    for (std::size_t k = 0; k < word.Equls.size(); ++k) {
        const std::int32_t index = VocEngine::IndexOfId(word.Equls[k]);
        if (index < 0) continue;
        expected.answers.push_back(Vocabulary[static_cast<std::size_t>(index)].Word.str());
        expected.notePos.push_back(k);
    }
    return expected;
}

// The lines of the equivalents list for ExpectedAnswers, which it leaves as they are.
std::vector<std::string> EqulsLinesOfExpected() {
    std::vector<std::string> lines;
    const VocEngine::TNotes* notes =
        AskingWord() ? &Vocabulary[static_cast<std::size_t>(CurrentWord)].Notes : nullptr;
    lines.reserve(ExpectedAnswers.size());
    for (std::size_t i = 0; i < ExpectedAnswers.size(); ++i) {
        const std::size_t pos = i < expectedNotePos.size() ? expectedNotePos[i] : i;
        std::string line = ExpectedAnswers[i] + " (";
        if (notes && pos < notes->size()) line += (*notes)[pos];
        line += ')';
        lines.push_back(std::move(line));
    }
    return lines;
}

void ForgetExpectedAnswers() noexcept {
    ExpectedAnswers.clear();
    expectedNotePos.clear();
}

std::string Joined(const std::vector<std::string>& texts) {
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) joined += ", ";
        joined += texts[i];
    }
    return joined;
}

// The low-score draw: CandidateDraws fresh draws over the table, the lowest score drawn first
// wins. Words in `resting` (ascending indices) count as asked ones.
std::int32_t DrawLowScore(int& misses, const std::vector<std::int32_t>* resting) {
    const auto rests = [resting](std::int32_t r) {
        return resting && std::binary_search(resting->begin(), resting->end(), r);
    };
    std::int32_t chosen = NoWord;
    int best = VocEngine::HiddenScore;
    int draws = 0;
    while (draws < CandidateDraws && misses < MissThreshold) {
        const std::int32_t r = Platform::RandomIndex(WordCount);
        if (Asked(r) || rests(r)) {
            ++misses;
            continue;
        }
        const int score = Vocabulary[static_cast<std::size_t>(r)].Score;
        if (score < best) {
            chosen = r;
            best = score;
        }
        misses = 0;
        ++draws;
    }
    return chosen;
}

// "Due words first": the same draw among the words due today that are not asked yet; when
// there are none, the draw over the table, passing over the words that rest until a later day.
std::int32_t DrawDueFirst(int& misses) {
    Schedule::Follow();
    Schedule::TPlan plan = Schedule::PlanFor(Platform::Today());
    std::vector<std::int32_t> due;
    due.reserve(plan.Due.size());
    for (const std::int32_t index : plan.Due)
        if (!Asked(index)) due.push_back(index);
    if (due.empty()) return DrawLowScore(misses, &plan.Resting);
    std::int32_t chosen = NoWord;
    int best = VocEngine::HiddenScore;
    for (int draws = 0; draws < CandidateDraws; ++draws) {
        const std::int32_t r =
            due[static_cast<std::size_t>(Platform::RandomIndex(static_cast<int>(due.size())))];
        const int score = Vocabulary[static_cast<std::size_t>(r)].Score;
        if (score < best) {
            chosen = r;
            best = score;
        }
    }
    return chosen;
}

}  // namespace

std::size_t DueWordCount() {
    Schedule::Follow();
    return Schedule::DueCount(Platform::Today());
}

bool AskingWord() {
    if (CurrentWord < 0 || CurrentWord >= WordCount) return false;
    const VocEngine::TVocWord& word = Vocabulary[static_cast<std::size_t>(CurrentWord)];
    return word.Id == askedId && word.Word == askedText;
}

// Every operation below either completes or, when memory runs out, throws std::bad_alloc
// having changed nothing: everything that allocates is built first, then put in place by steps
// that cannot fail.

TSelection SelectNextWord() {
    SyncMarks();
    TSelection shown;
    std::int32_t chosen = NoWord;
    int misses = 0;
    if (WordCount > 0) {
        if (LearningOptions::Options.DueWordsFirst)
            chosen = DrawDueFirst(misses);
        else
            chosen = DrawLowScore(misses, nullptr);
    }

    std::string text;
    TExpected expected;
    if (chosen != NoWord) {
        const VocEngine::TVocWord& word = Vocabulary[static_cast<std::size_t>(chosen)];
        shown.Chosen = true;
        shown.AskedWordText = word.Word;
        text = word.Word;
        expected = ExpectedOf(word);
    }
    AskedList.push_back(chosen);
    try {
        SyncMarks();
    } catch (const std::bad_alloc&) {
        AskedList.pop_back();
        throw;
    }

    CurrentWord = chosen;
    if (chosen != NoWord) {
        askedId = Vocabulary[static_cast<std::size_t>(chosen)].Id;
        askedText.swap(text);
        ExpectedAnswers.swap(expected.answers);
        expectedNotePos.swap(expected.notePos);
    }
    if (WordCount > 0 && misses >= WordCount) {
        shown.EndReached = true;
        CurrentWord = Ended;
    }
    return shown;
}

namespace {

// Percent of `count` out of `places`, rounded half to even.
std::uint8_t RatioOf(std::uint64_t count, std::uint64_t places) {
    const std::uint64_t num = count * 100;
    std::uint64_t ratio = num / places;
    const std::uint64_t twiceRest = 2 * (num % places);
    if (twiceRest > places || (twiceRest == places && ratio % 2 == 1)) ++ratio;
    return static_cast<std::uint8_t>(ratio);
}

// Place by place, a place being a character as the learner counts it (a letter with its
// accents), whatever bytes the vocabulary's encoding gives it. `marks`, when given, receives
// per place of the expected text whether it is a mismatch.
std::uint64_t MatchingPlaces(const TPreparedText& given, const TPreparedText& wanted,
                             std::vector<bool>* marks) {
    if (marks) marks->assign(wanted.Characters(), true);
    std::uint64_t count = 0;
    for (std::size_t p = 0; p < wanted.Characters() && p < given.Characters(); ++p) {
        if (given.Character(p) != wanted.Character(p) && !given.FoldsLike(p, wanted, p)) continue;
        ++count;
        if (marks) (*marks)[p] = false;
    }
    return count;
}

TPreparedText Prepared(const std::string& text, TFolding folding) {
    return TPreparedText(text, Platform::VocabularyEncoding(), folding);
}

std::vector<TPreparedText> Prepared(const std::vector<std::string>& texts, TFolding folding) {
    std::vector<TPreparedText> prepared;
    prepared.reserve(texts.size());
    for (const std::string& text : texts) prepared.push_back(Prepared(text, folding));
    return prepared;
}

}  // namespace

std::uint8_t MatchRatio(const std::string& answer, const std::string& expected) {
    return MatchRatio(answer, expected, TFolding{});
}

std::uint8_t MatchRatio(const std::string& answer, const std::string& expected, TFolding folding) {
    return MatchRatio(Prepared(answer, folding), Prepared(expected, folding));
}

std::uint8_t MatchRatio(const TPreparedText& answer, const TPreparedText& expected) {
    if (expected.Text().empty()) return 0;
    return RatioOf(MatchingPlaces(answer, expected, nullptr), expected.Characters());
}

std::vector<bool> MismatchedPlaces(const std::string& answer, const std::string& expected,
                                   TFolding folding) {
    std::vector<bool> marks;
    MatchingPlaces(Prepared(answer, folding), Prepared(expected, folding), &marks);
    return marks;
}

bool SameAnswer(const std::string& answer, const std::string& expected, TFolding folding) {
    return SameAnswer(Prepared(answer, folding), Prepared(expected, folding));
}

bool SameAnswer(const TPreparedText& answer, const TPreparedText& expected) {
    return answer.Text() == expected.Text() || answer.FoldsLike(expected);
}

TJudgement Judge(const std::string& answer, const std::vector<std::string>& expected,
                 TFolding folding) {
    return Judge(Prepared(answer, folding), Prepared(expected, folding));
}

TJudgement Judge(const TPreparedText& answer, const std::vector<TPreparedText>& expected) {
    TJudgement judgement;
    if (expected.empty()) return judgement;
    long long sum = 0;
    int closestRatio = -1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (SameAnswer(answer, expected[i])) {
            judgement.Exact = true;
            continue;
        }
        const int ratio = MatchRatio(answer, expected[i]);
        sum += ratio;
        if (ratio > closestRatio) {
            closestRatio = ratio;
            judgement.Closest = i;
        }
    }
    judgement.Average = static_cast<int>(sum / static_cast<long long>(expected.size()));
    return judgement;
}

TClosestAnswer ClosestAnswer(const std::string& answer, const std::string& closest,
                             TFolding folding) {
    return ClosestAnswer(Prepared(answer, folding), Prepared(closest, folding));
}

TClosestAnswer ClosestAnswer(const TPreparedText& answer, const TPreparedText& closest) {
    TClosestAnswer shown;
    shown.Places.reserve(closest.Characters());
    for (std::size_t p = 0; p < closest.Characters(); ++p)
        shown.Places.emplace_back(closest.Character(p));
    MatchingPlaces(answer, closest, &shown.Differs);
    return shown;
}

TCheck CheckAnswer(const std::string& answer) {
    TCheck check;
    // With no word being asked (after the end message, after a selection that chose nothing,
    // after a smaller vocabulary was loaded) there is nothing to compare with, and the word
    // that CurrentWord may name is not the one whose answers are expected.
    if (ExpectedAnswers.empty() || !AskingWord()) {
        check.Message = NoEquivalentMessage + Platform::InMessage(answer);
        return check;
    }

    const TFolding folding = FoldingOfOptions();
    const TPreparedText given = Prepared(answer, folding);
    const std::vector<TPreparedText> expected = Prepared(ExpectedAnswers, folding);
    const TJudgement judgement = Judge(given, expected);
    const bool exact = judgement.Exact;
    check.Checked = true;
    check.Exact = exact;
    check.Average = judgement.Average;
    check.Joined = Joined(ExpectedAnswers);
    check.EqulsLines = EqulsLinesOfExpected();
    check.AskedWordText = Vocabulary[static_cast<std::size_t>(CurrentWord)].Word;
    if (exact)
        check.Result = ExactResult;
    else
        check.Result =
            "Some errors, average ratio of succes: " + std::to_string(check.Average) + "%";
    if (!exact && judgement.Closest && LearningOptions::Options.ShowClosestAnswer)
        check.Closest = ClosestAnswer(given, expected[*judgement.Closest]);
    return check;
}

TRecorded RecordAnswer(const TAnswer& answer) {
    TRecorded recorded;
    VocEngine::TVocWord& word = Vocabulary[static_cast<std::size_t>(answer.Index)];
    const std::int32_t today = Platform::Today();
    recorded.Id = word.Id;
    recorded.ScoreBefore = word.Score;
    recorded.ScheduleBefore = Schedule::HeldFor(word.Id);
    recorded.History = {today,        word.Id,     answer.Exact ? std::uint8_t{100} : answer.Match,
                        answer.Exact, answer.Mode, answer.HistoryGrade};
    // First: it is the last step that can run out of memory.
    Schedule::RecordAnswer(answer.Index, answer.Grade, today);
    AnswerHistory::RecordAnswer(word.Id, answer.Exact, answer.Match, answer.Mode,
                                answer.HistoryGrade);
    // A word hidden meanwhile stays hidden rather than wrapping round to a new word.
    if (answer.Exact && word.Score < VocEngine::HiddenScore) {
        VocEngine::SetScore(answer.Index, static_cast<std::uint8_t>(word.Score + 1));
        recorded.Raised = true;
        ScoreChanged = true;
    }
    return recorded;
}

void RecordAnswer(const TCheck& check) {
    if (!check.Checked || !AskingWord()) return;
    RecordAnswer(TAnswer{CurrentWord, check.Exact, static_cast<std::uint8_t>(check.Average),
                         Memory::GradeOf(check.Exact)});
    // The check is whole: only now does it count.
    ForgetExpectedAnswers();
    if (check.Exact) ScoreChanged = true;
}

void TakeBackAnswer(const TRecorded& recorded) {
    if (recorded.Raised) {
        // Only a score still as the answer left it: a word changed since keeps its change.
        const std::int32_t index = VocEngine::IndexOfId(recorded.Id);
        if (index >= 0 &&
            Vocabulary[static_cast<std::size_t>(index)].Score == recorded.ScoreBefore + 1)
            VocEngine::SetScore(index, recorded.ScoreBefore);
    }
    Schedule::PutBack(recorded.Id, recorded.ScheduleBefore);
    AnswerHistory::TakeBackLastAnswer(recorded.History);
}

std::vector<std::string> FillEqulsList() {
    std::vector<std::string> lines = EqulsLinesOfExpected();
    ForgetExpectedAnswers();
    return lines;
}

std::string AnswerLogLine(const TCheck& check) {
    int score = 0;
    if (AskingWord()) score = Vocabulary[static_cast<std::size_t>(CurrentWord)].Score;
    return check.AskedWordText + " [" + std::to_string(score) + "]  = " + check.Joined;
}

void ResetTeacher() {
    AskedList.clear();
    SyncMarks();
}

void HideAskedWord() {
    if (AskingWord()) VocEngine::SetScore(CurrentWord, VocEngine::HiddenScore);
}

void ClearAllScores() {
    // Only the scores that change are set: a step costs the words it changes.
    const std::size_t count = Vocabulary.size();
    for (std::size_t i = 0; i < count; ++i)
        if (Vocabulary[i].Score != 0) VocEngine::SetScore(static_cast<std::int32_t>(i), 0);
}

void ClearTeacher() {
    AskedList.clear();
    AskedList.shrink_to_fit();
    askedCount.clear();
    askedMany.clear();
    marked.clear();
    CurrentWord = NoWord;
    askedId = 0;
    askedText.clear();
    ForgetExpectedAnswers();
    ScoreChanged = false;
    Schedule::ForgetSchedule();
}

}  // namespace Teacher
