// The keyboard and controller kinds of engine events. Keys and characters keep whether a
// listener handled them, which the platform reads once the dispatch returns.
#pragma once

#include "Events/Vyr_Event.h"

namespace Vyr
{

class PlatformInputAxis;
class PlatformInputDevice;

class InputDeviceStatusEvent : public MEvent
{
public:
	InputDeviceStatusEvent(const PlatformInputDevice* device, bool connectionStateChanged, bool reconfigured) :
		fDevice(device),
		fConnectionStateChanged(connectionStateChanged),
		fReconfigured(reconfigured)
	{
	}
	const char* Name() const override { return "inputDeviceStatus"; }
	int Push(lua_State* L) const override;

private:
	// Kept by address and not owned; when it is null, Push leaves out the "device" field.
	const PlatformInputDevice* fDevice;
	bool fConnectionStateChanged;
	bool fReconfigured;
};

// Delivered to Runtime, keeping the listeners' answer: a listener error counts as handled.
class HandledEvent : public MEvent
{
public:
	void Dispatch(lua_State* L, MRuntime& runtime) const override;
	bool IsHandled() const { return fHandled; }

private:
	// Mutable because Dispatch is const yet has to store the answer. It is false until the first
	// dispatch, so IsHandled means something only afterwards.
	mutable bool fHandled = false;
};

// A key press or release with the modifier state at that moment. The device and the key name are
// borrowed, so both must stay valid until the dispatch is over.
class KeyEvent : public HandledEvent
{
public:
	// The values index the phase names in StringForPhase, so a new phase needs a name at the same
	// position there.
	enum Phase
	{
		kDown = 0,
		kUp,
	};
	KeyEvent(const PlatformInputDevice* device, int phase, const char* keyName, int nativeKeyCode, bool isShiftDown,
		bool isAltDown, bool isCtrlDown, bool isCommandDown) :
		fDevice(device),
		fPhase(phase),
		fKeyName(keyName),
		fNativeKeyCode(nativeKeyCode),
		fIsShiftDown(isShiftDown),
		fIsAltDown(isAltDown),
		fIsCtrlDown(isCtrlDown),
		fIsCommandDown(isCommandDown)
	{
	}
	// Gives "unknown" for a code that has no name, so the result is not null and the "phase" field
	// is always set.
	static const char* StringForPhase(int phase);
	const char* Name() const override { return "key"; }
	int Push(lua_State* L) const override;

private:
	const PlatformInputDevice* fDevice;
	int fPhase;
	const char* fKeyName;
	int fNativeKeyCode;
	bool fIsShiftDown;
	bool fIsAltDown;
	bool fIsCtrlDown;
	bool fIsCommandDown;
};

// Text input, kept apart from the key events. A null character leaves the "character" field out of
// the table.
class CharacterEvent : public HandledEvent
{
public:
	CharacterEvent(const PlatformInputDevice* device, const char* character) :
		fDevice(device),
		fCharacter(character)
	{
	}
	const char* Name() const override { return "character"; }
	int Push(lua_State* L) const override;

private:
	const PlatformInputDevice* fDevice;
	const char* fCharacter;
};

// Derives from MEvent and not HandledEvent, so a listener's return value is not kept for an axis
// movement.
class AxisEvent : public MEvent
{
public:
	AxisEvent(const PlatformInputDevice* device, const PlatformInputAxis* axis, float rawValue) :
		fDevice(device),
		fAxis(axis),
		fRawValue(rawValue)
	{
	}
	const char* Name() const override { return "axis"; }
	int Push(lua_State* L) const override;

private:
	const PlatformInputDevice* fDevice;
	// May be null: the table then has neither "axis" nor "normalizedValue".
	const PlatformInputAxis* fAxis;
	float fRawValue;
};

} // namespace Vyr
