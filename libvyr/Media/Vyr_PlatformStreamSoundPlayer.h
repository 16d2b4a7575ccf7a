// Vyr::PlatformStreamSoundPlayer: the platform's one streamed sound (media.playSound); it
// reports the end of the file to its listener as a "completion" event.
#pragma once

#include "Media/Vyr_PlatformSound.h"

namespace Vyr
{

class PlatformStreamSoundPlayer : public PlatformSound
{
public:
	explicit PlatformStreamSoundPlayer(const LuaStateHandle& state) :
		PlatformSound(state)
	{
	}
	~PlatformStreamSoundPlayer() override = default;

	// Any thread: queues the completion event while the state lives.
	void NotificationCallback() override;

	void SetLooping(bool loop) { fLoop = loop; }
	bool IsLooping() const { return fLoop; }
};

} // namespace Vyr
