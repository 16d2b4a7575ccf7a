// What the Lua glue asks of the runtime that owns a state: its libraries and stage when
// the state opens, a bracket around native entries into Lua, and the error policy. The
// runtime implements it, so the glue never links the runtime.
#pragma once

struct lua_State;

namespace Vyr
{

// Brackets every entry into Lua that does not come through the runtime itself.
class MCriticalSection
{
public:
	virtual void Begin() const = 0;
	virtual void End() const = 0;

protected:
	~MCriticalSection() = default;
};

class MLuaHost : public MCriticalSection
{
public:
	// While the state opens, with the collector stopped: the host's own libraries.
	virtual void OpenLibraries(lua_State* L) = 0;
	// After every library is open, before the start-up chunk runs.
	virtual void DidOpenLibraries() = 0;
	// After the start-up chunk ran.
	virtual void DidRunStartupChunk(lua_State* L) = 0;

	// Around a listener call made from native code: the platform's hooks, and the
	// orphans released on the way out.
	virtual void BeginListenerCall() = 0;
	virtual void EndListenerCall() = 0;

	// Set while a script error is being reported, so a failing handler is not reported by itself.
	virtual bool IsReportingError() const = 0;
	virtual void SetReportingError(bool reporting) = 0;
	// Whether errors are shown: 1 shown, 0 hidden, -1 when the game has not said.
	virtual int ShowsRuntimeErrors() const = 0;
	virtual bool ExitsOnError() const = 0;

protected:
	~MLuaHost() = default;
};

// Brackets one listener call through the host, when there is one.
class LuaHostCall
{
public:
	explicit LuaHostCall(MLuaHost* host) :
		fHost(host)
	{
		if (fHost)
		{
			fHost->BeginListenerCall();
		}
	}
	~LuaHostCall()
	{
		if (fHost)
		{
			fHost->EndListenerCall();
		}
	}
	LuaHostCall(const LuaHostCall&) = delete;
	LuaHostCall& operator=(const LuaHostCall&) = delete;

private:
	MLuaHost* fHost;
};

} // namespace Vyr
