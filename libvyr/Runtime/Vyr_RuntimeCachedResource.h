// Vyr::CachedResource: a reference-counted resource that the runtime finds by name and
// keeps in one list; Vyr::MCachedResourceOwner is the runtime's side of that lookup.
#pragma once

#include "Core/Vyr_Allocator.h"
#include "Core/Vyr_String.h"

namespace Vyr
{

class CachedResource;

class MCachedResourceOwner
{
public:
	// Null for a null name or a name nothing is stored under.
	virtual CachedResource* GetCachedResource(const char* name) const = 0;
	// With a resource: stores it under the name and links it in; with null: forgets the name.
	virtual void SetCachedResource(CachedResource* resource, const char* name) = 0;
	virtual Vyr_Allocator* GetAllocator() const = 0;
	virtual void AttachCachedResource(CachedResource* resource) = 0;

protected:
	~MCachedResourceOwner() = default;
};

class CachedResource
{
public:
	// A named resource registers itself with the owner; an unnamed one stays alone.
	CachedResource(MCachedResourceOwner& owner, const char* name);
	virtual ~CachedResource();

	CachedResource(const CachedResource&) = delete;
	CachedResource& operator=(const CachedResource&) = delete;

	void Retain() { ++fCount; }
	// Deletes the resource when it held the last count (or none).
	void Release();
	int GetCount() const { return fCount; }
	const char* GetName() const { return fName.GetString(); }

	// Inserts this resource before head, at the end of head's circular list.
	void LinkBefore(CachedResource& head);
	// Takes this resource out of its list; a resource alone stays as it is.
	void Unlink();
	CachedResource* GetNext() const { return fNext; }

private:
	int fCount;
	MCachedResourceOwner& fOwner;
	String fName;
	CachedResource* fNext;
	CachedResource* fPrevious;
};

} // namespace Vyr
