#pragma once

// How a time-dependent effect sees the total time: wrapped by modulo or ping-pong, or
// turned into a sine wave. Effects and the display default each own one; the command
// buffers apply it to the total-time uniform once per timestamp.

#include <cstdint>

struct lua_State;

namespace Vyr
{

class Uniform;

class TimeTransform
{
public:
	enum _Func
	{
		kNone = 0,
		kModulo,
		kPingPong,
		kSine,
	};

	static bool Equal(const TimeTransform* a, const TimeTransform* b);

	// The "func" of the table at index when it names a function; a string naming none
	// logs a warning with the label and gives null, as does anything but a string.
	static const char* FindFunc(lua_State* L, int index, const char* label);

public:
	TimeTransform();

	bool HasFunc() const { return kNone != fFunc; }

	// Reads the parameters of the function named by func from the table at index;
	// invalid ones are logged with the label and keep their defaults.
	void Initialize(lua_State* L, int index, const char* label, const char* func);

	// Ping-pong over 18000 seconds, or 50 where fragment shaders lack high precision.
	void SetDefault(bool highPrecision);

	// Writes the transformed time into the uniform; the function runs once per
	// timestamp. False without a function or a uniform.
	bool Apply(Uniform* totalTime, float* rawValue, int32_t timestamp);

	// Nil without a function, else the table a script would pass to make this one.
	void Push(lua_State* L) const;

public:
	_Func fFunc;
	float fArg1;
	float fArg2;
	float fArg3;
	float fCachedValue;
	int32_t fTimestamp;
};

} // namespace Vyr
