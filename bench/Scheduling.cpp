#include "Scheduling.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "engine/VocEngine.h"
#include "platform/Clock.h"
#include "teacher/LearningOptions.h"
#include "teacher/Memory.h"
#include "teacher/MemoryFit.h"
#include "teacher/Schedule.h"

namespace Scheduling {

namespace {

using Memory::TGrade;
using Memory::TParameters;
using Memory::TState;

constexpr int Learners = 200;
constexpr int Words = 2000;
constexpr int NewPerDay = 10;
constexpr int Days = 365;
constexpr int FitDay = 90;
constexpr int Workers = 3;  // the machine is shared

// fsrs-optimizer's default seconds per answer, for the first answer and for a review, by grade
// (pass/fail answers: Again and Good), and its share of first answers that are not "Again".
constexpr double LearnSeconds[2] = {33.79, 13.68};
constexpr double ReviewSeconds[2] = {23.0, 7.33};
constexpr double FirstPass = 1 - 0.24;

// The benchmark's own near misses, for the grading of a wrong answer with a match of 80 % or
// more: a word recalled but typed with a slip, and a word not recalled but nearly produced.
constexpr double SlipWhenRecalled = 0.05;
constexpr double NearMissWhenForgotten = 0.15;

// FsrsOwn schedules by the learner's own parameters, the ones the simulation remembers by: what
// no fit can do better than, to tell a fault of the fit from a limit of the scheduling itself.
enum class TSchedule { Ladder, Sm2, FsrsDefault, FsrsFitted, FsrsOwn };
constexpr const char* ScheduleNames[] = {"ladder", "SM-2", "FSRS default", "FSRS fitted",
                                         "FSRS own parameters"};

// TOLVANE_SCHEDULING_SEED=n draws other learners (without the sample file) and other answers'
// chances, to see that a result is not one of the default seeds (0).
unsigned SeedShift() {
    const char* given = std::getenv("TOLVANE_SCHEDULING_SEED");
    return given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : 0;
}

// srs-benchmark's fitted FSRS-6 parameters of 200 of its users, one line each: the user's
// number, then the 21 parameters. Not kept in the repository (the file is srs-benchmark's);
// without it, learners are drawn from the quantiles below.
std::string UsersFile() {
    if (const char* given = std::getenv("TOLVANE_FSRS_USERS")) return given;
    return TOLVANE_BENCH_SOURCE "/data/fsrs6-users.txt";
}

// Each parameter's 0, 10, 25, 50, 75, 90 and 100th percentile over that sample: a learner is
// drawn parameter by parameter, each between the percentiles of one uniform draw.
constexpr double Percentiles[21][7] = {
    {0.01, 0.04859, 0.1044, 0.2423, 0.8542, 3.475, 59.82},
    {0.01, 0.1899, 0.4674, 1.088, 4.049, 13.64, 74.89},
    {0.0858, 0.5518, 1.117, 3.435, 8.608, 27.28, 100},
    {0.1721, 2.359, 5.865, 16.99, 29.22, 74.12, 100},
    {5.45, 6.529, 6.818, 6.995, 7.134, 7.316, 8.156},
    {0.001, 0.2349, 0.4105, 0.5507, 0.6743, 0.8364, 1.109},
    {0.91, 1.94, 2.05, 2.189, 2.469, 2.921, 4},
    {0.001, 0.001, 0.001, 0.0095, 0.0615, 0.1431, 0.2865},
    {0.0705, 1.155, 1.348, 1.505, 1.724, 1.967, 3.094},
    {0, 0, 0.02725, 0.1244, 0.2316, 0.3844, 0.8},
    {0.301, 0.6962, 0.8556, 1.008, 1.222, 1.403, 2.084},
    {0.2666, 1.52, 1.7, 1.814, 1.865, 1.924, 2.156},
    {0.001, 0.06089, 0.0941, 0.1142, 0.142, 0.1904, 0.25},
    {0.0607, 0.1551, 0.2191, 0.3262, 0.4133, 0.5238, 0.9},
    {0.3351, 1.759, 2.101, 2.28, 2.343, 2.53, 3.655},
    {0, 0.01129, 0.0952, 0.1991, 0.3502, 0.5193, 1},
    {1, 2.065, 2.761, 3, 3.221, 3.724, 6},
    {0.0407, 0.4582, 0.6255, 0.8012, 0.9395, 1.159, 1.688},
    {0, 0.00077, 0.07565, 0.2863, 0.4636, 0.6305, 0.9805},
    {0, 0.0014, 0.04333, 0.1256, 0.1906, 0.2615, 0.6449},
    {0.0144, 0.07239, 0.124, 0.226, 0.3264, 0.4774, 1},
};

struct TLearners {
    std::vector<TParameters> Parameters;
    std::string Source;
};

TLearners LoadLearners() {
    TLearners learners;
    std::ifstream file(UsersFile());
    std::string line;
    while (std::getline(file, line) && learners.Parameters.size() < Learners) {
        std::istringstream fields(line);
        long user = 0;
        TParameters w{};
        fields >> user;
        for (double& value : w) fields >> value;
        if (fields) learners.Parameters.push_back(w);
    }
    if (learners.Parameters.size() == Learners) {
        learners.Source =
            "srs-benchmark's fitted FSRS-6 parameters of 200 users (" + UsersFile() + ")";
        return learners;
    }
    learners.Parameters.clear();
    std::mt19937 random(365 + SeedShift());
    std::uniform_real_distribution<double> uniform(0, 1);
    constexpr double At[7] = {0, 0.1, 0.25, 0.5, 0.75, 0.9, 1};
    for (int l = 0; l < Learners; ++l) {
        TParameters w{};
        for (int i = 0; i < Memory::ParameterCount; ++i) {
            const double u = uniform(random);
            int k = 0;
            while (k < 5 && u > At[k + 1]) ++k;
            const double t = (u - At[k]) / (At[k + 1] - At[k]);
            w[i] = Percentiles[i][k] + t * (Percentiles[i][k + 1] - Percentiles[i][k]);
        }
        learners.Parameters.push_back(w);
    }
    learners.Source =
        "200 learners drawn from the percentiles of srs-benchmark's fitted FSRS-6 parameters "
        "(the sample file " +
        UsersFile() + " is not there)";
    return learners;
}

struct TRun {
    double Remembered = 0;
    double Minutes = 0;       // of review: the first answers apart
    double FirstMinutes = 0;  // the first answers, the same words for every schedule
    // Held out: the fitted run's answers after the fit, predicted by the fit and the defaults.
    MemoryFit::TMetrics Fitted, Default;
    bool FitUsed = false;
    MemoryFit::TCards Cards;  // the answers, when asked for
};

// One learner asked for a year by one schedule at one target. `hard`: a wrong answer with a
// match of 80 % or more counts as "Hard" instead of "Again".
TRun Run(const TParameters& truth, TSchedule schedule, double target, bool nearMisses, bool hard,
         unsigned seed, bool keepCards = false) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> chance(0, 1);
    struct TWord {
        TState truth, model;
        std::int32_t last = 0, due = 0;
        bool started = false;
        // The ladder's and SM-2's own state.
        int step = 0;
        double ease = 2.5, interval = 0;
    };
    std::vector<TWord> words(Words);
    MemoryFit::TCards cards(Words);
    TParameters w = schedule == TSchedule::FsrsOwn ? truth : Memory::DefaultParameters;
    TRun run;
    double seconds = 0, firstSeconds = 0;
    const auto answer = [&](std::size_t i, std::int32_t day) {
        TWord& word = words[i];
        const bool first = !word.started;
        const double p =
            first ? FirstPass : Memory::Recall(truth, day - word.last, word.truth.Stability);
        const bool recalled = chance(random) < p;
        // What the check says: exact, or a near miss, or wrong.
        bool exact = recalled;
        bool near = false;
        if (nearMisses && !first) {
            if (recalled && chance(random) < SlipWhenRecalled) exact = false, near = true;
            if (!recalled && chance(random) < NearMissWhenForgotten) near = true;
        }
        const TGrade told = exact ? TGrade::Good : (hard && near ? TGrade::Hard : TGrade::Again);
        const TGrade lived = recalled ? TGrade::Good : TGrade::Again;
        (first ? firstSeconds : seconds) += (first ? LearnSeconds : ReviewSeconds)[exact ? 1 : 0];
        if (first) {
            word.truth = Memory::Start(truth, lived);
            word.model = Memory::Start(w, told);
        } else {
            word.truth = Memory::Next(truth, word.truth, day - word.last, lived);
            word.model = Memory::Next(w, word.model, day - word.last, told);
        }
        cards[i].push_back({day, told});
        word.last = day;
        word.started = true;
        switch (schedule) {
            case TSchedule::Ladder:
                word.step = told != TGrade::Again ? std::min(word.step + 1, 12) : 0;
                word.due =
                    day +
                    (word.step ? Schedule::IntervalOf(static_cast<std::uint8_t>(word.step)) : 1);
                break;
            case TSchedule::Sm2: {
                const int q = told == TGrade::Good ? 4 : told == TGrade::Hard ? 3 : 1;
                if (q < 3) {
                    word.step = 0;
                    word.interval = 1;
                } else {
                    ++word.step;
                    word.interval = word.step == 1   ? 1
                                    : word.step == 2 ? 6
                                                     : std::round(word.interval * word.ease);
                }
                word.ease = std::max(1.3, word.ease + 0.1 - (5 - q) * (0.08 + (5 - q) * 0.02));
                word.due = day + static_cast<std::int32_t>(std::max(1.0, word.interval));
                break;
            }
            default:
                word.due = Memory::DueDay(w, word.model.Stability, day, target);
        }
    };
    for (std::int32_t day = 0; day < Days; ++day) {
        if (schedule == TSchedule::FsrsFitted && day == FitDay) {
            const MemoryFit::TFit fit = MemoryFit::Fit(cards);
            if (fit.Better && MemoryFit::ScoredReviews(cards) >= MemoryFit::LeastReviews) {
                w = fit.Parameters;
                run.FitUsed = true;
            }
            // The states again under the parameters in use, from each word's answers.
            for (std::size_t i = 0; i < words.size(); ++i) {
                if (!words[i].started) continue;
                const MemoryFit::TCard& card = cards[i];
                TState s = Memory::Start(w, card[0].Grade);
                for (std::size_t k = 1; k < card.size(); ++k)
                    s = Memory::Next(w, s, card[k].Day - card[k - 1].Day, card[k].Grade);
                words[i].model = s;
                words[i].due = Memory::DueDay(w, s.Stability, words[i].last, target);
            }
        }
        for (std::size_t i = 0; i < words.size(); ++i) {
            const bool fresh = !words[i].started;
            if (fresh ? static_cast<std::int32_t>(i) / NewPerDay != day : words[i].due > day)
                continue;
            answer(i, day);
        }
    }
    for (const TWord& word : words)
        if (word.started)
            run.Remembered += Memory::Recall(truth, Days - word.last, word.truth.Stability);
    run.Minutes = seconds / 60;
    run.FirstMinutes = firstSeconds / 60;
    if (keepCards) run.Cards = std::move(cards);
    if (schedule == TSchedule::FsrsFitted) {
        run.Fitted = MemoryFit::Evaluate(cards, w, FitDay);
        run.Default = MemoryFit::Evaluate(cards, Memory::DefaultParameters, FitDay);
    }
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct TCell {
    std::vector<double> remembered, minutes, perMinute;
};

std::string table;

}  // namespace

namespace {

struct TRunKind {
    TSchedule schedule;
    double target;
    bool nearMisses;
    bool hard;
};
// The table's rows, then the two gradings of a near miss (Hard at rising targets, to find the
// one that remembers as much as Again does).
const std::vector<TRunKind> RunKinds = {
    {TSchedule::Ladder, 0, false, false},        {TSchedule::Sm2, 0, false, false},
    {TSchedule::FsrsDefault, 0.8, false, false}, {TSchedule::FsrsDefault, 0.9, false, false},
    {TSchedule::FsrsFitted, 0.8, false, false},  {TSchedule::FsrsFitted, 0.9, false, false},
    {TSchedule::FsrsFitted, 0.9, true, false},   {TSchedule::FsrsFitted, 0.9, true, true},
    {TSchedule::FsrsFitted, 0.92, true, true},   {TSchedule::FsrsFitted, 0.94, true, true},
    {TSchedule::FsrsFitted, 0.96, true, true},
};
constexpr std::size_t TableRows = 6;
constexpr std::size_t FittedAt80 = 4, FittedAt90 = 5;
constexpr std::size_t NearAgain = 6;
constexpr std::size_t DefaultAt90 = 3;

// The same answers' chances for every schedule of a learner.
unsigned SeedOf(std::size_t learner, bool nearMisses) {
    return static_cast<unsigned>(learner * 31 + (nearMisses ? 11 : 7)) + SeedShift() * 7919;
}

// Calls `each(l)` for every learner, on the benchmark's threads.
template <class F>
void ForEachLearner(std::size_t learners, F each) {
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t l = next++; l < learners; l = next++) each(l);
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < Workers; ++t) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
}

// One target tried by the search, the medians over the learners.
struct TTried {
    double target, remembered, minutes;
};
struct TReach {
    bool reached = false;
    TTried at{};                // the lowest target found that remembers enough
    std::vector<TTried> tried;  // every target tried, by target
};

// The lowest target (to within 0.001) at which `schedule` remembers, in the median, at least
// `goal` words: a search by halving between the lowest target and the highest. Each target is
// a year of every learner, on the same answers' chances.
TReach Reach(const TLearners& learners, TSchedule schedule, double goal) {
    TReach reach;
    const auto at = [&](double target) {
        std::vector<double> remembered(learners.Parameters.size()),
            minutes(learners.Parameters.size());
        ForEachLearner(learners.Parameters.size(), [&](std::size_t l) {
            const TRun run =
                Run(learners.Parameters[l], schedule, target, false, false, SeedOf(l, false));
            remembered[l] = run.Remembered;
            minutes[l] = run.Minutes;
        });
        const TTried tried{target, Median(remembered), Median(minutes)};
        reach.tried.push_back(tried);
        return tried;
    };
    double low = Memory::LowestTarget, high = Memory::HighestTarget;
    TTried best = at(high);
    reach.reached = best.remembered >= goal;
    if (reach.reached) {
        while (high - low > 0.001) {
            const double middle = std::round((low + high) / 2 * 10000) / 10000;
            const TTried tried = at(middle);
            if (tried.remembered >= goal)
                high = middle, best = tried;
            else
                low = middle;
        }
    }
    reach.at = best;
    std::sort(reach.tried.begin(), reach.tried.end(),
              [](const TTried& a, const TTried& b) { return a.target < b.target; });
    return reach;
}

// How much history a fit needs: fitted on a learner's first n scored answers (the defaults'
// year at 0.9), does it predict all the later answers better than the defaults?
constexpr std::size_t HistorySizes[] = {100, 200, 400, 800, 1600};
struct TThreshold {
    bool kept = false;      // the fit beat the defaults on its own held-out fifth
    bool improved = false;  // what is used then predicts the later answers better
    double change = 0;      // the log loss of the later answers, used minus defaults
};

TThreshold FitOnFirst(const MemoryFit::TCards& cards, std::size_t n) {
    std::vector<std::int32_t> days;
    for (const MemoryFit::TCard& card : cards)
        for (std::size_t i = 1; i < card.size(); ++i)
            if (card[i].Day > card[i - 1].Day) days.push_back(card[i].Day);
    std::sort(days.begin(), days.end());
    if (days.size() <= n) return {};
    const std::int32_t cut = days[n - 1];
    MemoryFit::TCards before;
    for (const MemoryFit::TCard& card : cards) {
        MemoryFit::TCard kept;
        for (const MemoryFit::TReview& review : card)
            if (review.Day <= cut) kept.push_back(review);
        if (!kept.empty()) before.push_back(std::move(kept));
    }
    const MemoryFit::TFit fit = MemoryFit::Fit(before);
    TThreshold result;
    result.kept = fit.Better;
    const double used = MemoryFit::Evaluate(cards, fit.Parameters, cut + 1).LogLoss;
    const double defaults = MemoryFit::Evaluate(cards, Memory::DefaultParameters, cut + 1).LogLoss;
    result.improved = used < defaults;
    result.change = used - defaults;
    return result;
}

}  // namespace

void Simulate(benchmark::State& state) {
    const TLearners learners = LoadLearners();
    std::vector<std::vector<TRun>> runs(learners.Parameters.size(),
                                        std::vector<TRun>(RunKinds.size()));
    constexpr std::size_t Sizes = std::size(HistorySizes);
    std::vector<std::array<TThreshold, Sizes>> thresholds(learners.Parameters.size());
    TReach fitted, own;
    for (auto _ : state) {
        ForEachLearner(learners.Parameters.size(), [&](std::size_t l) {
            for (std::size_t r = 0; r < RunKinds.size(); ++r) {
                const TRunKind& kind = RunKinds[r];
                runs[l][r] =
                    Run(learners.Parameters[l], kind.schedule, kind.target, kind.nearMisses,
                        kind.hard, SeedOf(l, kind.nearMisses), r == DefaultAt90);
                if (r != DefaultAt90) continue;
                for (std::size_t k = 0; k < Sizes; ++k)
                    thresholds[l][k] = FitOnFirst(runs[l][r].Cards, HistorySizes[k]);
                MemoryFit::TCards().swap(runs[l][r].Cards);
            }
        });
        std::vector<double> ladder;
        for (const auto& learner : runs) ladder.push_back(learner[0].Remembered);
        fitted = Reach(learners, TSchedule::FsrsFitted, Median(ladder));
        own = Reach(learners, TSchedule::FsrsOwn, Median(ladder));
    }
    std::vector<TCell> cells(RunKinds.size());
    std::vector<double> fittedLoss, defaultLoss, fittedRmse, defaultRmse, firstMinutes;
    int fitsUsed = 0;
    for (const auto& learner : runs) {
        firstMinutes.push_back(learner[0].FirstMinutes);
        for (std::size_t r = 0; r < RunKinds.size(); ++r) {
            cells[r].remembered.push_back(learner[r].Remembered);
            cells[r].minutes.push_back(learner[r].Minutes);
            cells[r].perMinute.push_back(learner[r].Remembered / learner[r].Minutes);
        }
        const TRun& fitted = learner[FittedAt90];
        if (fitted.Fitted.Reviews) {
            fittedLoss.push_back(fitted.Fitted.LogLoss);
            defaultLoss.push_back(fitted.Default.LogLoss);
            fittedRmse.push_back(fitted.Fitted.RmseBins);
            defaultRmse.push_back(fitted.Default.RmseBins);
        }
        fitsUsed += fitted.FitUsed;
    }
    const auto remembered = [&](std::size_t r) { return Median(cells[r].remembered); };
    const auto minutes = [&](std::size_t r) { return Median(cells[r].minutes); };
    const auto perMinute = [&](std::size_t r) { return Median(cells[r].perMinute); };
    const auto targetText = [](const TRunKind& kind) {
        char text[16];
        std::snprintf(text, sizeof text, "%.2g", kind.target);
        return kind.target > 0 ? std::string(text) : std::string("-");
    };
    std::ostringstream out;
    char line[512];
    out << "Scheduling: " << learners.Source << "; " << Words << " words, " << NewPerDay
        << " new a day, " << Days << " days, pass/fail answers, fsrs-optimizer's default seconds "
        << "per answer; medians over the learners. Minutes are those of review: the first answers "
        << "(the same 2,000 words in every schedule) take "
        << static_cast<int>(Median(firstMinutes)) << " more. \"FSRS fitted\" "
        << "fits at day " << FitDay << " and keeps the fit when it beat the defaults on the "
        << "held-out fifth (" << fitsUsed << " of " << runs.size() << " learners at 0.9). The "
        << "ladder and SM-2 know no target.";
    if (SeedShift()) out << " Seed " << SeedShift() << ".";
    out << "\n\n";
    out << "| Schedule | Target | Remembered | Minutes | Per minute |\n";
    out << "| --- | --- | --- | --- | --- |\n";
    for (std::size_t r = 0; r < TableRows; ++r) {
        std::snprintf(line, sizeof line, "| %s | %s | %.0f | %.0f | %.3f |\n",
                      ScheduleNames[static_cast<int>(RunKinds[r].schedule)],
                      targetText(RunKinds[r]).c_str(), remembered(r), minutes(r), perMinute(r));
        out << line;
    }
    // Where the fitted model remembers as many words as the ladder, found by search; beside it
    // the same for each learner's own parameters, which no fit can pass.
    const auto reachLine = [&](const char* name, const TReach& reach, bool target) {
        if (!reach.reached)
            std::snprintf(line, sizeof line,
                          "%s reaches the ladder's %.0f words remembered at no target up to "
                          "%.2f%s\n",
                          name, remembered(0), Memory::HighestTarget, target ? ": MISSED;" : ".");
        else {
            const double share = reach.at.minutes / minutes(0);
            std::snprintf(
                line, sizeof line,
                "%s reaches the ladder's %.0f words remembered at target %.3f (found by "
                "search: %.0f words) in %.0f minutes, %.2f of the ladder's%s\n",
                name, remembered(0), reach.at.target, reach.at.remembered, reach.at.minutes, share,
                target ? (share <= 0.85 ? " (<= 0.85): met;" : " (<= 0.85): MISSED;") : ".");
        }
        out << line;
    };
    out << "\nTargets: ";
    reachLine("FSRS fitted", fitted, true);
    out << "By the learner's own parameters (what no fit can pass): ";
    reachLine("FSRS", own, false);
    out << "\nThe targets the searches tried, medians:\n\n| Schedule | Target | Remembered | "
           "Minutes | Of the ladder's minutes |\n| --- | --- | --- | --- | --- |\n";
    for (const auto& [name, reach] : {std::pair{"FSRS fitted", &fitted}, {"FSRS own", &own}})
        for (const TTried& tried : reach->tried) {
            if (tried.target < 0.85) continue;  // far below the ladder's words: no news
            std::snprintf(line, sizeof line, "| %s | %.4g | %.0f | %.0f | %.2f |\n", name,
                          tried.target, tried.remembered, tried.minutes,
                          tried.minutes / minutes(0));
            out << line;
        }
    out << "\nAnd";
    const double ratio = perMinute(FittedAt80) / perMinute(0);
    std::snprintf(line, sizeof line,
                  " at 0.8 FSRS fitted remembers %.2fx the ladder's words per minute (>= 1.4): "
                  "%s.\n",
                  ratio, ratio >= 1.4 ? "met" : "MISSED");
    out << line;
    std::snprintf(line, sizeof line,
                  "\nPredicting the held-out answers (after day %d, FSRS fitted at 0.9), medians: "
                  "fitted log loss %.3f, RMSE (bins) %.3f; defaults %.3f, %.3f (srs-benchmark "
                  "reports 0.32-0.35 and 0.05-0.07 for FSRS-6).\n",
                  FitDay, Median(fittedLoss), Median(fittedRmse), Median(defaultLoss),
                  Median(defaultRmse));
    out << line;
    out << "\nA wrong answer with a match of 80 % or more, FSRS fitted (a recalled word typed "
           "with a slip "
        << SlipWhenRecalled * 100 << " % of the time, a forgotten one nearly produced "
        << NearMissWhenForgotten * 100 << " %):\n\n";
    out << "| Near miss graded | Target | Remembered | Minutes | Per minute |\n"
           "| --- | --- | --- | --- | --- |\n";
    for (std::size_t r = NearAgain; r < RunKinds.size(); ++r) {
        std::snprintf(line, sizeof line, "| %s | %s | %.0f | %.0f | %.3f |\n",
                      RunKinds[r].hard ? "Hard" : "Again", targetText(RunKinds[r]).c_str(),
                      remembered(r), minutes(r), perMinute(r));
        out << line;
    }
    out << "\nHow much history a fit needs: fitted on each learner's first n scored answers "
           "(FSRS default, 0.9), kept only when it beats the defaults on its own held-out "
           "fifth; then all the later answers predicted:\n\n"
           "| Scored answers | Fits kept | Later answers predicted better | Median log loss change "
           "|\n| --- | --- | --- | --- |\n";
    for (std::size_t k = 0; k < Sizes; ++k) {
        int kept = 0, improved = 0;
        std::vector<double> changes;
        for (const auto& learner : thresholds) {
            kept += learner[k].kept;
            improved += learner[k].improved;
            changes.push_back(learner[k].change);
        }
        std::snprintf(line, sizeof line, "| %zu | %d of %zu | %d of %zu | %+.4f |\n",
                      HistorySizes[k], kept, thresholds.size(), improved, thresholds.size(),
                      Median(changes));
        out << line;
    }
    table = out.str();
}

std::string Table() { return table; }

void FitTenThousand(benchmark::State& state) {
    // 10,000 answers of a learner with the median parameters of the sample.
    TParameters truth{};
    for (int i = 0; i < Memory::ParameterCount; ++i) truth[i] = Percentiles[i][3];
    MemoryFit::TCards cards;
    std::mt19937 random(10000);
    std::uniform_real_distribution<double> chance(0, 1);
    std::size_t answers = 0;
    for (int word = 0; answers < 10000; ++word) {
        MemoryFit::TCard card;
        TState s = Memory::Start(truth, TGrade::Good);
        std::int32_t day = word / NewPerDay;
        card.push_back({day, TGrade::Good});
        for (int k = 0; k < 8 && answers + card.size() < 10000; ++k) {
            const std::int32_t next =
                Memory::DueDay(Memory::DefaultParameters, s.Stability, day, 0.9);
            const bool recalled = chance(random) < Memory::Recall(truth, next - day, s.Stability);
            const TGrade g = recalled ? TGrade::Good : TGrade::Again;
            s = Memory::Next(truth, s, next - day, g);
            day = next;
            card.push_back({day, g});
        }
        answers += card.size();
        cards.push_back(std::move(card));
    }
    for (auto _ : state) benchmark::DoNotOptimize(MemoryFit::Fit(cards));
    state.counters["answers"] = static_cast<double>(answers);
}

void PlanDay(benchmark::State& state) {
    using VocEngine::Vocabulary;
    const std::int32_t today = Platform::Today();
    Schedule::TEntries entries;
    std::mt19937 random(100000);
    std::uniform_real_distribution<double> chance(0, 1);
    for (std::size_t i = 0; i < Vocabulary.size(); ++i) {
        Schedule::TEntry entry;
        entry.Id = Vocabulary[i].Id;
        entry.Check = Schedule::CheckOf(Vocabulary[i].Word);
        entry.Stability = static_cast<float>(0.5 + 60 * chance(random));
        entry.Difficulty = static_cast<float>(1 + 9 * chance(random));
        entry.Last = today - static_cast<std::int32_t>(90 * chance(random));
        entries.push_back(entry);
    }
    BenchSupport::SortOnePerId(entries);
    Schedule::ReplaceEntries(std::move(entries));
    std::size_t due = 0;
    for (auto _ : state) {
        const std::vector<std::int32_t> order = Schedule::DueInOrder(today);
        due = order.size();
        benchmark::DoNotOptimize(order.data());
    }
    state.counters["due"] = static_cast<double>(due);
}

}  // namespace Scheduling
