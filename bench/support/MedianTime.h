// The median wall time of repeated runs of some work, for the benchmarks that time a
// loop and its yardstick side by side.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace VyrBench
{

inline double MedianMilliseconds(const std::function<void()>& work, int runs)
{
	std::vector<double> times;
	for (int i = 0; i < runs; ++i)
	{
		auto start = std::chrono::steady_clock::now();
		work();
		times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
	}
	std::sort(times.begin(), times.end());
	return times[times.size() / 2];
}

} // namespace VyrBench
