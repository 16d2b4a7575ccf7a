// Vyr::PlatformInputAxis: one axis of an input device, with its kind, range and accuracy;
// it turns raw values into the -1..1 (or 0..1) range games read.
#pragma once

#include "Input/Vyr_InputDeviceDescriptor.h"
#include "Input/Vyr_InputDeviceType.h"

struct lua_State;

namespace Vyr
{

class PlatformInputAxis
{
public:
	explicit PlatformInputAxis(const InputAxisDescriptor& descriptor);
	virtual ~PlatformInputAxis() = default;

	PlatformInputAxis(const PlatformInputAxis&) = delete;
	PlatformInputAxis& operator=(const PlatformInputAxis&) = delete;

	// Pushes a new table describing the axis.
	virtual void PushTo(lua_State* L) const;
	virtual float GetNormalizedValue(float rawValue) const;

	const InputAxisDescriptor& GetDescriptor() const { return fDescriptor; }
	const InputAxisType& GetType() const { return fType; }
	void SetType(const InputAxisType& type) { fType = type; }
	float GetMinimum() const { return fMinimum; }
	void SetMinimum(float value) { fMinimum = value; }
	float GetMaximum() const { return fMaximum; }
	void SetMaximum(float value) { fMaximum = value; }
	float GetAccuracy() const { return fAccuracy; }
	void SetAccuracy(float value) { fAccuracy = value < 0 ? 0 : value; }
	bool IsAbsolute() const { return fIsAbsolute; }
	void SetIsAbsolute(bool value) { fIsAbsolute = value; }

private:
	InputAxisDescriptor fDescriptor;
	InputAxisType fType;
	float fMinimum;
	float fMaximum;
	float fAccuracy;
	bool fIsAbsolute;
};

} // namespace Vyr
