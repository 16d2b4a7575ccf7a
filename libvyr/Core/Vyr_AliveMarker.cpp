/*
 * Counts the holders of a heap block in one atomic word, under two schemes. CountBlock::Release
 * counts in ones, while AliveMarker counts in steps of 256 and keeps the low byte as the dead
 * mark, so a block must stay with one scheme.
 */
#include "Core/Vyr_AliveMarker.h"

#include <new>

namespace Vyr
{

CountBlock* CountBlock::New()
{
	CountBlock* block = new (std::nothrow) CountBlock();
	if (block != nullptr)
	{
		block->value.store(0);
	}
	return block;
}

void CountBlock::Delete(CountBlock* block)
{
	delete block;
}

bool CountBlock::Release(CountBlock* block)
{
	if (block == nullptr)
	{
		return false;
	}
	if (block->value.fetch_sub(1, std::memory_order_acq_rel) == 1)
	{
		Delete(block);
		return true;
	}
	return false;
}

AliveMarker AliveMarker::Create()
{
	AliveMarker marker;
	marker.fBlock = CountBlock::New();
	// Without memory the marker keeps a null block and reads as not alive.
	if (marker.fBlock != nullptr)
	{
		marker.fBlock->value = kHolder;
	}
	return marker;
}

AliveMarker::AliveMarker(const AliveMarker& other) :
	fBlock(nullptr)
{
	Share(other.fBlock);
}

AliveMarker& AliveMarker::operator=(const AliveMarker& other)
{
	if (other.fBlock != fBlock)
	{
		Drop();
		Share(other.fBlock);
	}
	return *this;
}

AliveMarker::~AliveMarker()
{
	Drop();
}

void AliveMarker::Share(CountBlock* block)
{
	// Sharing the held block again must not reach Drop, which could free it first.
	if (block == fBlock)
	{
		return;
	}
	Drop();
	fBlock = block;
	if (fBlock != nullptr)
	{
		fBlock->value.fetch_add(kHolder, std::memory_order_relaxed);
	}
}

void AliveMarker::MarkDead()
{
	if (fBlock != nullptr)
	{
		// The or leaves the holder count above the low byte intact, and repeating it changes
		// nothing.
		fBlock->value.fetch_or(0xff, std::memory_order_release);
	}
}

void AliveMarker::Drop()
{
	if (fBlock == nullptr)
	{
		return;
	}
	// The holder that takes the count below two holders was the last one.
	if (fBlock->value.fetch_sub(kHolder, std::memory_order_acq_rel) < 2 * kHolder)
	{
		// A last holder of a dead object reads 256 + 255 = 511, still below 512.
		CountBlock::Delete(fBlock);
	}
	fBlock = nullptr;
}

} // namespace Vyr
