/*
 * Holds the fixed tables of input device and axis types and the lookups over them by id or name,
 * plus the conversions between connection states and their names. The tables are filled once, on
 * the first request, and are constant from then on, so lookups can return pointers straight into
 * them. An entry's id equals its position, and the shortcut getters rely on that.
 */
#include "Input/Vyr_InputDeviceType.h"

#include <cstring>
#include <vector>

namespace Vyr
{

// Built on first use; lookups walk from the last entry to the first, so a later
// registration of a name would shadow an earlier one.
struct InputTypeTables
{
	std::vector<InputDeviceType> devices;
	std::vector<InputAxisType> axes;

	static const InputTypeTables& Get()
	{
		// A function-local static is initialized once, even when threads race for it, and serves
		// whichever caller comes first.
		static const InputTypeTables sTables;
		return sTables;
	}

	InputTypeTables()
	{
		// The order is significant: ids are handed out by position, and Keyboard() and Gamepad()
		// read entries 1 and 8. Inserting a row would shift them and change the keys built from
		// ids.
		static const char* const kDevices[][2] = {
			{"unknown", "Unknown Device"},
			{"keyboard", "Keyboard"},
			{"mouse", "Mouse"},
			{"stylus", "Stylus"},
			{"trackball", "Trackball"},
			{"touchpad", "Touchpad"},
			{"touchscreen", "Touchscreen"},
			{"joystick", "Joystick"},
			{"gamepad", "Gamepad"},
			{"directionalPad", "Directional Pad"},
			{"steeringWheel", "Steering Wheel"},
			{"flightStick", "Flight Stick"},
			{"guitar", "Guitar"},
			{"drumSet", "Drum Set"},
			{"dancePad", "Dance Pad"},
		};
		int id = 0;
		for (const auto& entry : kDevices)
		{
			devices.push_back(InputDeviceType(id++, entry[0], entry[1]));
		}
		static const char* const kAxes[] = {"unknown", "x", "y", "z", "rotationX", "rotationY", "rotationZ", "leftX",
			"leftY", "rightX", "rightY", "hatX", "hatY", "leftTrigger", "rightTrigger", "gas", "brake", "wheel",
			"rudder", "throttle", "verticalScroll", "horizontalScroll", "orientation", "hoverDistance", "hoverMajor",
			"hoverMinor", "touchSize", "touchMajor", "touchMinor", "pressure", "tilt", "generic1", "generic2",
			"generic3", "generic4", "generic5", "generic6", "generic7", "generic8", "generic9", "generic10",
			"generic11", "generic12", "generic13", "generic14", "generic15", "generic16", "hatSwitch", "whammyBar"};
		// Axis ids count from 0 again, so a device and an axis may share a number: id 1 is the
		// keyboard in one table and "x" in the other.
		id = 0;
		for (const char* name : kAxes)
		{
			axes.push_back(InputAxisType(id++, name));
		}
	}
};

namespace
{

template <typename T, typename Match>
const T* FindLast(const std::vector<T>& list, Match match)
{
	for (auto it = list.rbegin(); it != list.rend(); ++it)
	{
		if (match(*it))
		{
			// Yields the address of the table entry itself, not of a copy.
			return &*it;
		}
	}
	return nullptr;
}

// Null and empty names are refused before strcmp, which cannot take null.
bool IsName(const char* name)
{
	return name && name[0] != '\0';
}

} // namespace

// Keeps the string pointers without copying, so the strings must outlive the object; the table
// passes literals.
InputDeviceType::InputDeviceType(int id, const char* invariantName, const char* displayName) :
	fId(id),
	fInvariantName(invariantName),
	fDisplayName(displayName)
{
}

// Copies the unknown entry. The table constructor must not use this form, as it would re-enter
// Get() while the tables are still being built.
InputDeviceType::InputDeviceType() :
	InputDeviceType(Unknown())
{
}

const InputDeviceType* InputDeviceType::FromId(int id)
{
	return FindLast(InputTypeTables::Get().devices, [id](const InputDeviceType& t)
		{ return t.fId == id; });
}

const InputDeviceType* InputDeviceType::FromInvariantName(const char* name)
{
	if (!IsName(name))
	{
		return nullptr;
	}
	return FindLast(InputTypeTables::Get().devices,
		[name](const InputDeviceType& t)
		{ return std::strcmp(t.fInvariantName, name) == 0; });
}

const InputDeviceType* InputDeviceType::FromDisplayName(const char* name)
{
	if (!IsName(name))
	{
		return nullptr;
	}
	return FindLast(InputTypeTables::Get().devices,
		[name](const InputDeviceType& t)
		{ return std::strcmp(t.fDisplayName, name) == 0; });
}

// Entry 0 is the unknown type; the reference points into the table and stays valid as long as the
// table does.
const InputDeviceType& InputDeviceType::Unknown()
{
	return InputTypeTables::Get().devices[0];
}

const InputDeviceType& InputDeviceType::Keyboard()
{
	return InputTypeTables::Get().devices[1];
}

const InputDeviceType& InputDeviceType::Gamepad()
{
	return InputTypeTables::Get().devices[8];
}

InputAxisType::InputAxisType(int id, const char* invariantName) :
	fId(id),
	fInvariantName(invariantName)
{
}

InputAxisType::InputAxisType() :
	InputAxisType(InputTypeTables::Get().axes[0])
{
}

const InputAxisType* InputAxisType::FromId(int id)
{
	return FindLast(InputTypeTables::Get().axes, [id](const InputAxisType& t)
		{ return t.fId == id; });
}

const InputAxisType* InputAxisType::FromInvariantName(const char* name)
{
	if (!IsName(name))
	{
		return nullptr;
	}
	return FindLast(InputTypeTables::Get().axes,
		[name](const InputAxisType& t)
		{ return std::strcmp(t.fInvariantName, name) == 0; });
}

namespace
{

// Indexed by state code, so the order has to match the codes, and FromName's loop limit of 4 the
// number of names.
const char* const kStateNames[] = {"disconnected", "connected", "connecting", "disconnecting"};

} // namespace

// A code outside the range is ignored and the default state returned, which keeps an invalid code
// from reaching the name table.
InputDeviceConnectionState InputDeviceConnectionState::FromCode(int code)
{
	InputDeviceConnectionState state;
	if (code >= kDisconnected && code <= kDisconnecting)
	{
		state.fCode = code;
	}
	return state;
}

InputDeviceConnectionState InputDeviceConnectionState::FromName(const char* name)
{
	if (name)
	{
		for (int code = 0; code < 4; ++code)
		{
			if (std::strcmp(kStateNames[code], name) == 0)
			{
				return FromCode(code);
			}
		}
	}
	// Null and unmatched names both end here with the default state.
	return InputDeviceConnectionState();
}

const char* InputDeviceConnectionState::GetName() const
{
	// Has no range check of its own and relies on fCode staying between 0 and 3.
	return kStateNames[fCode];
}

} // namespace Vyr
