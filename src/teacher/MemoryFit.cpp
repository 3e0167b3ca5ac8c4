/*
 * Fits the memory model's parameters to a learner's own answers and judges whether the result
 * predicts better than the defaults. CardsOf groups the answers by word in day order, which the
 * rest relies on. Optimise first searches the starting stabilities alone, then moves all
 * parameters by gradient descent, running the shared formulas on numbers that carry their
 * derivatives. Evaluate replays the same histories with plain doubles to measure the error, and
 * Fit ties these together with a split between earlier and later days.
 */
#include "teacher/MemoryFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <unordered_map>

#include "teacher/MemoryFormula.h"

namespace MemoryFit {

namespace {

using Memory::ParameterCount;
using Memory::TParameters;

// Keeps every logarithm finite: a prediction that was certain and wrong costs about 13.8, not
// infinity.
constexpr double Epsilon = 1e-6;

// A value with its derivatives by the 21 parameters (forward-mode differentiation): one pass
// over a word's answers gives the exact gradient of every prediction on it.
struct TDual {
    double v = 0;
    std::array<double, ParameterCount> d{};
    TDual() = default;
    // A constant depends on no parameter, so its derivatives stay zero.
    TDual(double value) : v(value) {}  // NOLINT: constants mix freely with duals
};
double Value(const TDual& x) { return x.v; }

// The chain rule for a function of one dual: `value` is the new value and `factor` the outer
// derivative at x.
TDual Scaled(const TDual& x, double value, double factor) {
    TDual out(value);
    for (int i = 0; i < ParameterCount; ++i) out.d[i] = x.d[i] * factor;
    return out;
}
TDual operator-(const TDual& x) { return Scaled(x, -x.v, -1); }
TDual operator+(const TDual& a, const TDual& b) {
    TDual out(a.v + b.v);
    for (int i = 0; i < ParameterCount; ++i) out.d[i] = a.d[i] + b.d[i];
    return out;
}
TDual operator-(const TDual& a, const TDual& b) {
    TDual out(a.v - b.v);
    for (int i = 0; i < ParameterCount; ++i) out.d[i] = a.d[i] - b.d[i];
    return out;
}
TDual operator*(const TDual& a, const TDual& b) {
    TDual out(a.v * b.v);
    for (int i = 0; i < ParameterCount; ++i) out.d[i] = a.d[i] * b.v + b.d[i] * a.v;
    return out;
}
TDual operator/(const TDual& a, const TDual& b) {
    TDual out(a.v / b.v);
    const double inverse = 1 / b.v;
    // The quotient rule, (a' - q·b') / b, with the quotient q already computed as out.v.
    for (int i = 0; i < ParameterCount; ++i) out.d[i] = (a.d[i] - out.v * b.d[i]) * inverse;
    return out;
}
TDual operator+(const TDual& a, double b) {
    TDual out = a;
    out.v += b;
    return out;
}
TDual operator+(double a, const TDual& b) { return b + a; }
TDual operator-(const TDual& a, double b) { return a + -b; }
TDual operator-(double a, const TDual& b) { return -b + a; }
TDual operator*(const TDual& a, double b) { return Scaled(a, a.v * b, b); }
TDual operator/(const TDual& a, double b) { return a * (1 / b); }
TDual operator/(double a, const TDual& b) { return TDual(a) / b; }
TDual exp(const TDual& x) {
    const double e = std::exp(x.v);
    return Scaled(x, e, e);
}
// The base must be above zero, because the derivative takes its logarithm and divides by it.
TDual pow(const TDual& a, const TDual& b) {
    const double value = std::pow(a.v, b.v);
    const double la = std::log(a.v);
    TDual out(value);
    for (int i = 0; i < ParameterCount; ++i) out.d[i] = value * (b.d[i] * la + b.v * a.d[i] / a.v);
    return out;
}

// Parameter i as a dual with derivative 1 by itself.
std::array<TDual, ParameterCount> Variables(const TParameters& w) {
    std::array<TDual, ParameterCount> out;
    for (int i = 0; i < ParameterCount; ++i) {
        out[i] = TDual(w[i]);
        out[i].d[i] = 1;
    }
    return out;
}

double Probability(double r) { return std::clamp(r, Epsilon, 1 - Epsilon); }

bool Recalled(Memory::TGrade grade) { return grade != Memory::TGrade::Again; }

// fsrs-rs's spread of fitted parameters among its users: how hard the fit is pulled back.
constexpr TParameters Spread = {6.43, 9.66, 17.58, 27.85, 0.57, 0.28, 0.6,  0.12, 0.39, 0.18, 0.33,
                                0.3,  0.09, 0.16,  0.57,  0.25, 1.03, 0.31, 0.32, 0.14, 0.27};
// Weight of the pull towards the starting parameters; a larger value lets the answers move them
// less.
constexpr double Pull = 1.0;
constexpr double LearningRate = 4e-2;
constexpr int Epochs = 5;
constexpr std::size_t BatchReviews = 512;

// The log loss of the first later-day answers after a first answer of `grade`, at a first
// stability `s`: what the first stabilities are searched by.
struct TFirstGap {
    double elapsed;
    bool recalled;
};

// A sum, not a mean, which is enough because it is only compared between stabilities over the same
// list. The curve's shape comes from w, so only the stability varies.
double FirstLoss(const TParameters& w, const std::vector<TFirstGap>& gaps, double s) {
    double loss = 0;
    for (const TFirstGap& gap : gaps) {
        const double p = Probability(Memory::Recall(w, gap.elapsed, s));
        loss -= gap.recalled ? std::log(p) : std::log(1 - p);
    }
    return loss;
}

// The first stabilities on their own: a golden-section search of log S per first grade.
void SearchFirstStabilities(const TCards& cards, std::int32_t untilDay, TParameters& w) {
    std::map<int, std::vector<TFirstGap>> gaps;
    for (const TCard& card : cards) {
        // Only a second answer on a later day tells how long the first one lasted; a same-day
        // repeat would add a gap of zero days.
        if (card.size() < 2 || card[1].Day >= untilDay || card[1].Day <= card[0].Day) continue;
        gaps[static_cast<int>(card[0].Grade)].push_back(
            {static_cast<double>(card[1].Day - card[0].Day), Recalled(card[1].Grade)});
    }
    constexpr std::size_t LeastGaps = 20;
    for (const auto& [grade, list] : gaps) {
        // A grade with too few gaps keeps its default, as a handful of answers could push the
        // search to one of its ends.
        if (list.size() < LeastGaps) continue;
        // The search covers stabilities from 0.01 to 100 days. Each round keeps about 0.618 of the
        // range, so 40 rounds narrow the logarithm to about 4e-8.
        double low = std::log(0.01), high = std::log(100.0);
        const double ratio = (std::sqrt(5.0) - 1) / 2;
        for (int round = 0; round < 40; ++round) {
            const double a = high - ratio * (high - low), b = low + ratio * (high - low);
            if (FirstLoss(w, list, std::exp(a)) < FirstLoss(w, list, std::exp(b)))
                high = b;
            else
                low = a;
        }
        // Grades run from 1 to 4 and their first stabilities are parameters 0 to 3.
        w[grade - 1] = std::exp((low + high) / 2);
    }
    // A later first grade never remembers for less time than an earlier one.
    for (int i = 1; i < 4; ++i) w[i] = std::max(w[i], w[i - 1]);
}

// Groups predictions made in similar circumstances and compares each group's mean prediction with
// the share really recalled.
struct TBins {
    struct TBin {
        double predicted = 0;
        double actual = 0;
        std::size_t count = 0;
    };
    std::map<std::array<int, 3>, TBin> bins;
    void Add(double elapsed, int answers, int lapses, double p, bool y) {
        // Two bins per doubling of x + 1, so that large values share wide bins: 0 falls in bin 0,
        // 2 in bin 3, 4 in bin 4 and 9 in bin 6.
        const auto logBin = [](double x) {
            return static_cast<int>(std::floor(std::log(x + 1) / std::log(2.0) * 2));
        };
        TBin& bin = bins[{logBin(elapsed), logBin(answers), logBin(lapses)}];
        bin.predicted += p;
        bin.actual += y ? 1 : 0;
        ++bin.count;
    }
    double Rmse() const {
        double sum = 0;
        std::size_t n = 0;
        for (const auto& [key, bin] : bins) {
            const double gap = (bin.predicted - bin.actual) / static_cast<double>(bin.count);
            // Weighting by the count keeps a bin of one answer from mattering as much as a full
            // one. Four answers with predictions summing to 3.6 and three recalls have a gap of
            // 0.15 and add 0.09.
            sum += gap * gap * static_cast<double>(bin.count);
            n += bin.count;
        }
        return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
    }
};

}  // namespace

TCards CardsOf(const AnswerHistory::TAnswers& answers) {
    TCards cards;
    // Holds indices, not references, because the vector moves its cards as it grows.
    std::unordered_map<std::int32_t, std::size_t> place;
    for (const AnswerHistory::TAnswer& answer : answers) {
        const auto [at, fresh] = place.try_emplace(answer.WordId, cards.size());
        if (fresh) cards.emplace_back();
        TCard& card = cards[at->second];
        // A clock set back can put an answer before the previous one: it counts as the same day.
        const std::int32_t day = card.empty() ? answer.Day : std::max(answer.Day, card.back().Day);
        // Days in a card therefore never decrease: day 118 after day 120 is stored as 120. Loops
        // that stop at the first day past a limit depend on this.
        card.push_back({day, Memory::GradeOf(answer.Exact, answer.Grade)});
    }
    return cards;
}

// The first answer to a word has nothing before it to predict it from, and same-day repeats are
// not scored either.
std::size_t ScoredReviews(const TCards& cards) {
    std::size_t n = 0;
    for (const TCard& card : cards)
        for (std::size_t i = 1; i < card.size(); ++i) n += card[i].Day > card[i - 1].Day;
    return n;
}

// Each word is replayed from its first answer even when that lies before fromDay, since its state
// there rests on all earlier answers; the range limits only what is scored.
TMetrics Evaluate(const TCards& cards, const TParameters& w, std::int32_t fromDay,
                  std::int32_t toDay) {
    TMetrics metrics;
    TBins bins;
    double loss = 0;
    for (const TCard& card : cards) {
        if (card.empty()) continue;
        Memory::TState state = Memory::Start(w, card[0].Grade);
        int lapses = card[0].Grade == Memory::TGrade::Again;
        for (std::size_t i = 1; i < card.size(); ++i) {
            const double elapsed = card[i].Day - card[i - 1].Day;
            const bool y = Recalled(card[i].Grade);
            if (elapsed > 0 && card[i].Day >= fromDay && card[i].Day <= toDay) {
                const double p = Probability(Memory::Recall(w, elapsed, state.Stability));
                loss -= y ? std::log(p) : std::log(1 - p);
                metrics.Predicted += p;
                metrics.Actual += y;
                ++metrics.Reviews;
                // The index i equals the number of answers before this one, and lapses does not
                // yet include it, so the bin holds only what was known when predicting.
                bins.Add(elapsed, static_cast<int>(i), lapses, p, y);
            }
            // Comes after the scoring, or the prediction would already know its own answer.
            // Same-day answers move the state as well.
            state = Memory::Next(w, state, elapsed, card[i].Grade);
            lapses += !y;
        }
    }
    // With nothing scored, the metrics stay as constructed and no division by zero takes place.
    if (metrics.Reviews) {
        const double n = static_cast<double>(metrics.Reviews);
        metrics.LogLoss = loss / n;
        metrics.Predicted /= n;
        metrics.Actual /= n;
        metrics.RmseBins = bins.Rmse();
    }
    return metrics;
}

TParameters Optimise(const TCards& cards, std::int32_t untilDay) {
    TParameters w = Memory::DefaultParameters;
    SearchFirstStabilities(cards, untilDay, w);
    // The pull below is towards this point, the defaults with the searched first stabilities, so
    // it does not undo that search.
    const TParameters start = w;

    // The words with something to learn from, and how much each has.
    std::vector<std::size_t> order;
    std::size_t total = 0;
    std::vector<std::size_t> scored(cards.size(), 0);
    for (std::size_t c = 0; c < cards.size(); ++c) {
        const TCard& card = cards[c];
        for (std::size_t i = 1; i < card.size() && card[i].Day < untilDay; ++i)
            scored[c] += card[i].Day > card[i - 1].Day;
        if (scored[c]) order.push_back(c);
        total += scored[c];
    }
    if (total == 0) return w;

    // Whole division, at least one: 1300 scored answers give 2 batches and 300 give 1.
    const std::size_t batchesPerEpoch = std::max<std::size_t>(1, total / BatchReviews);
    const std::size_t steps = batchesPerEpoch * Epochs;
    // Running means of the gradient and of its square. They last across epochs, as does the step
    // count that corrects them.
    std::array<double, ParameterCount> m{}, v{};
    constexpr double Beta1 = 0.9, Beta2 = 0.999, AdamEpsilon = 1e-8;
    // A fixed seed, so that fitting the same answers again shuffles them the same way.
    std::mt19937 random(2027);
    std::size_t step = 0;
    for (int epoch = 0; epoch < Epochs; ++epoch) {
        std::shuffle(order.begin(), order.end(), random);
        std::size_t next = 0, done = 0;
        for (std::size_t batch = 0; batch < batchesPerEpoch; ++batch) {
            // The words of this batch: an equal share of the epoch's scored answers.
            const std::size_t goal = total * (batch + 1) / batchesPerEpoch;
            std::array<double, ParameterCount> gradient{};
            std::size_t counted = 0;
            // Built anew for each batch, because the gradient has to be taken at the parameters as
            // the last step left them.
            const auto vars = Variables(w);
            // Words are taken whole, so a batch can pass its goal and leave less for the next.
            // With 1300 answers in 2 batches the goals are 650 and 1300; a first batch that ends
            // at 670 leaves 630. The last goal is the total, so each epoch uses every listed word
            // once.
            while (next < order.size() && done < goal) {
                const std::size_t c = order[next++];
                const TCard& card = cards[c];
                done += scored[c];
                TDual s, d;
                Memory::Formula::Start(vars.data(), static_cast<int>(card[0].Grade), s, d);
                for (std::size_t i = 1; i < card.size() && card[i].Day < untilDay; ++i) {
                    const double elapsed = card[i].Day - card[i - 1].Day;
                    if (elapsed > 0) {
                        const TDual r = Memory::Formula::Recall(
                            vars.data(), TDual(elapsed),
                            Memory::Formula::Clamp(s, Memory::MinStability, Memory::MaxStability));
                        const double p = Probability(r.v);
                        // d(-log p)/dp for a recall, d(-log(1 - p))/dp for a lapse.
                        const double slope = Recalled(card[i].Grade) ? -1 / p : 1 / (1 - p);
                        // Beyond these limits the clamped probability is flat and has no slope to
                        // follow. The answer still counts in the mean.
                        if (r.v > Epsilon && r.v < 1 - Epsilon)
                            for (int k = 0; k < ParameterCount; ++k) gradient[k] += slope * r.d[k];
                        ++counted;
                    }
                    Memory::Formula::Step(vars.data(), elapsed, static_cast<int>(card[i].Grade), s,
                                          d);
                }
            }
            // Happens when earlier batches ran past this one's goal too. Going on would divide by
            // zero.
            if (counted == 0) continue;
            ++step;
            // A half cosine from the full rate down towards zero: with 10 steps, the first uses
            // 0.04 and the sixth 0.02.
            const double rate =
                LearningRate * 0.5 *
                (1 + std::cos(M_PI * static_cast<double>(step - 1) / static_cast<double>(steps)));
            for (int k = 0; k < ParameterCount; ++k) {
                double g = gradient[k] / static_cast<double>(counted);
                // The slope of the squared distance from the start, measured in spreads. Dividing
                // by all scored answers makes the pull weaker the more the learner has answered.
                g += Pull * 2 * (w[k] - start[k]) / (Spread[k] * Spread[k]) /
                     static_cast<double>(total);
                m[k] = Beta1 * m[k] + (1 - Beta1) * g;
                v[k] = Beta2 * v[k] + (1 - Beta2) * g * g;
                // Both means start at zero and would be too small at first. After step 1, m is
                // 0.1·g, and dividing by 1 - 0.9 gives g back.
                const double mHat = m[k] / (1 - std::pow(Beta1, static_cast<double>(step)));
                const double vHat = v[k] / (1 - std::pow(Beta2, static_cast<double>(step)));
                w[k] -= rate * mHat / (std::sqrt(vHat) + AdamEpsilon);
            }
            // Each step may leave the allowed ranges, and the next batch needs parameters the
            // formulas can work with.
            w = Memory::Clipped(w);
        }
    }
    return w;
}

TFit Fit(const TCards& cards) {
    TFit fit;
    fit.Parameters = Memory::DefaultParameters;
    std::vector<std::int32_t> days;
    for (const TCard& card : cards)
        for (std::size_t i = 1; i < card.size(); ++i)
            if (card[i].Day > card[i - 1].Day) days.push_back(card[i].Day);
    fit.Scored = days.size();
    if (days.empty()) return fit;
    // Sorted so that the index below picks the day four fifths of the way through: with 10 scored
    // answers, the ninth.
    std::sort(days.begin(), days.end());
    // The held-out part starts on a day of its own, so that no day is split.
    const std::int32_t split = days[days.size() * 4 / 5];
    // Trains only on days before the split, so the comparison uses answers the fit has not seen.
    // If all scored answers share one day, nothing is left to train on, the defaults come back,
    // and Better stays false.
    const TParameters trained = Optimise(cards, split);
    fit.Fitted = Evaluate(cards, trained, split);
    fit.Default = Evaluate(cards, Memory::DefaultParameters, split);
    fit.Better = fit.Fitted.Reviews > 0 && fit.Fitted.LogLoss < fit.Default.LogLoss;
    // Once the fit has proved itself, it is run again with the held-out answers included. The
    // metrics still describe the trial parameters, not these.
    if (fit.Better) fit.Parameters = Optimise(cards);
    return fit;
}

}  // namespace MemoryFit
