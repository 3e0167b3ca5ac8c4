/*
 * Wraps the shared formulas in plain doubles and guards their inputs: days are kept from going
 * negative and stabilities within their limits. A word's state comes from Start at its first
 * answer and passes through Next at each later one; DueDay then turns its stability into a
 * calendar day.
 */
#include "teacher/Memory.h"

#include <algorithm>
#include <cmath>

#include "teacher/MemoryFormula.h"

namespace Memory {

const TParameters DefaultParameters = {
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542,
};

namespace {

struct TRange {
    double low;
    double high;
};
// fsrs-rs's ranges, for one relearning step and the same-day formula in use.
constexpr TRange Ranges[ParameterCount] = {
    {MinStability, 100},
    {MinStability, 100},
    {MinStability, 100},
    {MinStability, 100},
    {MinDifficulty, MaxDifficulty},
    {0.001, 4},
    {0.001, 4},
    {0.001, 0.75},
    {0, 4.5},
    {0, 0.8},
    {0.001, 3.5},
    {0.001, 5},
    {0.001, 0.25},
    {0.001, 0.9},
    {0, 4},
    {0, 1},
    {1, 6},
    {0, 2},
    {0, 2},
    {0.01, 0.8},
    {0.1, 0.8},
};

}  // namespace

TGrade GradeOf(bool exact) { return exact ? TGrade::Good : TGrade::Again; }

// A recorded value outside 1 to 4, such as 0, counts as no grade, and the exactness of the answer
// decides.
TGrade GradeOf(bool exact, std::uint8_t recorded) {
    if (recorded >= static_cast<std::uint8_t>(TGrade::Again) &&
        recorded <= static_cast<std::uint8_t>(TGrade::Easy))
        return static_cast<TGrade>(recorded);
    return GradeOf(exact);
}

// The finite test comes first because clamp would let a NaN through. An infinite value also
// becomes the default, not the nearer end.
TParameters Clipped(TParameters w) {
    for (int i = 0; i < ParameterCount; ++i)
        w[i] = std::isfinite(w[i]) ? std::clamp(w[i], Ranges[i].low, Ranges[i].high)
                                   : DefaultParameters[i];
    return w;
}

// A NaN or infinity fails too, since Clipped replaces it with a finite default that cannot equal
// it.
bool Usable(const TParameters& w) { return Clipped(w) == w; }

double Recall(const TParameters& w, double elapsedDays, double stability) {
    return Formula::Recall(w.data(), std::max(elapsedDays, 0.0),
                           std::clamp(stability, MinStability, MaxStability));
}

double IntervalDays(const TParameters& w, double stability, double target) {
    return Formula::Interval(w.data(), std::clamp(stability, MinStability, MaxStability), target);
}

TState Start(const TParameters& w, TGrade grade) {
    TState state;
    Formula::Start(w.data(), static_cast<int>(grade), state.Stability, state.Difficulty);
    return state;
}

// The state is taken by value and changed in place by the formula, so the caller's copy stays as
// it was.
TState Next(const TParameters& w, TState state, double elapsedDays, TGrade grade) {
    Formula::Step(w.data(), std::max(elapsedDays, 0.0), static_cast<int>(grade), state.Stability,
                  state.Difficulty);
    return state;
}

std::int32_t DueDay(const TParameters& w, double stability, std::int32_t lastDay, double target) {
    // Recall is below the target on the first whole day past the interval.
    const double days = std::floor(IntervalDays(w, stability, target)) + 1;
    // Capping before the cast keeps a huge interval within the integer's range. An interval of 3.7
    // days gives 4 days after lastDay, and one of 0.2 gives the next day.
    const double capped = std::clamp(days, 1.0, MaxStability);
    return lastDay + static_cast<std::int32_t>(capped);
}

}  // namespace Memory
