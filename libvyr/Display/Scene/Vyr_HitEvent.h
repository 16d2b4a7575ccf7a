// Positional input: "touch", "tap", "drag" and "mouse" go to the display objects under
// the point, front-most first, or along a focus chain, before Runtime hears them.
#pragma once

#include "Events/Vyr_Event.h"

#include <cstdint>

namespace Vyr
{

class Display;
class DisplayObject;
class GroupObject;
class HitTestObject;
class Matrix;
class StageObject;

class HitEvent : public MEvent
{
public:
	HitEvent(float x, float y);

	const char* Name() const override { return "touch"; }
	int Push(lua_State* L) const override;
	void Dispatch(lua_State* L, MRuntime& runtime) const override;
	// The listener-mask bit this kind needs; 0 reaches only groups and the stage.
	virtual int GetListenerMask() const { return 0; }

	// Delivers along object and its ancestors; true when a listener handled it.
	bool DispatchFocused(lua_State* L, MRuntime& runtime, DisplayObject& object) const;

	float X() const { return fX; }
	float Y() const { return fY; }
	void SetId(const void* id) { fId = id; }
	const void* GetId() const { return fId; }

	static void ScreenToContent(const Display& display, float screenX, float screenY, float& x, float& y);
	// The mask test of hit testing: the mask pixel under the point is not transparent.
	static bool HitTestMask(const DisplayObject& object, const Matrix& matrix, float x, float y);

protected:
	void ToContentCoordinates(const MRuntime& runtime) const;

private:
	void BuildHitTree(HitTestObject& record, GroupObject& group, const Matrix& parentMatrix) const;
	bool DeliverOver(lua_State* L, const HitTestObject& record) const;

	mutable float fX;
	mutable float fY;
	float fScreenX;
	float fScreenY;
	mutable double fTime;
	const void* fId;
};

class TouchEvent : public HitEvent
{
public:
	enum Phase : uint16_t
	{
		kBegan = 0,
		kMoved,
		kStationary,
		kEnded,
		kCancelled,
	};

	static Phase ClampPhase(unsigned phase) { return phase > kCancelled ? kCancelled : Phase(phase); }

	TouchEvent();
	TouchEvent(unsigned phase, float x, float y, float xStart, float yStart, float pressure);

	int Push(lua_State* L) const override;
	void Dispatch(lua_State* L, MRuntime& runtime) const override;
	int GetListenerMask() const override { return 1; }
	bool DispatchFocused(lua_State* L, MRuntime& runtime, StageObject& stage, DisplayObject& object) const;

	Phase GetPhase() const { return fPhase; }
	void SetProperty(uint16_t mask, bool on) { fFlags = on ? uint16_t(fFlags | mask) : uint16_t(fFlags & ~mask); }

private:
	void StartToContentCoordinates(const MRuntime& runtime) const;

	Phase fPhase;
	uint16_t fFlags;
	float fStartScreenX;
	float fStartScreenY;
	mutable float fStartX;
	mutable float fStartY;
	float fPressure;
	float fDeltaX;
	float fDeltaY;
};

// Several touches of one phase; each is delivered on its own.
class MultitouchEvent : public MEvent
{
public:
	MultitouchEvent(TouchEvent* touches, int count) :
		fTouches(touches),
		fCount(count)
	{
	}

	const char* Name() const override { return "touch"; }
	void Dispatch(lua_State* L, MRuntime& runtime) const override;

private:
	TouchEvent* fTouches;
	int fCount;
};

class TapEvent : public HitEvent
{
public:
	TapEvent(int numTaps, float x, float y) :
		HitEvent(x, y),
		fNumTaps(numTaps)
	{
	}

	const char* Name() const override { return "tap"; }
	int Push(lua_State* L) const override;
	int GetListenerMask() const override { return 2; }

private:
	int fNumTaps;
};

class DragEvent : public HitEvent
{
public:
	DragEvent(float xStart, float yStart, float x, float y) :
		HitEvent(x, y),
		fDeltaX(x - xStart),
		fDeltaY(y - yStart)
	{
	}

	const char* Name() const override { return "drag"; }
	int Push(lua_State* L) const override;

private:
	float fDeltaX;
	float fDeltaY;
};

class MouseEvent : public HitEvent
{
public:
	enum Type
	{
		kGeneric = 0,
		kUp,
		kDown,
		kDrag,
		kMove,
		kScroll,
	};

	enum Buttons : uint8_t
	{
		kPrimaryButton = 0x01,
		kSecondaryButton = 0x02,
		kMiddleButton = 0x04,
	};

	enum Modifiers : uint8_t
	{
		kShift = 0x01,
		kAlt = 0x02,
		kCtrl = 0x04,
		kCommand = 0x08,
	};

	MouseEvent(Type type, float x, float y, float scrollX, float scrollY, int clickCount, uint8_t buttons,
		uint8_t modifiers);

	const char* Name() const override { return "mouse"; }
	int Push(lua_State* L) const override;
	int GetListenerMask() const override { return 8; }

private:
	Type fType;
	float fScrollX;
	float fScrollY;
	int fClickCount;
	uint8_t fButtons;
	uint8_t fModifiers;
};

} // namespace Vyr
