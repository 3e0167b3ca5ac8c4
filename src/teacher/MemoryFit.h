#pragma once
// Fitting the memory model's 21 parameters to one learner's own answers, and measuring how
// well a set of parameters predicts them. Pure computation on copies: the schedule runs a fit
// on a worker thread and takes its result back on the event loop.
//
// What is learned from: each word's answers in time order. The first answer starts the word's
// state; every later answer moves it. An answer on a later day than the word's previous one is
// scored (the model's predicted recall against whether it was exact); an answer on the same day
// moves the state by the same-day formula and is not scored, since a history kept by day cannot
// say how much time passed, as srs-benchmark leaves out its same-day reviews from the loss.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "teacher/AnswerHistory.h"
#include "teacher/Memory.h"

namespace MemoryFit {

struct TReview {
    std::int32_t Day = 0;
    Memory::TGrade Grade = Memory::TGrade::Again;
};
// One word's answers, oldest first.
using TCard = std::vector<TReview>;
using TCards = std::vector<TCard>;

// The history's answers grouped by word, each word's in the order given (the history's own,
// which is the order they were given in), words in the order of their first answer.
TCards CardsOf(const AnswerHistory::TAnswers& answers);

// The answers a fit scores.
std::size_t ScoredReviews(const TCards& cards);

// Below this many scored answers the defaults stay. It is what FSRS's own optimiser asks for,
// and in the scheduling benchmark a fit on a learner's first 400 predicted the later answers
// better than the defaults for 63 % of the simulated learners (on the first 100: for 42 %).
constexpr std::size_t LeastReviews = 400;
// A fit is made again once the scored answers have grown by a quarter.
constexpr double RefitGrowth = 1.25;

struct TMetrics {
    std::size_t Reviews = 0;  // scored answers measured
    double LogLoss = 0;
    double RmseBins = 0;   // srs-benchmark's: binned by interval, answers so far and lapses
    double Predicted = 0;  // mean predicted recall
    double Actual = 0;     // share of them that were exact
};
// How well `w` predicts the scored answers from `fromDay` to `toDay` (both included); the
// words' earlier answers still move their states.
TMetrics Evaluate(const TCards& cards, const Memory::TParameters& w,
                  std::int32_t fromDay = std::numeric_limits<std::int32_t>::min(),
                  std::int32_t toDay = std::numeric_limits<std::int32_t>::max());

// Adam on the exact gradient of the log loss (plus fsrs-rs's pull towards the defaults) over
// the scored answers before `untilDay`, starting from the defaults, with the first
// stabilities found first by a search of their own, as fsrs-rs does. Deterministic.
Memory::TParameters Optimise(const TCards& cards,
                             std::int32_t untilDay = std::numeric_limits<std::int32_t>::max());

struct TFit {
    bool Better = false;             // the fit predicted the held-out answers better
    Memory::TParameters Parameters;  // to use: fitted when Better, else the defaults
    TMetrics Fitted;                 // on the held-out answers
    TMetrics Default;
    std::size_t Scored = 0;  // scored answers in all
};
// Holds out the latest fifth of the scored answers (by day), fits on the rest, and when the fit
// predicts the held-out part better than the defaults, fits again on everything.
TFit Fit(const TCards& cards);

}  // namespace MemoryFit
