/*
 * Times appends to the engine's array, with and without reserved room, and the two hash functions
 * of its string, using Google Benchmark. The array functions build a new container in every timed
 * pass, so allocation and growth count; the strings are built once, before timing starts. The
 * registered arguments set the element count or the text length, and main hands the whole run to
 * the shared interleaved runner.
 */
#include "Core/Vyr_Array.h"
#include "Core/Vyr_String.h"

#include "InterleavedBenchmarks.h"

#include <string>
#include <vector>

namespace
{

void BM_ArrayAppend(benchmark::State& state)
{
	const int count = int(state.range(0));
	for (auto _ : state)
	{
		Vyr::Array<int> array(nullptr);
		for (int i = 0; i < count; ++i)
		{
			array.Append(i);
		}
		benchmark::DoNotOptimize(array.ReadAccess());
	}
	// Counting appends rather than passes gives a rate that can be compared across the three
	// sizes.
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayAppend)->Arg(16)->Arg(1024)->Arg(65536);

// The same appends into std::vector, as the yardstick.
void BM_StdVectorPushBack(benchmark::State& state)
{
	const int count = int(state.range(0));
	for (auto _ : state)
	{
		std::vector<int> vector;
		for (int i = 0; i < count; ++i)
		{
			vector.push_back(i);
		}
		benchmark::DoNotOptimize(vector.data());
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdVectorPushBack)->Arg(16)->Arg(1024)->Arg(65536);

void BM_ArrayAppendReserved(benchmark::State& state)
{
	const int count = int(state.range(0));
	for (auto _ : state)
	{
		Vyr::Array<int> array(nullptr);
		// Reserving inside the timed loop charges its cost to the result.
		array.Reserve(count);
		for (int i = 0; i < count; ++i)
		{
			array.Append(i);
		}
		benchmark::DoNotOptimize(array.ReadAccess());
	}
	state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ArrayAppendReserved)->Arg(65536);

void BM_StringHash32(benchmark::State& state)
{
	Vyr::String text(std::string(size_t(state.range(0)), 'k').c_str());
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(text.GetHash32());
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringHash32)->Arg(8)->Arg(32)->Arg(1024);

void BM_StringHash64(benchmark::State& state)
{
	Vyr::String text(std::string(size_t(state.range(0)), 'k').c_str());
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(text.GetHash64());
	}
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StringHash64)->Arg(8)->Arg(32)->Arg(1024);

} // namespace

int main(int argc, char** argv)
{
	return VyrBench::RunInterleaved(argc, argv);
}
