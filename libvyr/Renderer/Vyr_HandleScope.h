#pragma once

// Opaque handles that plug-in callbacks receive for engine objects, valid while the
// scope that made them is open. Stand-in for the extension interface's handles until
// that issue lands: a handle is the address of a slot of the innermost open scope.

namespace Vyr
{

class HandleKind
{
public:
	explicit HandleKind(const char* name) :
		fName(name)
	{
	}
	const char* GetName() const { return fName; }

private:
	const char* fName;
};

class HandleScope
{
public:
	enum
	{
		kMaxHandles = 8
	};

	HandleScope();
	~HandleScope();

	HandleScope(const HandleScope&) = delete;
	HandleScope& operator=(const HandleScope&) = delete;

	void* Encode(void* object, const HandleKind* kind);
	static void* Decode(const void* handle, const HandleKind* kind);

private:
	struct Slot
	{
		void* object;
		const HandleKind* kind;
	};

	Slot fSlots[kMaxHandles];
	int fCount;
	HandleScope* fOuter;
};

} // namespace Vyr
