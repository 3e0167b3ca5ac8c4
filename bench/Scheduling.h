#pragma once
// The scheduling benchmark: simulated learners whose memory follows the FSRS-6 model with the
// parameters srs-benchmark fitted to real Anki users, asked for a year by each schedule, and
// the two speeds the memory model must keep (a fit, a day's plan).
#include <benchmark/benchmark.h>

#include <string>

namespace Scheduling {

// The whole simulation, once: every learner, schedule and target. Keeps its results for
// Table().
void Simulate(benchmark::State& state);
// The results as the tables `make bench` prints; empty before Simulate ran.
std::string Table();

// A fit of the model to 10,000 simulated answers, on this thread.
void FitTenThousand(benchmark::State& state);
// The plan of a day (the words due, in order) over a vocabulary of 100,000 answered words.
void PlanDay(benchmark::State& state);

}  // namespace Scheduling
