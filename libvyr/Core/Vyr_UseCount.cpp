/*
 * Keeps the strong and weak counts of a shared object and the holders that adjust them. The object
 * dies with its last strong reference, the block with its last weak one.
 */
#include "Core/Vyr_UseCount.h"

#include <cstdio>

namespace Vyr
{

void UseCount::ReleaseStrong()
{
	if (fStrong-- == 1)
	{
		// The strong holders' common weak reference is dropped only afterwards, so the block
		// survives even if the pointee's destructor releases the last WeakPtr to it.
		FreePointee();
		ReleaseWeak();
	}
}

void UseCount::ReleaseWeak()
{
	if (fWeak-- == 1)
	{
		delete this;
	}
}

void UseCount::Log() const
{
	std::printf("\t[%p]\tstrong(%d)\tweak(%d)", static_cast<const void*>(this), fStrong, fWeak);
}

SharedCount::SharedCount(const SharedCount& other) :
	fCount(other.fCount)
{
	if (fCount != nullptr)
	{
		fCount->RetainStrong();
	}
}

SharedCount::~SharedCount()
{
	if (fCount != nullptr)
	{
		fCount->ReleaseStrong();
	}
}

SharedCount& SharedCount::Assign(UseCount* count)
{
	if (count != fCount)
	{
		if (count != nullptr)
		{
			// The new block is retained and stored before the old one is released, because that
			// release can run a destructor that drops other references or reaches this holder
			// again.
			count->RetainStrong();
		}
		UseCount* old = fCount;
		fCount = count;
		if (old != nullptr)
		{
			old->ReleaseStrong();
		}
	}
	return *this;
}

void SharedCount::Log() const
{
	if (fCount != nullptr)
	{
		fCount->Log();
	}
	else
	{
		std::printf("\t[SharedCount] UseCount is NULL.");
	}
}

WeakCount::WeakCount(const WeakCount& other) :
	fCount(other.fCount)
{
	if (fCount != nullptr)
	{
		fCount->RetainWeak();
	}
}

WeakCount::~WeakCount()
{
	if (fCount != nullptr)
	{
		fCount->ReleaseWeak();
	}
}

WeakCount& WeakCount::Assign(UseCount* count)
{
	if (count != fCount)
	{
		if (count != nullptr)
		{
			count->RetainWeak();
		}
		UseCount* old = fCount;
		fCount = count;
		if (old != nullptr)
		{
			old->ReleaseWeak();
		}
	}
	return *this;
}

void WeakCount::Log() const
{
	if (fCount != nullptr)
	{
		fCount->Log();
	}
	else
	{
		std::printf("\t[WeakCount] UseCount is NULL.");
	}
}

} // namespace Vyr
