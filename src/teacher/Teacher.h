#pragma once
// The Teacher: picks the word to ask (low scores first, never a hidden word, never one asked
// since the last reset), grades the learner's answer and keeps the scores.
// Nothing here touches a widget: each operation returns what the Teacher page and the
// equivalents window show, and the page applies it in the order the asking demands.
// Every operation either completes or, when memory runs out (the counts of a large
// vocabulary, a long word), throws std::bad_alloc having changed nothing: the page's handler
// is then abandoned with the "Out of memory" box, and the learner goes on.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "teacher/AnswerHistory.h"
#include "teacher/Folding.h"
#include "teacher/Memory.h"
#include "teacher/Schedule.h"

namespace Teacher {

// "No word" in AskedList and CurrentWord.
constexpr std::int32_t NoWord = 2147483647;
// CurrentWord after the end message.
constexpr std::int32_t Ended = -1;

constexpr int CandidateDraws = 20;  // fresh draws examined by one selection
constexpr int MissThreshold = 40;   // consecutive draws of asked words that stop a selection

// One entry per selection since the last reset: the chosen index, or NoWord.
extern std::vector<std::int32_t> AskedList;
extern std::int32_t CurrentWord;
// The texts of the current word's equivalents, in Equls order.
extern std::vector<std::string> ExpectedAnswers;
// Set by every exact answer, never cleared while the program runs.
extern bool ScoreChanged;

extern const char* const EndMessage;
extern const char* const ExactResult;
extern const char* const NoEquivalentMessage;

// What a selection shows.
struct TSelection {
    bool Chosen = false;  // AskedWordText goes into the asked-word label
    std::string AskedWordText;
    bool EndReached = false;  // then: the end message, and the Next button disabled
};
TSelection SelectNextWord();

// With "Show the closest answer": the accepted answer nearest to a wrong one, place by place
// (a place being a character as MatchRatio counts it), and which places MatchRatio counted as
// mismatches.
struct TClosestAnswer {
    std::vector<std::string> Places;
    std::vector<bool> Differs;
};

// What a check shows. With Checked false only Message is shown (in a message box); otherwise
// the equivalents window gets EqulsLines, AskedWordText, Result and, when there is one, Closest,
// and is shown modally, after which the answer field is emptied and AnswerLogLine is appended
// to the log.
struct TCheck {
    bool Checked = false;
    std::string Message;
    std::vector<std::string> EqulsLines;
    std::string AskedWordText;
    std::string Result;
    bool Exact = false;
    int Average = 0;
    std::string Joined;  // the expected texts separated by ", "
    std::optional<TClosestAnswer> Closest;
};
// `answer` is trimmed and not empty. Changes nothing: RecordAnswer below records the check.
TCheck CheckAnswer(const std::string& answer);

// One answer to the word at the valid `Index`, as the side files of the vocabulary keep it:
// the schedule's grade, and the history's record (the way of asking, the grade the learner
// chose, if any; an exact answer is recorded as a full match).
struct TAnswer {
    std::int32_t Index = 0;
    bool Exact = false;
    std::uint8_t Match = 0;
    Memory::TGrade Grade = Memory::TGrade::Again;
    AnswerHistory::TMode Mode = AnswerHistory::TMode::Typed;
    std::uint8_t HistoryGrade = AnswerHistory::NoGrade;
};
// What RecordAnswer changed, for TakeBackAnswer.
struct TRecorded {
    std::int32_t Id = 0;
    std::optional<Schedule::TEntry> ScheduleBefore;
    AnswerHistory::TAnswer History;
    bool Raised = false;  // the exact answer raised the score
    std::uint8_t ScoreBefore = 0;
};
// Writes the answer to the schedule, then to the answer history, and raises the word's score
// after an exact answer (a hidden word stays hidden), which sets ScoreChanged. When memory
// runs out in the schedule, throws std::bad_alloc having changed nothing.
TRecorded RecordAnswer(const TAnswer& answer);
// The Teacher page's check, for the word being asked: recorded as above, and the answers it
// expected forgotten. Nothing for a check that was no check.
void RecordAnswer(const TCheck& check);
// Takes the answer back from both side files, and the score it raised while the word still
// holds it.
void TakeBackAnswer(const TRecorded& recorded);

// Share of the expected text's positions at which the answer has the same byte, in percent,
// rounded half to even; 0 for an empty expected text.
std::uint8_t MatchRatio(const std::string& answer, const std::string& expected);
// The same with the learning options' folding: a place matches when both characters fold
// alike. With no folding it is the ratio above.
std::uint8_t MatchRatio(const std::string& answer, const std::string& expected, TFolding folding);
// Per place of the expected text: whether the ratio above counts it as a mismatch.
std::vector<bool> MismatchedPlaces(const std::string& answer, const std::string& expected,
                                   TFolding folding);
// Whether the answer counts as exact: the same bytes, or, with folding, the same folded text.
bool SameAnswer(const std::string& answer, const std::string& expected, TFolding folding);

// The same on texts prepared once with the folding (the checks compare one answer with several
// texts).
std::uint8_t MatchRatio(const TPreparedText& answer, const TPreparedText& expected);
bool SameAnswer(const TPreparedText& answer, const TPreparedText& expected);

// An answer against the texts a word expects, by the rules of CheckAnswer and the given folding:
// whether one of them is the same answer, the average of the others' MatchRatio over all of
// them, and which of the others matches best (the first of equals; none when all are the same
// answer). CheckAnswer grades with it, and so do the other ways of asking.
struct TJudgement {
    bool Exact = false;
    int Average = 0;
    std::optional<std::size_t> Closest;
};
TJudgement Judge(const std::string& answer, const std::vector<std::string>& expected,
                 TFolding folding);
TJudgement Judge(const TPreparedText& answer, const std::vector<TPreparedText>& expected);
// The closest answer as "Show the closest answer" shows it.
TClosestAnswer ClosestAnswer(const std::string& answer, const std::string& closest,
                             TFolding folding);
TClosestAnswer ClosestAnswer(const TPreparedText& answer, const TPreparedText& closest);

// The lines of the equivalents list, «text (note)»; empties ExpectedAnswers.
std::vector<std::string> FillEqulsList();

// The answer log's line for a check, with the word's score as it stands now.
std::string AnswerLogLine(const TCheck& check);

// Forgets the asked words. The page then enables the Next button and empties the log.
void ResetTeacher();

// Hides the word being asked (score 255); does nothing when no word is being asked.
// Inside an undo step (engine/History.h) the score it replaces is recorded.
void HideAskedWord();

// Every word's score back to 0, hidden words included, which are asked again. The words
// asked since the last reset stay asked, and ScoreChanged stays as it was. Inside an undo
// step the scores it replaces are recorded.
void ClearAllScores();

// Words due today by the schedule (engine of "Due words first"): visible, not yet answered.
std::size_t DueWordCount();

// True while CurrentWord designates a word of the table.
bool AskingWord();

// Program start and end: the unit's state as at start.
void ClearTeacher();

}  // namespace Teacher
