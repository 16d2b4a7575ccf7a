// Vyr::Profiling: time-stamped entries of named, nested profiles; the display's
// "update" and "render" profiles record their fixed marks here every frame. Beside them,
// process-wide sums add up the time and calls of named sections.
#pragma once

#include "Core/Vyr_Array.h"
#include "Core/Vyr_PtrArray.h"

#include <cstdint>
#include <string>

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

class ProfilingSum;

class Profiling
{
public:
	class Profile
	{
	public:
		Profile(Vyr_Allocator* allocator, const char* name);

		const char* GetName() const { return fName.c_str(); }
		// The entries of the last completed run.
		const Array<ProfilingEntry>& GetPreviousEntries() const { return *fPrevious; }

	private:
		friend class Profiling;

		Array<ProfilingEntry> fListA;
		Array<ProfilingEntry> fListB;
		Array<ProfilingEntry>* fCurrent;
		Array<ProfilingEntry>* fPrevious;
		// A copy: names from scripts may be collected while the profile lives.
		std::string fName;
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
	// The profile at that address, or null: scripts hand profiles back as light userdata.
	Profile* FindByAddress(const void* address) const;
	bool IsActive(const Profile* profile) const;
	// number is 1-based; null when out of range or already open.
	Profile* Begin(int number);
	void AddEntry(Profile* profile, const ProfilingEntry& entry);
	void End(Profile* profile);
	// Fills the table at argument 1 with the last run's entries; pushes the count stored.
	static int PushTimings(const Profile& profile, lua_State* L);

	// The Lua core's marker hook, with the profiling record as userdata: a marker entered
	// opens its profile, one left closes it when it is the innermost open one.
	static void ProfileHook(short number, int entering, void* profiling);

	// Sums are off until turned on; while off nothing is timed.
	static void SetSumsEnabled(bool on);
	static bool AreSumsEnabled();
	static void ResetSums();
	// The first of the process-wide sums, in the order they were made.
	static const ProfilingSum* FirstSum();
	// Fills the table at argument 1 with name, microseconds and count of every section
	// that ran; pushes the count stored (0 without a table).
	static int PushSums(lua_State* L);

private:
	friend class ProfilingScope;

	void Push(Profile* profile);
	void Close(Profile* profile);

	Vyr_Allocator* fAllocator;
	PtrArray<Profile> fProfiles;
	Profile* fTop;
};

// A named section whose time and calls the process-wide sums add up.
class ProfilingSum
{
public:
	// Joins the process-wide list until destroyed; a name that is not a string reads as nil.
	explicit ProfilingSum(const char* name, bool nameIsNotString = false);
	~ProfilingSum();

	ProfilingSum(const ProfilingSum&) = delete;
	ProfilingSum& operator=(const ProfilingSum&) = delete;

	// Nested entries count once, from the outermost.
	void Enter();
	void Leave();

	uint64_t GetTotal() const { return fTotal; }
	uint32_t GetCount() const { return fCount; }

private:
	friend class Profiling;

	const char* fName;
	bool fNameIsNotString;
	uint64_t fTotal;
	uint32_t fCount;
	int32_t fDepth;
	uint64_t fEnterTime;
	ProfilingSum* fNext;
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
