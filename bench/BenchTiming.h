#pragma once
// How long a benchmark is timed, for Apply: the time and repetitions it asks for, or one
// iteration once when NIMBREL_BENCH_ONCE is in the environment. The test tree runs every
// benchmark program so, to prove that it still builds and runs without waiting for its figures.
#include <benchmark/benchmark.h>

#include <cstdlib>

inline bool BenchOnce()
{
    return std::getenv("NIMBREL_BENCH_ONCE") != nullptr;
}

// At least `milliseconds` of iterations, `repetitions` times over.
template <int milliseconds, int repetitions>
void Timed(benchmark::internal::Benchmark* benchmark)
{
    if (BenchOnce())
        benchmark->Iterations(1);
    else
        benchmark->MinTime(milliseconds / 1000.0)->Repetitions(repetitions);
}

// Exactly `iterations` iterations.
template <int iterations>
void Counted(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Iterations(BenchOnce() ? 1 : iterations);
}
