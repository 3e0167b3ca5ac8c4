#pragma once
// The sessions of the "Study" window: which word comes next and what each answer does. The
// memory model's due words come first (the lowest predicted recall first), then new words up to
// the day's limit, lowest score first as the Teacher asks; a word answered wrong comes back a few
// words later. Every answer is recorded in the answer history with the way it was asked and its
// grade, goes to the memory model, and raises the word's score when it was right (exact, or graded
// Good or Easy), as the Teacher's exact answers do. The last answers can be taken back, one by one.
// No widget here: the window shows what these give.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "teacher/AnswerHistory.h"
#include "teacher/StudyMemory.h"
#include "teacher/Teacher.h"

namespace Study {

enum class TMode : std::uint8_t { Flashcards = 0, Choice = 1, Typed = 2 };
constexpr int ModeCount = 3;
// Words of the first language asked for the second, the other way, both ways (each word of
// either language asked for the other), or mixed (each pair of equivalents once, the way drawn
// at random).
enum class TDirection : std::uint8_t { FirstToSecond = 0, SecondToFirst = 1, Both = 2, Mixed = 3 };
constexpr int DirectionCount = 4;

constexpr int DefaultNewPerDay = 20;
constexpr int MostNewPerDay = 9999;
// The options of a multiple choice: the right one and up to three others.
constexpr std::size_t ChoiceCount = 4;
// A word answered wrong is asked again after this many others (or last, when fewer are left).
constexpr std::size_t ComesBackAfter = 3;

// An equivalent as an answer shows it.
struct TEquivalent {
    std::string Text;
    std::string Pron;
    std::string Note;  // of the link from the asked word, or else of the link back
};

struct TQuestion {
    std::int32_t Id = 0;
    std::string Word;
    std::string Pron;
    std::uint8_t Target = 0;  // the language of the answers
    std::vector<TEquivalent> Answers;
    // Multiple choice: the texts of the options, one of them an equivalent.
    std::vector<std::string> Options;
    int RightOption = -1;
    bool New = false;  // never answered before
};

struct TProgress {
    int Answered = 0;  // this session, a word answered twice counting twice
    int Right = 0;     // exact, a right choice, or graded Good or Easy
    int Left = 0;      // words still to ask, the current one included
    int NewLeft = 0;   // of them, the words never answered before
};

// A new session over the vocabulary in use: the words of `lang1` and `lang2` (ids; 255 any
// language) in `direction`, with at most `newPerDay` new words today, those already begun
// today counted. Forgets the answers that could be taken back.
void Begin(std::uint8_t lang1, std::uint8_t lang2, TDirection direction, int newPerDay);
// The word to ask now; nothing when the session has none left.
const TQuestion* Current();
TProgress Progress();

// Each answers the current word (there must be one) and moves on to the next.
void AnswerFlashcard(TGrade grade);
// The option's number, 0 to Options.size() - 1; true when it was the right one.
bool AnswerChoice(int option);

struct TTypedVerdict {
    bool Exact = false;
    int Average = 0;  // as the Teacher's verdict gives it
    std::string Answer;
    // The accepted answer nearest to a wrong one, its differing places marked.
    std::optional<Teacher::TClosestAnswer> Closest;
};
// The answer is trimmed; an empty one is a wrong answer with nothing typed.
TTypedVerdict AnswerTyped(const std::string& answer);

// Takes back the last answer not taken back yet: its score, its schedule, its record, and the
// word is current again. False when there is none.
bool TakeBack();
bool CanTakeBack();

// The word table changed (words added, changed, taken away, another table): the words offered
// as choices are gathered again. The words asked are found by id and need nothing.
void TableChanged();

// Whether a score changed since the session began or the vocabulary was last saved for it.
bool ScoresChanged();
void ScoresSaved();

// The number of words answered on `today` and on no other day: the new words begun today.
int NewWordsBegunOn(const AnswerHistory::TAnswers& answers, std::int32_t today);

// Program start and end, and tests.
void ClearStudy();

}  // namespace Study
