#pragma once
// The memory model behind "Due words first": for each word a stability S (the days after which
// the learner still recalls it with probability 0.9) and a difficulty D (1 to 10), moved by
// every graded answer, and the forgetting curve R(t, S) = (1 + f·t/S)^(−w20) with
// f = 0.9^(−1/w20) − 1. A word is due once its predicted recall has fallen below the learner's
// retention target. The formulas and the 21 default parameters are those of FSRS-6 as the
// fsrs-rs library (BSD-3-Clause) defines them, so that its published values hold here too.
// No widget and no file here: the schedule keeps the states, the fit finds the parameters.
#include <array>
#include <cstdint>

namespace Memory {

constexpr int ParameterCount = 21;
using TParameters = std::array<double, ParameterCount>;
extern const TParameters DefaultParameters;

enum class TGrade : std::uint8_t { Again = 1, Hard = 2, Good = 3, Easy = 4 };

struct TState {
    double Stability = 0;  // days
    double Difficulty = 0;
    bool operator==(const TState&) const = default;
};

constexpr double MinStability = 0.001;
constexpr double MaxStability = 36500;
constexpr double MinDifficulty = 1;
constexpr double MaxDifficulty = 10;

// The learner's retention target: its range and default.
constexpr double LowestTarget = 0.70;
constexpr double HighestTarget = 0.97;
constexpr double DefaultTarget = 0.90;

// The grade of a typed answer. A wrong answer is "Again" whatever its match: the learner did
// not produce the word, and counting a near miss as recalled made the model promise more than
// the next answers kept (measured in the scheduling benchmark).
TGrade GradeOf(bool exact);
// The grade a record of the answer history stands for: the learner's own (1 Again to 4 Easy, as
// the Study window records it), or else that of a typed answer.
TGrade GradeOf(bool exact, std::uint8_t recorded);

// Parameters kept within the ranges fsrs-rs allows, so that no fit and no file can give a
// curve that rises, a stability that grows after a lapse, or a division by zero.
TParameters Clipped(TParameters w);
// Whether `w` are usable as they stand (finite, and within those ranges).
bool Usable(const TParameters& w);

// The predicted recall after `elapsedDays` days at stability `stability`.
double Recall(const TParameters& w, double elapsedDays, double stability);
// The days after which recall falls to `target` (not rounded).
double IntervalDays(const TParameters& w, double stability, double target);

// The state after a word's first answer.
TState Start(const TParameters& w, TGrade grade);
// The state after an answer `elapsedDays` days after the previous one (0: the same day).
TState Next(const TParameters& w, TState state, double elapsedDays, TGrade grade);

// The first day on which the recall of a word last answered on `lastDay` is below `target`:
// never the day of the answer itself.
std::int32_t DueDay(const TParameters& w, double stability, std::int32_t lastDay, double target);

}  // namespace Memory
