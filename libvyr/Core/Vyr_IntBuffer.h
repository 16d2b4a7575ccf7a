// Vyr::IntBuffer and Vyr::ShortBuffer: counted buffers of 32- and 16-bit integers.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace Vyr
{

template <typename T>
class CountedBuffer
{
public:
	CountedBuffer() :
		fCount(0),
		fData(nullptr)
	{
	}
	~CountedBuffer() { std::free(fData); }

	CountedBuffer(const CountedBuffer&) = delete;
	CountedBuffer& operator=(const CountedBuffer&) = delete;

	// count elements all equal to value; null (and nothing stored) when allocation fails.
	T* Initialize(uint32_t count, T value)
	{
		T* data = count > 0 ? static_cast<T*>(std::malloc(size_t(count) * sizeof(T))) : nullptr;
		if (data == nullptr)
		{
			return nullptr;
		}
		for (uint32_t i = 0; i < count; ++i)
		{
			data[i] = value;
		}
		std::free(fData);
		fData = data;
		fCount = count;
		return fData;
	}

	T* At(int32_t index) { return IsValidIndex(index) ? fData + index : nullptr; }
	bool IsValidIndex(int32_t index) const { return index >= 0 && uint32_t(index) < fCount; }
	uint32_t GetCount() const { return fCount; }

private:
	uint32_t fCount;
	T* fData;
};

using IntBuffer = CountedBuffer<int32_t>;
using ShortBuffer = CountedBuffer<int16_t>;

} // namespace Vyr
