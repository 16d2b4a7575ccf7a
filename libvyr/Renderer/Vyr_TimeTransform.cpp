/*
 * Maps the total time through a chosen function and caches the result per timestamp.
 */
#include "Renderer/Vyr_TimeTransform.h"

#include "Renderer/Vyr_Uniform.h"

#include <cmath>

namespace Vyr
{

bool TimeTransform::Equal(const TimeTransform* a, const TimeTransform* b)
{
	if (a == b)
	{
		return true;
	}
	// Cached value and timestamp are left out: only the settings count.
	return a && b && a->fFunc == b->fFunc && a->fArg1 == b->fArg1 && a->fArg2 == b->fArg2 && a->fArg3 == b->fArg3;
}

TimeTransform::TimeTransform() :
	fFunc(kNone),
	fArg1(0.f),
	fArg2(0.f),
	fArg3(0.f),
	fCachedValue(0.f),
	fTimestamp(-1)
{
}

void TimeTransform::SetDefault(bool highPrecision)
{
	fFunc = kPingPong;
	fArg1 = highPrecision ? 18000.f : 50.f;
	fArg2 = fArg3 = 0.f;
}

bool TimeTransform::Apply(Uniform* totalTime, float* rawValue, int32_t timestamp)
{
	if (!HasFunc() || !totalTime)
	{
		return false;
	}
	// A repeated timestamp reuses the cached result, because the uniform may already hold
	// transformed time; rawValue is then left untouched.
	if (timestamp != fTimestamp)
	{
		fTimestamp = timestamp;
		totalTime->GetValue(fCachedValue);
		if (rawValue)
		{
			*rawValue = fCachedValue;
		}
		const float t = fCachedValue;
		switch (fFunc)
		{
		case kModulo:
			fCachedValue = fmodf(t, fArg1);
			break;
		case kPingPong:
		{
			// With fArg1 at 50, time 70 folds back to 100 - 70 = 30, and time 120 wraps to 20.
			const float a = fmodf(t, 2.f * fArg1);
			fCachedValue = a > fArg1 ? 2.f * fArg1 - a : a;
			break;
		}
		case kSine:
			fCachedValue = fArg1 * sinf(fArg2 * t + fArg3);
			break;
		case kNone:
			break;
		}
	}
	totalTime->SetValue(fCachedValue);
	return true;
}

} // namespace Vyr
