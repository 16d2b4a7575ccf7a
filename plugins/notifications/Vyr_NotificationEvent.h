// The "notification" events: local ones (from this host's local notifications), remote ones
// (from a push payload, JSON text) and the outcome of the registration for remote ones. Each
// pushes its Lua table, and dispatches it through Runtime:dispatchEvent.
#pragma once

#include "LocalNotification.h"

#include "orvane/OrvaneLua.h"

#include <string>
#include <vector>

namespace Orvane
{

class NotificationEvent
{
public:
	enum Type : unsigned char
	{
		kLocal = 0,
		kRemote = 1,
		kRemoteRegistration = 2,
	};
	enum ApplicationState : unsigned char
	{
		kBackground = 0,
		kActive = 1,
		kInactive = 2,
	};

	NotificationEvent(Type type, ApplicationState state) :
		fType(type),
		fApplicationState(state)
	{
	}
	virtual ~NotificationEvent() = default;

	const char* Name() const { return "notification"; }
	// Pushes the event table.
	virtual void Push(lua_State* L) const;
	void Dispatch(lua_State* L) const;

	static const char* StringForType(Type type);
	static const char* StringForApplicationState(ApplicationState state);

private:
	Type fType;
	ApplicationState fApplicationState;
};

class IPhoneLocalNotificationEvent : public NotificationEvent
{
public:
	IPhoneLocalNotificationEvent(const Kit::LocalNotification& notification, ApplicationState state) :
		NotificationEvent(kLocal, state),
		fNotification(notification)
	{
	}
	void Push(lua_State* L) const override;

	// Reads the fire date (argument index) and the options (index + 1) and schedules the
	// notification; raises the argument error for a time that is neither a number nor a table.
	static Kit::LocalNotification Create(lua_State* L, int index);

private:
	const Kit::LocalNotification& fNotification;
};

class IPhoneRemoteNotificationEvent : public NotificationEvent
{
public:
	IPhoneRemoteNotificationEvent(const std::string& payload, ApplicationState state) :
		NotificationEvent(kRemote, state),
		fPayload(payload)
	{
	}
	void Push(lua_State* L) const override;

private:
	const std::string& fPayload;
};

class IPhoneRemoteNotificationRegistrationEvent : public NotificationEvent
{
public:
	// Exactly one of the token and the error is given.
	IPhoneRemoteNotificationRegistrationEvent(const std::string* token, const std::string* error) :
		NotificationEvent(kRemoteRegistration, kActive),
		fToken(token),
		fError(error)
	{
	}
	void Push(lua_State* L) const override;

	// Two lower-case hexadecimal digits per byte, in order.
	static std::string TokenText(const std::vector<unsigned char>& token);

private:
	const std::string* fToken;
	const std::string* fError;
};

} // namespace Orvane
