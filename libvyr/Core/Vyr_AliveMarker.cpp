#include "Core/Vyr_AliveMarker.h"

#include <cstdlib>

namespace Vyr
{

CountBlock* CountBlock::New()
{
	CountBlock* block = static_cast<CountBlock*>(std::malloc(sizeof(CountBlock)));
	if (block != nullptr)
	{
		block->value = 0;
	}
	return block;
}

void CountBlock::Delete(CountBlock* block)
{
	std::free(block);
}

bool CountBlock::Release(CountBlock* block)
{
	if (block == nullptr)
	{
		return false;
	}
	if (block->value-- == 1)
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
	if (block == fBlock)
	{
		return;
	}
	Drop();
	fBlock = block;
	if (fBlock != nullptr)
	{
		fBlock->value += kHolder;
	}
}

void AliveMarker::MarkDead()
{
	if (fBlock != nullptr)
	{
		fBlock->value |= 0xff;
	}
}

void AliveMarker::Drop()
{
	if (fBlock == nullptr)
	{
		return;
	}
	// value above 511 means at least two holders.
	if (fBlock->value > 2 * kHolder - 1)
	{
		fBlock->value -= kHolder;
	}
	else
	{
		CountBlock::Delete(fBlock);
	}
	fBlock = nullptr;
}

} // namespace Vyr
