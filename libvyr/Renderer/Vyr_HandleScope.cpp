/*
 * Hands out opaque handles that stand for object pointers while a scope is active. Encoding takes
 * the next slot, stores object and kind there, and returns the slot's address XORed with the
 * scope's random cookie. Decoding undoes the XOR for the thread's active scopes, innermost first,
 * and accepts a result only if it lands on a used slot. Scopes link into a per-thread stack
 * through fPrevious, so they must end in the reverse order of their activation.
 */
#include "Renderer/Vyr_HandleScope.h"

#include "Core/Vyr_Time.h"

namespace Vyr
{

namespace
{

static_assert(sizeof(void*) == sizeof(uint64_t), "handles are 64-bit values that travel as pointers");

// Slots hold pointers, so their addresses are even and bit 0 is free to mark a reserved handle.
constexpr uintptr_t kReservedBit = 1;

// Per thread: the GL thread replays plug-in commands while the main thread's scopes are open.
thread_local HandleScope* sInnermost = nullptr;
thread_local uint64_t sCookieState = 0;

// A random non-zero cookie (the wyrand step), so a handle kept past its scope, or forged,
// names no slot of a later scope even at the same stack address.
uint64_t NextCookie()
{
	while (sCookieState == 0)
	{
		sCookieState = Vyr_GetAbsoluteTime();
	}
	uint64_t candidate = 0;
	do
	{
		sCookieState += 0xa0761d6478bd642fULL;
		unsigned __int128 product = static_cast<unsigned __int128>(sCookieState) * (sCookieState ^ 0xe7037ed1a0b428dbULL);
		candidate = static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
	} while (candidate == 0);
	return candidate;
}

} // namespace

const HandleKind* HandleKind::For(const void* object) const
{
	const HandleKind* refined = fRefine ? fRefine(object) : nullptr;
	return refined ? refined : this;
}

HandleScope::HandleScope() :
	fPrevious(nullptr),
	fCookie(0),
	fUsed(0)
{
}

void HandleScope::End()
{
	// A zero cookie means the scope is not linked, so sInnermost must stay untouched.
	if (fCookie != 0)
	{
		sInnermost = fPrevious;
	}
	fPrevious = nullptr;
	fCookie = 0;
	fUsed = 0;
}

void HandleScope::Activate()
{
	fCookie = NextCookie();
	fPrevious = sInnermost;
	sInnermost = this;
}

uintptr_t HandleScope::Take()
{
	// A scope joins the stack at its first request, so one that encodes nothing stays invisible to
	// Innermost().
	if (fCookie == 0)
	{
		Activate();
	}
	if (fUsed >= kMaxHandles)
	{
		return 0;
	}
	return reinterpret_cast<uintptr_t>(&fSlots[fUsed++]);
}

void* HandleScope::Encode(void* object, const HandleKind* kind)
{
	uintptr_t address = Take();
	if (address == 0)
	{
		return nullptr;
	}
	Slot* slot = reinterpret_cast<Slot*>(address);
	slot->object = object;
	slot->kind = kind ? kind->For(object) : nullptr;
	return reinterpret_cast<void*>(address ^ fCookie);
}

void* HandleScope::ReserveSlot()
{
	uintptr_t address = Take();
	if (address == 0)
	{
		return nullptr;
	}
	Slot* slot = reinterpret_cast<Slot*>(address);
	// Until it is filled, a reserved handle decodes to null.
	slot->kind = nullptr;
	slot->object = nullptr;
	return reinterpret_cast<void*>((address | kReservedBit) ^ fCookie);
}

HandleScope* HandleScope::Innermost()
{
	return sInnermost;
}

HandleScope::Slot* HandleScope::SlotFor(uintptr_t address) const
{
	// Plain and reserved handles must both reach the same slot, so the mark is removed first.
	address &= ~kReservedBit;
	uintptr_t first = reinterpret_cast<uintptr_t>(&fSlots[0]);
	// The end follows fUsed, not kMaxHandles, so a slot not yet taken is rejected.
	uintptr_t end = reinterpret_cast<uintptr_t>(&fSlots[fUsed]);
	// A forged value between two slots would otherwise name the slot it falls into.
	if (address == 0 || address < first || address >= end || (address - first) % sizeof(Slot) != 0)
	{
		return nullptr;
	}
	return const_cast<Slot*>(&fSlots[(address - first) / sizeof(Slot)]);
}

bool HandleScope::FillReservedSlot(const void* handle, void* object, const HandleKind* kind)
{
	uintptr_t address = reinterpret_cast<uintptr_t>(handle) ^ fCookie;
	if (fCookie == 0 || (address & kReservedBit) == 0)
	{
		return false;
	}
	Slot* slot = SlotFor(address);
	if (!slot)
	{
		return false;
	}
	slot->object = object;
	slot->kind = kind ? kind->For(object) : nullptr;
	return true;
}

void* HandleScope::Decode(const void* handle, const HandleKind* kind)
{
	if (handle == nullptr)
	{
		return nullptr;
	}
	for (const HandleScope* scope = sInnermost; scope; scope = scope->fPrevious)
	{
		Slot* slot = scope->SlotFor(reinterpret_cast<uintptr_t>(handle) ^ scope->fCookie);
		if (!slot)
		{
			continue;
		}
		// An object stored without a kind is returned whatever kind is asked for.
		if (!slot->kind)
		{
			return slot->object;
		}
		return slot->kind->Satisfies(kind) ? slot->object : nullptr;
	}
	return nullptr;
}

} // namespace Vyr
