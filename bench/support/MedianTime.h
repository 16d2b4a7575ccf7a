// Wall-clock timing for the benchmarks that time some work and its yardstick side by side:
// the two take turns round by round (the order turned each round), so a change of the
// machine's load reaches both alike.
#pragma once

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace VyrBench
{

inline double Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	const size_t n = values.size();
	return n == 0 ? 0 : n % 2 ? values[n / 2]
							  : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline double Milliseconds(const std::function<void()>& work)
{
	const auto start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double MedianMilliseconds(const std::function<void()>& work, int runs)
{
	std::vector<double> times;
	for (int i = 0; i < runs; ++i)
	{
		times.push_back(Milliseconds(work));
	}
	return Median(times);
}

struct Alternated
{
	double work = 0; // median milliseconds of one run of the work
	double yardstick = 0; // the same of the yardstick
	double ratio = 0; // median of the rounds' work / yardstick
};

// Runs both once untimed, then `rounds` rounds of one timed run each, alternating which goes first.
inline Alternated Alternate(const std::function<void()>& work, const std::function<void()>& yardstick, int rounds)
{
	work();
	yardstick();
	std::vector<double> a, b, ratios;
	for (int round = 0; round < rounds; ++round)
	{
		double x, y;
		if (round % 2 == 0)
		{
			x = Milliseconds(work);
			y = Milliseconds(yardstick);
		}
		else
		{
			y = Milliseconds(yardstick);
			x = Milliseconds(work);
		}
		a.push_back(x);
		b.push_back(y);
		ratios.push_back(x / y);
	}
	return {Median(a), Median(b), Median(ratios)};
}

// The cores the process may run on, of the machine's, and the load average.
inline void PrintMachine()
{
	cpu_set_t set;
	const int allowed = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : -1;
	double load[3] = {};
	getloadavg(load, 3);
	std::printf("cores: %d of %ld, load average: %.2f %.2f %.2f\n", allowed, sysconf(_SC_NPROCESSORS_ONLN), load[0], load[1], load[2]);
}

} // namespace VyrBench
