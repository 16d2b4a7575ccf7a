// Vyr::PlatformMediaProvider: the base of the platform's pickers and video player, which
// report one "completion" event per session. The image, video and movie providers are the
// platform's; these are the operations the media library asks of them.
#pragma once

#include "Media/Vyr_PlatformNotifier.h"

#include <cstdint>

namespace Vyr
{

class MRuntime;

class PlatformMediaProvider : public PlatformNotifier
{
public:
	enum Flags : uint32_t
	{
		kShowControls = 0x1,
		kDoNotSuspend = 0x80000000u,
	};

	explicit PlatformMediaProvider(const LuaStateHandle& state) :
		PlatformNotifier(state, 0)
	{
	}
	~PlatformMediaProvider() override = default;

	virtual void SetFlag(uint32_t mask, bool on) { fFlags = on ? (fFlags | mask) : (fFlags & ~mask); }
	bool IsFlag(uint32_t mask) const { return (fFlags & mask) != 0; }

	// Suspends the runtime while the session is open, unless kDoNotSuspend is set.
	void BeginSession(MRuntime& runtime);
	void EndSession();

protected:
	MRuntime* fRuntime = nullptr;
	uint32_t fFlags = 0;
};

class PlatformImageProvider : public PlatformMediaProvider
{
public:
	using PlatformMediaProvider::PlatformMediaProvider;
	virtual bool Supports(int source) const = 0;
	virtual bool CanAccess(int source) const = 0;
	virtual bool Show(int source, const char* destinationPath, lua_State* L) = 0;
};

class PlatformVideoProvider : public PlatformMediaProvider
{
public:
	using PlatformMediaProvider::PlatformMediaProvider;
	virtual bool Supports(int source) const = 0;
	virtual bool Show(int source, lua_State* L, int maxDuration, int quality) = 0;
};

class PlatformVideoPlayer : public PlatformMediaProvider
{
public:
	using PlatformMediaProvider::PlatformMediaProvider;
	virtual bool Load(const char* path, bool isRemote) = 0;
	virtual void Play() = 0;
};

} // namespace Vyr
