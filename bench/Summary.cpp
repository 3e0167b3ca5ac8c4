/*
 * Collects the median of each benchmark while Google Benchmark runs, then prints finished rows as
 * a Markdown table. TCollector's reports fill Medians and Errors; the caller looks timings up
 * through Find, turns them into rows and hands those to Print, so Print comes after the runs.
 * Times are kept in nanoseconds and memory in bytes, and are scaled only when printed. Progress
 * goes to stderr, the table to stdout.
 */
#include "Summary.h"

#include <cstdio>
#include <iostream>

namespace Summary {
namespace {

double NsPer(benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kNanosecond:
            return 1;
        case benchmark::kMicrosecond:
            return 1e3;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kSecond:
            return 1e9;
    }
    return 1;
}

// The unit follows from the unrounded value: 1234567 ns prints as 1.2 ms.
std::string Time(double ns) {
    char text[32];
    if (ns < 1e3)
        std::snprintf(text, sizeof text, "%.0f ns", ns);
    else if (ns < 1e6)
        std::snprintf(text, sizeof text, "%.1f us", ns / 1e3);
    else if (ns < 1e9)
        std::snprintf(text, sizeof text, "%.1f ms", ns / 1e6);
    else
        std::snprintf(text, sizeof text, "%.2f s", ns / 1e9);
    return text;
}

std::string Bytes(double bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", bytes / (1024.0 * 1024.0));
    return text;
}

std::string Words(long words) {
    if (words <= 0) return "-";
    const std::string digits = std::to_string(words);
    std::string grouped;
    // A comma goes before a digit when the digits left, itself included, divide by three: 1234567
    // gets one at i = 1 (6 left) and i = 4 (3 left).
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[i]);
    }
    return grouped;
}

}  // namespace

bool TCollector::ReportContext(const Context& context) {
    std::fprintf(stderr, "running benchmarks on %d CPUs at %.0f MHz\n", context.cpu_info.num_cpus,
                 context.cpu_info.cycles_per_second / 1e6);
    return true;
}

void TCollector::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // function_name leaves out suffixes such as the repetition count, so the key is the
        // registered name that Find is asked for.
        const std::string name = run.run_name.function_name;
        if (run.error_occurred) {
            Errors.push_back(name + ": " + run.error_message);
            std::fprintf(stderr, "  %-44s ERROR %s\n", name.c_str(), run.error_message.c_str());
            continue;
        }
        // Single repetitions and the other aggregates, such as the mean, are passed over.
        if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
        TTiming timing;
        // Google Benchmark gives the time per iteration in the benchmark's own unit, so 2.5 in
        // milliseconds becomes 2500000 ns.
        timing.RealNs = run.GetAdjustedRealTime() * NsPer(run.time_unit);
        timing.CpuNs = run.GetAdjustedCPUTime() * NsPer(run.time_unit);
        timing.Repetitions = static_cast<int>(run.repetitions);
        Medians[name] = timing;
        std::fprintf(stderr, "  %-44s %12s  (median of %d)\n", name.c_str(),
                     Time(timing.RealNs).c_str(), timing.Repetitions);
    }
}

std::optional<TTiming> TCollector::Find(const std::string& name) const {
    const auto at = Medians.find(name);
    if (at == Medians.end()) return std::nullopt;
    return at->second;
}

int Print(const std::vector<TRow>& rows, const std::string& heading) {
    std::printf("\n%s\n\n", heading.c_str());
    std::printf("| %-44s | %9s | %10s | %10s | %-22s | %7s | %-18s | %-6s |\n", "Operation",
                "Words", "Median", "CPU", "Plain", "Ratio", "Target", "Result");
    // Each run of dashes is the column width plus the two blanks around a cell, 44 + 2 = 46 for
    // the first; change both together.
    std::printf(
        "|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(46, '-').c_str(), std::string(11, '-').c_str(),
        std::string(12, '-').c_str(), std::string(12, '-').c_str(), std::string(24, '-').c_str(),
        std::string(9, '-').c_str(), std::string(20, '-').c_str(), std::string(8, '-').c_str());
    int missed = 0;
    std::vector<std::string> notes;
    for (const TRow& row : rows) {
        const auto shown = [&](double v) { return row.Unit == TUnit::Time ? Time(v) : Bytes(v); };
        std::string plain = "-";
        std::string ratio = "-";
        // A missing or zero yardstick leaves both cells at "-" and is not divided by; 30 ms
        // against 20 ms gives 1.50x.
        if (row.Plain && *row.Plain > 0) {
            plain = shown(*row.Plain) + " " + row.PlainName;
            char text[16];
            std::snprintf(text, sizeof text, "%.2fx", row.Value / *row.Plain);
            ratio = text;
        }
        std::string result = "-";
        // A row without a verdict shows "-" and does not count as missed.
        if (row.Met) {
            result = *row.Met ? "met" : "MISSED";
            if (!*row.Met) ++missed;
        }
        std::string operation = row.Operation;
        if (!row.Note.empty()) {
            // Numbered after the push, so the first note is [1], as in the list printed below the
            // table.
            notes.push_back(row.Note);
            operation += " [" + std::to_string(notes.size()) + "]";
        }
        std::printf("| %-44s | %9s | %10s | %10s | %-22s | %7s | %-18s | %-6s |\n",
                    operation.c_str(), Words(row.Words).c_str(), shown(row.Value).c_str(),
                    row.Cpu ? Time(*row.Cpu).c_str() : "-", plain.c_str(), ratio.c_str(),
                    row.Target.empty() ? "-" : row.Target.c_str(), result.c_str());
    }
    if (!notes.empty()) std::printf("\n");
    for (std::size_t i = 0; i < notes.size(); ++i)
        std::printf("[%zu] %s\n", i + 1, notes[i].c_str());
    std::fflush(stdout);
    return missed;
}

}  // namespace Summary
