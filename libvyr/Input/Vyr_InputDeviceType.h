// Device kinds, axis kinds and connection states of input devices: small values with
// stable names, looked up in process-wide tables that live until exit.
#pragma once

namespace Vyr
{

class InputDeviceType
{
public:
	// A copy of "unknown".
	InputDeviceType();
	virtual ~InputDeviceType() = default;

	// Lookups answer null when nothing matches; an empty or null name finds nothing.
	static const InputDeviceType* FromId(int id);
	static const InputDeviceType* FromInvariantName(const char* name);
	static const InputDeviceType* FromDisplayName(const char* name);

	int GetId() const { return fId; }
	const char* GetInvariantName() const { return fInvariantName; }
	const char* GetDisplayName() const { return fDisplayName; }
	bool operator==(const InputDeviceType& other) const { return fInvariantName == other.fInvariantName; }
	bool operator!=(const InputDeviceType& other) const { return !(*this == other); }

	static const InputDeviceType& Unknown();
	static const InputDeviceType& Keyboard();
	static const InputDeviceType& Gamepad();

private:
	friend struct InputTypeTables;
	InputDeviceType(int id, const char* invariantName, const char* displayName);

	int fId;
	const char* fInvariantName;
	const char* fDisplayName;
};

class InputAxisType
{
public:
	InputAxisType();

	static const InputAxisType* FromId(int id);
	static const InputAxisType* FromInvariantName(const char* name);

	int GetId() const { return fId; }
	const char* GetInvariantName() const { return fInvariantName; }
	bool operator==(const InputAxisType& other) const { return fInvariantName == other.fInvariantName; }
	bool operator!=(const InputAxisType& other) const { return !(*this == other); }

private:
	friend struct InputTypeTables;
	InputAxisType(int id, const char* invariantName);

	int fId;
	const char* fInvariantName;
};

class InputDeviceConnectionState
{
public:
	enum Code
	{
		kDisconnected = 0,
		kConnected,
		kConnecting,
		kDisconnecting,
	};

	InputDeviceConnectionState() :
		fCode(kDisconnected)
	{
	}
	// Anything but the four codes, or the four exact names, is "disconnected".
	static InputDeviceConnectionState FromCode(int code);
	static InputDeviceConnectionState FromName(const char* name);

	int GetCode() const { return fCode; }
	const char* GetName() const;
	bool IsConnected() const { return fCode == kConnected; }
	bool operator==(const InputDeviceConnectionState& other) const { return fCode == other.fCode; }

private:
	int fCode;
};

} // namespace Vyr
