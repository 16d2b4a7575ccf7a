/*
 * Keeps profiles on a stack of open runs linked through fParent, with fTop the innermost. Begin or
 * a ProfilingScope pushes one, AddEntry stamps marks into it, and closing it publishes the run as
 * the previous entries and leaves a named entry in its parent. Separately, ProfilingSum objects
 * link themselves into one global list and add up time between Enter and Leave while sums are
 * enabled.
 */
#include "Display/Scene/Vyr_Profiling.h"

#include "Core/Vyr_Time.h"

#include <cstring>

namespace Vyr
{

namespace
{

// Main thread only, like the profiles.
ProfilingSum* gFirstSum = nullptr;
bool gSumsEnabled = false;

} // namespace

Profiling::Profile::Profile(Vyr_Allocator* allocator, const char* name) :
	fListA(allocator),
	fListB(allocator),
	fCurrent(&fListA),
	fPrevious(&fListB),
	fName(name ? name : ""),
	fParent(nullptr)
{
}

Profiling::Profiling(Vyr_Allocator* allocator) :
	fAllocator(allocator),
	fProfiles(allocator),
	fTop(nullptr)
{
	// These two must come first and in this order, to match kUpdateProfile (0) and kRenderProfile
	// (1).
	Allocate("update");
	Allocate("render");
}

int Profiling::Allocate(const char* name)
{
	fProfiles.Append(new Profile(fAllocator, name));
	return fProfiles.Length() - 1;
}

Profiling::Profile* Profiling::GetProfile(int index) const
{
	return (index >= 0 && index < fProfiles.Length()) ? fProfiles[index] : nullptr;
}

Profiling::Profile* Profiling::FindByName(const char* name) const
{
	if (!name)
	{
		return nullptr;
	}
	for (int i = 0; i < fProfiles.Length(); ++i)
	{
		if (fProfiles[i]->fName == name)
		{
			return fProfiles[i];
		}
	}
	return nullptr;
}

bool Profiling::IsActive(const Profile* profile) const
{
	for (const Profile* open = fTop; open; open = open->fParent)
	{
		if (open == profile)
		{
			return true;
		}
	}
	return false;
}

// Compares addresses only and never reads through the one given, so a stale pointer just yields
// null.
Profiling::Profile* Profiling::FindByAddress(const void* address) const
{
	for (int i = 0; i < fProfiles.Length(); ++i)
	{
		if (fProfiles[i] == address)
		{
			return fProfiles[i];
		}
	}
	return nullptr;
}

Profiling::Profile* Profiling::Begin(int number)
{
	Profile* profile = GetProfile(number - 1);
	// Pushing an open profile again would overwrite its fParent and could turn the stack into a
	// loop.
	if (!profile || IsActive(profile))
	{
		return nullptr;
	}
	Push(profile);
	return profile;
}

void Profiling::Push(Profile* profile)
{
	profile->fParent = fTop;
	fTop = profile;
}

void Profiling::AddEntry(Profile* profile, const ProfilingEntry& entry)
{
	// Only the innermost open profile records; entries for others are dropped. The caller's time
	// is replaced.
	if (profile && profile == fTop)
	{
		ProfilingEntry stamped = entry;
		stamped.time = Vyr_GetAbsoluteTime();
		profile->fCurrent->Append(stamped);
	}
}

void Profiling::End(Profile* profile)
{
	if (profile && profile == fTop)
	{
		Close(profile);
	}
}

void Profiling::Close(Profile* profile)
{
	// The two lists swap roles, so readers keep a complete run while the next one is recorded; the
	// older run is cleared for reuse.
	Array<ProfilingEntry>* finished = profile->fCurrent;
	profile->fCurrent = profile->fPrevious;
	profile->fPrevious = finished;
	profile->fCurrent->Clear();
	if (profile->fParent)
	{
		ProfilingEntry entry = {profile->fName.c_str(), ProfilingEntry::kName, ProfilingEntry::kNoTime};
		profile->fParent->fCurrent->Append(entry);
	}
	// Whatever a script left open above it is dropped from the stack with it.
	fTop = profile->fParent;
	profile->fParent = nullptr;
}

void Profiling::ProfileHook(short number, int entering, void* profiling)
{
	auto* self = static_cast<Profiling*>(profiling);
	if (!self)
	{
		return;
	}
	if (entering)
	{
		self->Begin(number);
	}
	else
	{
		self->End(self->GetProfile(number - 1));
	}
}

void Profiling::SetSumsEnabled(bool on)
{
	gSumsEnabled = on;
}

bool Profiling::AreSumsEnabled()
{
	return gSumsEnabled;
}

const ProfilingSum* Profiling::FirstSum()
{
	return gFirstSum;
}

void Profiling::ResetSums()
{
	for (ProfilingSum* sum = gFirstSum; sum; sum = sum->fNext)
	{
		// Depth and enter time stay, so a section open during the reset still closes properly.
		sum->fTotal = 0;
		sum->fCount = 0;
	}
}

ProfilingSum::ProfilingSum(const char* name, bool nameIsNotString) :
	fName(name),
	fNameIsNotString(nameIsNotString),
	fTotal(0),
	fCount(0),
	fDepth(0),
	fEnterTime(0),
	fNext(nullptr)
{
	// Walks to the tail so that the list keeps creation order.
	ProfilingSum** link = &gFirstSum;
	while (*link)
	{
		link = &(*link)->fNext;
	}
	*link = this;
}

ProfilingSum::~ProfilingSum()
{
	for (ProfilingSum** link = &gFirstSum; *link; link = &(*link)->fNext)
	{
		if (*link == this)
		{
			*link = fNext;
			break;
		}
	}
}

void ProfilingSum::Enter()
{
	if (!gSumsEnabled)
	{
		return;
	}
	// Only the outermost entry takes the time; Leave counts when the depth returns to 0.
	if (++fDepth == 1)
	{
		fEnterTime = Vyr_GetAbsoluteTime();
	}
}

void ProfilingSum::Leave()
{
	// Entered before sums were enabled: nothing to close.
	if (fDepth == 0)
	{
		return;
	}
	// Disabled meanwhile: unwind without counting, or the section would never count again.
	if (--fDepth == 0 && gSumsEnabled)
	{
		fTotal += Vyr_GetAbsoluteTime() - fEnterTime;
		++fCount;
	}
}

ProfilingScope::ProfilingScope(Profiling& profiling, int index) :
	fProfiling(profiling),
	fProfile(profiling.GetProfile(index))
{
	if (fProfile && !fProfiling.IsActive(fProfile))
	{
		fProfiling.Push(fProfile);
	}
}

ProfilingScope::~ProfilingScope()
{
	if (fProfile)
	{
		fProfiling.Close(fProfile);
	}
}

void ProfilingScope::Add(const char* name)
{
	// The name is kept as a pointer, so it must outlive the recorded entries. AddEntry replaces
	// the 0 with the current time.
	ProfilingEntry entry = {name, ProfilingEntry::kName, 0};
	fProfiling.AddEntry(fProfile, entry);
}

} // namespace Vyr
