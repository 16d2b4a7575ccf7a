// Vyr::PlatformInputDevice: a keyboard, game controller or other input device with its
// descriptor and axes. Platforms derive their own devices and answer the identity
// operations; Lua sees one "InputDevice" userdata per device.
#pragma once

#include "Input/Vyr_InputCollection.h"
#include "Input/Vyr_InputDeviceDescriptor.h"
#include "Input/Vyr_PlatformInputAxis.h"

struct lua_State;

namespace Vyr
{

using InputAxisCollection = InputCollection<PlatformInputAxis>;
using ReadOnlyInputAxisCollection = ReadOnlyInputCollection<PlatformInputAxis>;

class PlatformInputDevice
{
public:
	explicit PlatformInputDevice(const InputDeviceDescriptor& descriptor);
	// Deletes every axis.
	virtual ~PlatformInputDevice();

	PlatformInputDevice(const PlatformInputDevice&) = delete;
	PlatformInputDevice& operator=(const PlatformInputDevice&) = delete;

	virtual const char* GetProductName() const { return nullptr; }
	virtual const char* GetDisplayName() const { return nullptr; }
	virtual const char* GetPermanentStringId() const { return nullptr; }
	virtual const char* GetDriverName() const { return nullptr; }
	// 0 and below mean none.
	virtual int GetPlayerNumber() const { return 0; }
	virtual InputDeviceConnectionState GetConnectionState() const { return InputDeviceConnectionState(); }
	virtual bool CanVibrate() const { return false; }
	virtual void Vibrate() {}
	virtual PlatformInputAxis* CreateAxis(const InputAxisDescriptor& descriptor);
	virtual void DestroyAxis(PlatformInputAxis* axis);
	// The property reader of the "InputDevice" object; answers the number of values pushed.
	virtual int PushValueForKey(lua_State* L, const char* key) const;
	// No property is writable.
	virtual bool SetValueForKey(lua_State* L, const char* key, int valueIndex) { return false; }

	PlatformInputAxis* AddAxis();
	void RemoveAllAxes();
	ReadOnlyInputAxisCollection GetAxes() const { return ReadOnlyInputAxisCollection(&fAxes); }
	const InputDeviceDescriptor& GetDescriptor() const { return fDescriptor; }
	Vyr_Allocator* GetAllocator() const { return fDescriptor.GetAllocator(); }

	// Pushes the device's one Lua object, made on first push; nothing when L is null.
	virtual void PushTo(lua_State* L) const;

private:
	friend class PlatformInputDeviceLua;

	InputDeviceDescriptor fDescriptor;
	InputAxisCollection fAxes;
	mutable int fLuaReference;
};

} // namespace Vyr
