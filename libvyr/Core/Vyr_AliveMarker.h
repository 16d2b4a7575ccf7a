// Vyr::CountBlock: a counter in its own heap block, shared by the holders of a counted object.
// Vyr::AliveMarker: tells holders whether a watched object (the Lua context) still lives.
// The counter is atomic: platform threads ask whether the state lives while the main thread
// may close it.
#pragma once

#include <atomic>
#include <cstdint>

namespace Vyr
{

class CountBlock
{
public:
	static CountBlock* New();
	static void Delete(CountBlock* block);
	// Subtracts 1; true (and the block freed) when it was the last holder. Null gives false.
	static bool Release(CountBlock* block);

	std::atomic<int32_t> value;
};

class AliveMarker
{
public:
	AliveMarker() :
		fBlock(nullptr)
	{
	}
	// Owner side: a new block with the owner as its one holder.
	static AliveMarker Create();

	AliveMarker(const AliveMarker& other);
	AliveMarker& operator=(const AliveMarker& other);
	~AliveMarker();

	// Becomes one more holder of block.
	void Share(CountBlock* block);

	bool IsAlive() const { return fBlock != nullptr && (fBlock->value.load(std::memory_order_acquire) & 0xff) == 0; }
	// Owner side: every holder sees the object as gone from now on.
	void MarkDead();

	CountBlock* GetBlock() const { return fBlock; }

private:
	static constexpr int32_t kHolder = 256;

	void Drop();

	CountBlock* fBlock;
};

} // namespace Vyr
