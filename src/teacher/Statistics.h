#pragma once
// What the "Statistics" window shows, counted from the word table, the Teacher's round and the
// answer history. No widget here: the window draws what these give.
#include <cstdint>
#include <string>
#include <vector>

#include "teacher/AnswerHistory.h"
#include "teacher/MemoryFit.h"

namespace Statistics {

struct TLanguageCount {
    std::uint8_t Lang = 0;
    std::int64_t Words = 0;  // hidden ones included
    std::int64_t Hidden = 0;
};

// Scores From to To (both included) held by Words words. Hidden words (score 255) are no bin.
struct TScoreBin {
    int From = 0;
    int To = 0;
    std::int64_t Words = 0;
};

struct TWordSummary {
    std::int64_t Words = 0;
    std::int64_t Hidden = 0;
    std::vector<TLanguageCount> Languages;  // the languages that have words, by id
    std::vector<TScoreBin> ScoreBins;       // 0, 1, 2, 3, 4, 5-9, 10-19, 20-49, 50-99, 100-254
    // Words the Teacher asked since the last reset, and visible words not asked yet.
    std::int64_t Asked = 0;
    std::int64_t Left = 0;
};
TWordSummary SummariseWords();

struct TDay {
    std::int32_t Day = 0;  // Platform::Today's day number
    std::int64_t Answered = 0;
    std::int64_t Exact = 0;
};
// The `days` days up to and including `today`, oldest first, with the answers given on each.
std::vector<TDay> DailyCounts(const AnswerHistory::TAnswers& answers, std::int32_t today, int days);

// How the memory model sees the vocabulary in use: the visible words due on each of the next
// `days` days (the first with those already due), its prediction of the answers of the last
// `days` days beside what they were, and how well it predicts the whole history, with the
// parameters in use and with the defaults.
struct TMemorySummary {
    std::vector<std::int64_t> Forecast;
    MemoryFit::TMetrics Recent;
    MemoryFit::TMetrics InUse;
    MemoryFit::TMetrics Defaults;
    bool Fitted = false;
};
TMemorySummary SummariseMemory(const AnswerHistory::TAnswers& answers, std::int32_t today,
                               int days);

}  // namespace Statistics
