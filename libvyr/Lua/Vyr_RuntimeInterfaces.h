// The small interfaces through which the frame timer and the display reach
// the runtime: one frame per timer firing and a pre-frame hook.
#pragma once

namespace Vyr
{

// Called by the frame timer once per frame.
class MCallback
{
public:
	virtual void operator()() = 0;
	virtual ~MCallback() = default;
};

// Told by the display once per update, before it sends "enterFrame".
class MFrameDelegate
{
public:
	virtual void WillDispatchFrameEvent() = 0;

protected:
	~MFrameDelegate() = default;
};

} // namespace Vyr
