// Vyr::HandleScope: the opaque handles that plug-in callbacks receive instead of engine
// pointers. A scope lives on the stack of the engine function that calls plug-in code;
// its handles decode only while it is active, and only for the kind they were made for.
#pragma once

#include <cstdint>

namespace Vyr
{

// One kind of object behind a handle, compared by address. A kind may refine itself for
// a particular object (a display object that is a group) and may be accepted where a
// broader kind is asked for (a group where a display object is).
class HandleKind
{
public:
	using Refinement = const HandleKind* (*)(const void* object);

	explicit HandleKind(const char* name, Refinement refine = nullptr, const HandleKind* broader = nullptr) :
		fName(name),
		fRefine(refine),
		fBroader(broader)
	{
	}
	const char* GetName() const { return fName; }
	// The kind to store for object: the refined one, else this.
	const HandleKind* For(const void* object) const;
	bool Satisfies(const HandleKind* wanted) const { return wanted == this || (wanted && wanted == fBroader); }

private:
	const char* fName;
	Refinement fRefine;
	const HandleKind* fBroader;
};

class HandleScope
{
public:
	enum
	{
		kMaxHandles = 8
	};

	HandleScope();
	// Ends the scope; ending it again, or ending one that never encoded, changes nothing.
	~HandleScope() { End(); }
	void End();

	HandleScope(const HandleScope&) = delete;
	HandleScope& operator=(const HandleScope&) = delete;

	// Null when all slots are in use.
	void* Encode(void* object, const HandleKind* kind);
	void* ReserveSlot();
	// Stores into a reserved slot of this scope; false for any other handle.
	bool FillReservedSlot(const void* handle, void* object, const HandleKind* kind);

	// The scope the innermost call into plug-in code encodes into; null when none is active.
	static HandleScope* Innermost();
	// The object of a handle of any active scope when its kind satisfies kind, else null.
	static void* Decode(const void* handle, const HandleKind* kind);

private:
	struct Slot
	{
		const HandleKind* kind;
		void* object;
	};

	void Activate();
	// The slot a handle names in this scope (reserved bit cleared), or null.
	Slot* SlotFor(uintptr_t handle) const;
	uintptr_t Take();

	HandleScope* fPrevious;
	Slot fSlots[kMaxHandles];
	uint64_t fCookie;
	uint32_t fUsed;
};

} // namespace Vyr
