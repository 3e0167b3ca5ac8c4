// The memory model against the values fsrs-rs's own tests publish for its default parameters,
// and the fit against answers simulated with parameters it has to find again.
#include "teacher/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "teacher/MemoryFit.h"

namespace {

using Memory::DefaultParameters;
using Memory::TGrade;
using Memory::TState;

constexpr double Near = 2e-4;  // fsrs-rs computes in single precision

TEST(MemoryModel, ForgettingCurveAndIntervalsMatchFsrsRs) {
    const double t[] = {0, 1, 2, 3, 4, 5};
    const double s[] = {1, 2, 3, 4, 4, 2};
    const double r[] = {1.0, 0.9403443, 0.9253786, 0.9185229, 0.9, 0.8261359};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(Memory::Recall(DefaultParameters, t[i], s[i]), r[i], Near) << i;
    // The interval is where the curve meets the target, whatever the stability.
    for (const double stability : {1.0, 2.0, 5.0, 121.01552})
        for (const double target : {0.6, 0.8, 0.9, 0.95}) {
            const double days = Memory::IntervalDays(DefaultParameters, stability, target);
            EXPECT_NEAR(Memory::Recall(DefaultParameters, days, stability), target, 1e-9);
        }
    EXPECT_NEAR(Memory::IntervalDays(DefaultParameters, 7, 0.9), 7, 1e-9);
}

TEST(MemoryModel, FirstAnswerStartsTheStateAsFsrsRs) {
    const auto& w = DefaultParameters;
    for (int g = 1; g <= 4; ++g) {
        const TState state = Memory::Start(w, static_cast<TGrade>(g));
        EXPECT_DOUBLE_EQ(state.Stability, w[g - 1]);
        EXPECT_NEAR(state.Difficulty, std::clamp(w[4] - std::exp(w[5] * (g - 1)) + 1, 1.0, 10.0),
                    1e-12);
    }
}

TEST(MemoryModel, NextStatesMatchFsrsRs) {
    // From stability 5: a lapse at difficulty g and recall r, a recall graded g at difficulty
    // g, and the same-day answer graded g (fsrs-rs's test_next_stability and
    // test_next_difficulty, which pair the grade with the difficulty this way).
    const double r[] = {0.9, 0.8, 0.7, 0.6};
    const double afterRecall[] = {25.602541, 28.226582, 58.656002, 127.226685};
    const double afterLapse[] = {1.0525396, 1.1894329, 1.3680838, 1.584989};
    const double sameDay[] = {1.596818, 5.0, 5.0, 8.12961};
    const double difficulty[] = {8.341763, 6.6659956, 4.990228, 3.3144615};
    const auto& w = DefaultParameters;
    for (int g = 1; g <= 4; ++g) {
        const double elapsed = [&] {
            // The elapsed days that give recall r[g - 1] at stability 5.
            return Memory::IntervalDays(w, 5, r[g - 1]);
        }();
        const TState from{5, static_cast<double>(g)};
        if (g > 1) {
            EXPECT_NEAR(Memory::Next(w, from, elapsed, static_cast<TGrade>(g)).Stability,
                        afterRecall[g - 1], 1e-3)
                << g;
        }
        EXPECT_NEAR(Memory::Next(w, from, elapsed, TGrade::Again).Stability, afterLapse[g - 1],
                    Near)
            << g;
        EXPECT_NEAR(Memory::Next(w, {5, 5}, 0, static_cast<TGrade>(g)).Stability, sameDay[g - 1],
                    1e-3)
            << g;
        EXPECT_NEAR(Memory::Next(w, {5, 5}, 3, static_cast<TGrade>(g)).Difficulty,
                    difficulty[g - 1], Near)
            << g;
    }
}

TEST(MemoryModel, ClippingKeepsEveryParameterUsable) {
    Memory::TParameters wild = DefaultParameters;
    wild[0] = -1;
    wild[13] = 7;
    wild[20] = std::nan("");
    const Memory::TParameters clipped = Memory::Clipped(wild);
    EXPECT_FALSE(Memory::Usable(wild));
    EXPECT_TRUE(Memory::Usable(clipped));
    EXPECT_DOUBLE_EQ(clipped[0], Memory::MinStability);
    EXPECT_DOUBLE_EQ(clipped[13], 0.9);
    EXPECT_DOUBLE_EQ(clipped[20], DefaultParameters[20]);
    EXPECT_TRUE(Memory::Usable(DefaultParameters));
}

// A learner whose memory follows `truth`, asked by a schedule that uses the defaults at
// target 0.9: ten new words a day, every due word asked, a wrong answer asked again the same
// day, as the Teacher does. Pass/fail answers, as Tolvane's typed ones.
MemoryFit::TCards Simulate(const Memory::TParameters& truth, int words, int days, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> chance(0, 1);
    struct TWord {
        TState truth, model;
        std::int32_t last = 0, due = 0;
    };
    std::vector<TWord> state(static_cast<std::size_t>(words));
    MemoryFit::TCards cards(static_cast<std::size_t>(words));
    const auto answer = [&](std::size_t i, std::int32_t day, bool recalled) {
        TWord& word = state[i];
        const TGrade grade = recalled ? TGrade::Good : TGrade::Again;
        if (cards[i].empty()) {
            word.truth = Memory::Start(truth, grade);
            word.model = Memory::Start(DefaultParameters, grade);
        } else {
            word.truth = Memory::Next(truth, word.truth, day - word.last, grade);
            word.model = Memory::Next(DefaultParameters, word.model, day - word.last, grade);
        }
        cards[i].push_back({day, grade});
        word.last = day;
        word.due = Memory::DueDay(DefaultParameters, word.model.Stability, day, 0.9);
    };
    for (std::int32_t day = 0; day < days; ++day) {
        for (std::size_t i = 0; i < state.size(); ++i) {
            const bool fresh = cards[i].empty();
            if (fresh ? static_cast<std::int32_t>(i) / 10 != day : state[i].due > day) continue;
            const double p =
                fresh ? 0.75 : Memory::Recall(truth, day - state[i].last, state[i].truth.Stability);
            const bool recalled = chance(random) < p;
            answer(i, day, recalled);
            if (!recalled) answer(i, day, chance(random) < 0.9);
        }
    }
    return cards;
}

TEST(MemoryFitting, FindsTheParametersOfSimulatedAnswersAgain) {
    // A learner who remembers better than the defaults assume, and forgets faster after a lapse.
    Memory::TParameters truth = DefaultParameters;
    truth[0] = 0.6;
    truth[2] = 5.0;
    truth[8] = 2.3;
    truth[11] = 0.8;
    truth[20] = 0.3;
    const MemoryFit::TCards cards = Simulate(truth, 1500, 300, 11);
    ASSERT_GT(MemoryFit::ScoredReviews(cards), 8000u);
    const Memory::TParameters fitted = MemoryFit::Optimise(cards);
    // Parameters trade off against each other, so the test holds the states to account: the
    // stability after a few typical histories, within a quarter of the true one.
    struct TCase {
        const char* what;
        std::vector<std::pair<double, TGrade>> answers;  // days after the previous, grade
    };
    const TCase cases[] = {
        {"first answer wrong", {{0, TGrade::Again}}},
        {"first answer exact", {{0, TGrade::Good}}},
        {"exact after 3 days", {{0, TGrade::Good}, {3, TGrade::Good}}},
        {"three exact", {{0, TGrade::Good}, {4, TGrade::Good}, {15, TGrade::Good}}},
        {"lapse after 20 days", {{0, TGrade::Good}, {5, TGrade::Good}, {20, TGrade::Again}}},
    };
    double worstDefault = 0;
    for (const TCase& c : cases) {
        TState t = Memory::Start(truth, c.answers[0].second);
        TState f = Memory::Start(fitted, c.answers[0].second);
        for (std::size_t i = 1; i < c.answers.size(); ++i) {
            t = Memory::Next(truth, t, c.answers[i].first, c.answers[i].second);
            f = Memory::Next(fitted, f, c.answers[i].first, c.answers[i].second);
        }
        EXPECT_NEAR(f.Stability / t.Stability, 1.0, 0.25)
            << c.what << ": " << f.Stability << " for " << t.Stability;
        TState d = Memory::Start(DefaultParameters, c.answers[0].second);
        for (std::size_t i = 1; i < c.answers.size(); ++i)
            d = Memory::Next(DefaultParameters, d, c.answers[i].first, c.answers[i].second);
        worstDefault = std::max(worstDefault, std::abs(d.Stability / t.Stability - 1));
    }
    // The defaults themselves miss by far more: the fit had something to find.
    EXPECT_GT(worstDefault, 0.5);
    // And it predicts these answers as well as the truth does.
    EXPECT_LT(MemoryFit::Evaluate(cards, fitted).LogLoss,
              MemoryFit::Evaluate(cards, truth).LogLoss + 0.005);
}

TEST(MemoryFitting, KeepsTheDefaultsWhenTheFitDoesNotPredictBetter) {
    // Answers that follow the defaults exactly: nothing to gain on the held-out days.
    const MemoryFit::TCards cards = Simulate(DefaultParameters, 400, 200, 5);
    const MemoryFit::TFit fit = MemoryFit::Fit(cards);
    EXPECT_GT(fit.Fitted.Reviews, 0u);
    if (!fit.Better) {
        EXPECT_EQ(fit.Parameters, DefaultParameters);
    }
    EXPECT_LE(fit.Better ? fit.Fitted.LogLoss : fit.Default.LogLoss, fit.Default.LogLoss);
    // Too little history: nothing is held out or fitted.
    const MemoryFit::TFit none = MemoryFit::Fit({{{1, TGrade::Good}}});
    EXPECT_FALSE(none.Better);
    EXPECT_EQ(none.Parameters, DefaultParameters);
}

}  // namespace
