// Vyr::AudioCompletionEvent: "audio", sent to a channel's onComplete listener when its
// sound ends by itself or is stopped.
#pragma once

#include "Events/Vyr_Event.h"

namespace Vyr
{

class AudioCompletionEvent : public MEvent
{
public:
	AudioCompletionEvent(int luaChannel, unsigned source, void* handle, bool completed) :
		fChannel(luaChannel),
		fSource(source),
		fHandle(handle),
		fCompleted(completed)
	{
	}
	const char* Name() const override { return "audio"; }
	int Push(lua_State* L) const override;

private:
	int fChannel;
	unsigned fSource;
	void* fHandle;
	bool fCompleted;
};

} // namespace Vyr
