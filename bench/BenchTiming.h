#pragma once
// How long a benchmark is timed, for Apply: the time and repetitions it asks for, or one
// iteration once when NIMBREL_BENCH_ONCE is 1. The test tree runs every benchmark program so, to
// prove that it still builds and runs without waiting for its figures; any other value (a 0 left
// in a shell's environment) keeps the figures whole.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

inline bool BenchOnce()
{
    const char* once = std::getenv("NIMBREL_BENCH_ONCE");
    return once != nullptr && std::strcmp(once, "1") == 0;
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
