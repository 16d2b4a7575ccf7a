// The sensor kinds of engine events: motion, location, heading and colour samples.
#pragma once

#include "Events/Vyr_Event.h"

#include <cstdint>

namespace Vyr
{

class PlatformInputDevice;

// The three arrays each hold three doubles, and the constructor takes them as plain pointers, so
// the caller must supply at least three readable values for each.
class AccelerometerEvent : public MEvent
{
public:
	AccelerometerEvent(const double gravity[3], const double instant[3], const double raw[3], bool isShake,
		double deltaTime, const PlatformInputDevice* device);
	const char* Name() const override { return "accelerometer"; }
	int Push(lua_State* L) const override;

private:
	double fGravity[3];
	double fInstant[3];
	double fRaw[3];
	bool fIsShake;
	double fDeltaTime;
	// The device is held by address, so it must outlive the use of this event.
	const PlatformInputDevice* fDevice;
};

// One rotation sample. The three rates and the time step are stored as given, with no unit
// conversion here.
class GyroscopeEvent : public MEvent
{
public:
	GyroscopeEvent(double xRotation, double yRotation, double zRotation, double deltaTime,
		const PlatformInputDevice* device) :
		fXRotation(xRotation),
		fYRotation(yRotation),
		fZRotation(zRotation),
		fDeltaTime(deltaTime),
		fDevice(device)
	{
	}
	const char* Name() const override { return "gyroscope"; }
	int Push(lua_State* L) const override;

private:
	double fXRotation;
	double fYRotation;
	double fZRotation;
	double fDeltaTime;
	const PlatformInputDevice* fDevice;
};

// A fix, or an error (accuracy and direction -1); a fix is pushed only when accuracy >= 0.
class LocationEvent : public ErrorEvent
{
public:
	LocationEvent(double latitude, double longitude, double altitude, double accuracy, double speed, double direction,
		double time) :
		fLatitude(latitude),
		fLongitude(longitude),
		fAltitude(altitude),
		fAccuracy(accuracy),
		fSpeed(speed),
		fDirection(direction),
		fTime(time)
	{
	}
	// Leaves the position at its defaults. Latitude 0 and longitude 0 would also be a real place,
	// so a reader must test the message or the accuracy, not the coordinates.
	LocationEvent(const char* errorMessage, int errorCode) { SetError(errorMessage, errorCode); }
	const char* Name() const override { return "location"; }
	int Push(lua_State* L) const override;

private:
	double fLatitude = 0;
	double fLongitude = 0;
	double fAltitude = 0;
	// The -1 here and in the direction survives only in the error constructor, since the other one
	// overwrites every default.
	double fAccuracy = -1;
	double fSpeed = 0;
	double fDirection = -1;
	double fTime = 0;
};

class HeadingEvent : public MEvent
{
public:
	HeadingEvent(double geographic, double magnetic) :
		fGeographic(geographic),
		fMagnetic(magnetic)
	{
	}
	const char* Name() const override { return "heading"; }
	int Push(lua_State* L) const override;

private:
	double fGeographic;
	double fMagnetic;
};

// The colour of one point of the screen, each byte as a number from 0 to 1.
class ColorSampleEvent : public MEvent
{
public:
	// An aggregate in the order red, green, blue, alpha, so opaque red is {255, 0, 0, 255}.
	struct Color
	{
		uint8_t r, g, b, a;
	};
	ColorSampleEvent(float x, float y, Color color) :
		fX(x),
		fY(y),
		fColor(color)
	{
	}
	const char* Name() const override { return "colorSample"; }
	int Push(lua_State* L) const override;

private:
	float fX;
	float fY;
	// Held by value, so the event does not depend on the pixel buffer the sample came from.
	Color fColor;
};

} // namespace Vyr
