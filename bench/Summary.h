#pragma once
// The one table `make bench` prints: each figure beside the plain file transfer of the same
// size measured in the same run, their ratio, and the target it is held to.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Summary {

struct TTiming {
    double RealNs = 0;  // median wall time of one iteration
    double CpuNs = 0;   // median CPU time of one iteration
    int Repetitions = 0;
};

// Keeps the median of every benchmark by its registered name and prints one line of progress
// per benchmark to stderr instead of Google Benchmark's own table.
class TCollector final : public benchmark::BenchmarkReporter {
  public:
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;

    std::optional<TTiming> Find(const std::string& name) const;
    std::map<std::string, TTiming> Medians;
    std::vector<std::string> Errors;
};

enum class TUnit { Time, Memory };

struct TRow {
    std::string Operation;
    long Words = 0;  // 0: no vocabulary
    TUnit Unit = TUnit::Time;
    double Value = 0;             // ns or bytes
    std::optional<double> Cpu;    // ns
    std::optional<double> Plain;  // ns or bytes, the yardstick of the same size
    std::string PlainName;        // what the yardstick is
    std::string Target;           // "" when the figure has none
    std::optional<bool> Met;
    std::string Note;
};

// Prints the table and the notes under it; returns the number of targets missed.
int Print(const std::vector<TRow>& rows, const std::string& heading);

}  // namespace Summary
