// Records the largest block allocated between Start and Stop, through the address
// sanitizer's allocator hooks; without the sanitizer nothing is recorded (Available false).
#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's hook registration; not every compiler ships its header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
	void (*malloc_hook)(const volatile void*, size_t), void (*free_hook)(const volatile void*));
#endif

namespace VyrTest
{

class LargestAllocation
{
public:
	static bool Available()
	{
#if defined(__SANITIZE_ADDRESS__)
		static const bool installed = __sanitizer_install_malloc_and_free_hooks(Record, Ignore) != 0;
		return installed;
#else
		return false;
#endif
	}

	static void Start()
	{
		Largest() = 0;
		Recording() = true;
	}

	static size_t Stop()
	{
		Recording() = false;
		return Largest();
	}

private:
	static std::atomic<size_t>& Largest()
	{
		static std::atomic<size_t> largest{0};
		return largest;
	}

	static std::atomic<bool>& Recording()
	{
		static std::atomic<bool> recording{false};
		return recording;
	}

	static void Record(const volatile void*, size_t size)
	{
		if (Recording().load(std::memory_order_relaxed))
		{
			size_t largest = Largest().load(std::memory_order_relaxed);
			while (size > largest && !Largest().compare_exchange_weak(largest, size))
			{
			}
		}
	}

	static void Ignore(const volatile void*) {}
};

} // namespace VyrTest
