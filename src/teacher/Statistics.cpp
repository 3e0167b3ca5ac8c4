#include "teacher/Statistics.h"

#include <array>

#include "engine/VocEngine.h"
#include "teacher/Schedule.h"
#include "teacher/Teacher.h"

namespace Statistics {
namespace {

// Scores rise by one per exact answer, so most words sit low: the first bins are single
// scores, the later ones widen.
constexpr std::array<std::pair<int, int>, 10> Bins = {
    {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 9}, {10, 19}, {20, 49}, {50, 99}, {100, 254}}};

std::array<std::size_t, 256> BinOfScore() {
    std::array<std::size_t, 256> bin{};
    for (std::size_t b = 0; b < Bins.size(); ++b)
        for (int score = Bins[b].first; score <= Bins[b].second; ++score)
            bin[static_cast<std::size_t>(score)] = b;
    return bin;
}

}  // namespace

TWordSummary SummariseWords() {
    using VocEngine::Vocabulary;
    static const std::array<std::size_t, 256> binOf = BinOfScore();
    TWordSummary summary;
    std::array<std::int64_t, 256> perLang{}, hiddenPerLang{};
    std::array<std::int64_t, Bins.size()> perBin{};
    for (const VocEngine::TVocWord& word : Vocabulary) {
        ++perLang[word.Lang];
        if (word.Score == VocEngine::HiddenScore)
            ++hiddenPerLang[word.Lang];
        else
            ++perBin[binOf[word.Score]];
    }
    for (std::size_t lang = 0; lang < perLang.size(); ++lang) {
        summary.Words += perLang[lang];
        summary.Hidden += hiddenPerLang[lang];
        if (perLang[lang] > 0)
            summary.Languages.push_back(
                {static_cast<std::uint8_t>(lang), perLang[lang], hiddenPerLang[lang]});
    }
    for (std::size_t b = 0; b < Bins.size(); ++b)
        summary.ScoreBins.push_back({Bins[b].first, Bins[b].second, perBin[b]});

    // AskedList names indexes of the table as it was when each was chosen; one that the table
    // no longer has counts for nothing, and a word asked twice (before a smaller table was
    // loaded and a larger one again) once.
    std::vector<bool> asked(Vocabulary.size(), false);
    for (const std::int32_t index : Teacher::AskedList) {
        if (index < 0 || static_cast<std::size_t>(index) >= Vocabulary.size()) continue;
        asked[static_cast<std::size_t>(index)] = true;
    }
    for (std::size_t i = 0; i < Vocabulary.size(); ++i) {
        if (asked[i])
            ++summary.Asked;
        else if (Vocabulary[i].Score != VocEngine::HiddenScore)
            ++summary.Left;
    }
    return summary;
}

std::vector<TDay> DailyCounts(const AnswerHistory::TAnswers& answers, std::int32_t today,
                              int days) {
    std::vector<TDay> counts(static_cast<std::size_t>(days > 0 ? days : 0));
    const std::int64_t first = std::int64_t{today} - static_cast<std::int64_t>(counts.size()) + 1;
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i].Day = static_cast<std::int32_t>(first + static_cast<std::int64_t>(i));
    for (const AnswerHistory::TAnswer& answer : answers) {
        // Days outside the window (a clock set wrong once) are left out, not wrapped in.
        const std::int64_t at = std::int64_t{answer.Day} - first;
        if (at < 0 || at >= static_cast<std::int64_t>(counts.size())) continue;
        TDay& day = counts[static_cast<std::size_t>(at)];
        ++day.Answered;
        if (answer.Exact) ++day.Exact;
    }
    return counts;
}

TMemorySummary SummariseMemory(const AnswerHistory::TAnswers& answers, std::int32_t today,
                               int days) {
    Schedule::Follow();
    TMemorySummary summary;
    summary.Forecast = Schedule::Forecast(today, days);
    const Schedule::TModel& model = Schedule::Model();
    summary.Fitted = model.Fitted;
    const MemoryFit::TCards cards = MemoryFit::CardsOf(answers);
    summary.Recent = MemoryFit::Evaluate(cards, model.Parameters, today - days + 1, today);
    summary.InUse = MemoryFit::Evaluate(cards, model.Parameters);
    summary.Defaults =
        model.Fitted ? MemoryFit::Evaluate(cards, Memory::DefaultParameters) : summary.InUse;
    return summary;
}

}  // namespace Statistics
