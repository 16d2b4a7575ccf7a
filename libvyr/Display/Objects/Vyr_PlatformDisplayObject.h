// Vyr::PlatformDisplayObject: the base of every native view in the display list (text
// fields and boxes, maps, web views, video). The platform places its view over the game
// where the object is; the engine never draws or hit-tests it.
#pragma once

#include "Display/Objects/Vyr_DisplayObject.h"
#include "Lua/Vyr_LuaContext.h"

#include <memory>

struct lua_State;

namespace Vyr
{

class Display;
class MEvent;

// The keys of a native object that its Lua property table reaches.
class MNativeProperties
{
public:
	// Pushes the key's value(s) and answers how many; 0 for a key the object does not know.
	virtual int ValueForKey(lua_State* L, const char* key) const = 0;
	// True when the key was handled; the value is at valueIndex.
	virtual bool SetValueForKey(lua_State* L, const char* key, int valueIndex) = 0;

protected:
	~MNativeProperties() = default;
};

class PlatformDisplayObject : public DisplayObject, public MNativeProperties
{
public:
	explicit PlatformDisplayObject(Vyr_Allocator* allocator);
	~PlatformDisplayObject() override;

	bool HitTest(float contentX, float contentY) override { return false; }

	// Takes the display's content-to-screen scale; the display must outlive the object.
	virtual void Preinitialize(const Display& display);
	// Makes the platform view; called once the object has its proxy.
	virtual bool Initialize() = 0;
	// Properties of the platform view by name; the base knows none and warns.
	virtual int GetNativeProperty(lua_State* L, const char* key);
	virtual bool SetNativeProperty(lua_State* L, const char* key, int valueIndex);

	void SetLuaStateHandle(const LuaStateHandle& handle);
	// Null until set or once the state has closed.
	lua_State* GetLuaState() const;
	// Sends the event to the object's listeners while the Lua state lives; 0 otherwise.
	int DispatchEvent(const MEvent& event) const;
	using DisplayObject::DispatchEvent;

	// The stage bounds moved by the screen origin and scaled to screen pixels.
	void GetScreenBounds(Rect& out) const;
	void GetScreenOrigin(float& x, float& y) const;
	static void CalculateScreenBounds(const Display& display, Rect& rect, float sx, float sy);

	const Display* GetDisplay() const { return fDisplay; }
	float GetScreenScaleX() const { return fScaleX; }
	float GetScreenScaleY() const { return fScaleY; }

	// The native object behind a display object, or null when it is not one.
	static PlatformDisplayObject* FromDisplayObject(DisplayObject* object);

private:
	std::unique_ptr<LuaStateHandle> fLuaState;
	const Display* fDisplay;
	float fScaleX;
	float fScaleY;
};

} // namespace Vyr
