// Vyr::MEvent: an engine event that pushes its Lua table and delivers itself to the
// listeners of the global Runtime. Its kinds live with what sends them.
#pragma once

struct lua_State;

namespace Vyr
{

class MRuntime;

class MEvent
{
public:
	virtual const char* Name() const = 0;
	// Pushes a new table {name = Name()}; returns the number of values pushed.
	virtual int Push(lua_State* L) const;
	// Calls Runtime:dispatchEvent(event).
	virtual void Dispatch(lua_State* L, MRuntime& runtime) const;
	virtual ~MEvent() = default;

	// The name at code in a table of count names, or null outside it.
	static const char* StringForCode(const char* const names[], int count, int code);

protected:
	// Calls Runtime:dispatchEvent(event) with the traceback handler, leaving nresults
	// values (a failed call leaves its error message instead). False, with the stack as
	// it was, when the global Runtime is not a table.
	bool CallRuntimeDispatch(lua_State* L, int nresults) const;
};

} // namespace Vyr
