// Vyr::Profiling: time-stamped entries of named, nested profiles; the display's
// "update" and "render" profiles record their fixed marks here every frame.
#pragma once

#include "Vyr_Array.h"
#include "Vyr_PtrArray.h"

#include <cstdint>

struct lua_State;

namespace Vyr
{

struct ProfilingEntry
{
	enum Kind
	{
		kName = 0,
		kTableListener = 1,
		kFunctionListener = 2,
	};

	static constexpr uint64_t kNoTime = ~uint64_t(0);

	const void* subject;
	int kind;
	uint64_t time;
};

class Profiling
{
public:
	class Profile
	{
	public:
		Profile(Vyr_Allocator* allocator, const char* name);

		const char* GetName() const { return fName; }
		// The entries of the last completed run.
		const Array<ProfilingEntry>& GetPreviousEntries() const { return *fPrevious; }

	private:
		friend class Profiling;

		Array<ProfilingEntry> fListA;
		Array<ProfilingEntry> fListB;
		Array<ProfilingEntry>* fCurrent;
		Array<ProfilingEntry>* fPrevious;
		const char* fName;
		Profile* fParent;
	};

	enum
	{
		kUpdateProfile = 0,
		kRenderProfile = 1,
	};

	explicit Profiling(Vyr_Allocator* allocator);

	int Allocate(const char* name);
	Profile* GetProfile(int index) const;
	Profile* FindByName(const char* name) const;
	bool IsActive(const Profile* profile) const;
	// number is 1-based; null when out of range or already open.
	Profile* Begin(int number);
	void AddEntry(Profile* profile, const ProfilingEntry& entry);
	void End(Profile* profile);
	// Fills the table at argument 1 with the last run's entries; pushes the count stored.
	static int PushTimings(const Profile& profile, lua_State* L);

private:
	friend class ProfilingScope;

	void Push(Profile* profile);
	void Close(Profile* profile);

	Vyr_Allocator* fAllocator;
	PtrArray<Profile> fProfiles;
	Profile* fTop;
};

// Opens a profile for its lifetime and adds named marks to it.
class ProfilingScope
{
public:
	ProfilingScope(Profiling& profiling, int index);
	~ProfilingScope();

	ProfilingScope(const ProfilingScope&) = delete;
	ProfilingScope& operator=(const ProfilingScope&) = delete;

	void Add(const char* name);

private:
	Profiling& fProfiling;
	Profiling::Profile* fProfile;
};

} // namespace Vyr
