#pragma once

// How a time-dependent effect sees the total time (modulo, ping-pong or sine).
// Stand-in for the effect system's time transform until that issue lands: the renderer
// only copies transforms and asks whether one has a function.

#include <cstdint>

namespace Vyr {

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

		static bool Equal( const TimeTransform* a, const TimeTransform* b );

	public:
		TimeTransform();

		bool HasFunc() const { return kNone != fFunc; }

	public:
		_Func fFunc;
		float fArg1;
		float fArg2;
		float fArg3;
		float fCachedValue;
		int32_t fTimestamp;
};

} // namespace Vyr
