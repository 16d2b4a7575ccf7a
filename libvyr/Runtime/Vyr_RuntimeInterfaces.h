// The small interfaces through which the frame timer, the Lua glue and the display reach
// the runtime: one frame per timer firing, a bracket around Lua entries, a pre-frame hook.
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

// Brackets every entry into Lua that does not come through the runtime itself.
class MCriticalSection
{
public:
	virtual void Begin() const = 0;
	virtual void End() const = 0;

protected:
	~MCriticalSection() = default;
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
