#include "Renderer/Vyr_HandleScope.h"

namespace Vyr
{

static HandleScope* sInnermost = nullptr;

HandleScope::HandleScope() :
	fCount(0),
	fOuter(sInnermost)
{
	sInnermost = this;
}

HandleScope::~HandleScope()
{
	sInnermost = fOuter;
}

void* HandleScope::Encode(void* object, const HandleKind* kind)
{
	if (fCount >= kMaxHandles)
	{
		return nullptr;
	}
	fSlots[fCount] = Slot{object, kind};
	return &fSlots[fCount++];
}

void* HandleScope::Decode(const void* handle, const HandleKind* kind)
{
	for (HandleScope* scope = sInnermost; scope && handle; scope = scope->fOuter)
	{
		for (int i = 0; i < scope->fCount; i++)
		{
			if (handle == &scope->fSlots[i] && scope->fSlots[i].kind == kind)
			{
				return scope->fSlots[i].object;
			}
		}
	}
	return nullptr;
}

} // namespace Vyr
