// Runs the registered Google benchmarks with repetitions taken in random turns, so that a
// benchmark and its yardstick see the same machine load; the command line's own flags win.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

namespace VyrBench
{

inline int RunInterleaved(int argc, char** argv)
{
	static char repetitions[] = "--benchmark_repetitions=9";
	static char interleaving[] = "--benchmark_enable_random_interleaving=true";
	std::vector<char*> arguments(argv, argv + argc);
	arguments.insert(arguments.begin() + 1, {repetitions, interleaving});
	int count = (int)arguments.size();
	arguments.push_back(nullptr);
	benchmark::Initialize(&count, arguments.data());
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}

} // namespace VyrBench
