/*
 * Builds the Lua tables for map, web view, text field, network, video and social events, and
 * delivers finished network requests to their own listener. Each Push extends the table its base
 * made, and derived events call their direct base first so that shared fields come along. Numeric
 * types and phases become names through small tables whose order must match the enums or codes in
 * the header. Null texts are mostly left out, but a response becomes an empty string.
 */
#include "Events/Vyr_ServiceEvent.h"

#include "Events/Vyr_EventFields.h"
#include "Lua/Vyr_Lua.h"
#include "Lua/Vyr_LuaContext.h"
#include "Lua/Vyr_LuaReference.h"
#include "Lua/Vyr_MRuntime.h"

namespace Vyr
{

using namespace EventFields;

namespace
{

// The array's length is deduced from its type, so adding a name to a table needs no count to be
// changed with it.
template <int N>
const char* NameAt(const char* const (&names)[N], int code)
{
	return MEvent::StringForCode(names, N, code);
}

} // namespace

int MapAddressEvent::Push(lua_State* L) const
{
	int n = ErrorEvent::Push(L);
	// Set for both outcomes, so a listener can test isError instead of looking for a missing
	// field. On an error the address fields are left out altogether.
	bool isError = GetErrorMessage() != nullptr;
	if (!isError)
	{
		SetString(L, "street", fStreet);
		SetString(L, "streetDetail", fStreetDetail);
		SetString(L, "city", fCity);
		SetString(L, "cityDetail", fCityDetail);
		SetString(L, "region", fRegion);
		SetString(L, "regionDetail", fRegionDetail);
		SetString(L, "postalCode", fPostalCode);
		SetString(L, "country", fCountry);
		SetString(L, "countryCode", fCountryCode);
	}
	SetBoolean(L, "isError", isError);
	return n;
}

int MapLocationEvent::Push(lua_State* L) const
{
	static const char* const kTypes[] = {"request", "ui"};
	int n = ErrorEvent::Push(L);
	bool isError = GetErrorMessage() != nullptr;
	if (!isError)
	{
		SetNumber(L, "latitude", fLatitude);
		SetNumber(L, "longitude", fLongitude);
	}
	// Pushed for errors too, so a listener can tell a failed request from a failed pick.
	SetString(L, "type", NameAt(kTypes, fType));
	if (fType == kRequestType)
	{
		SetString(L, "request", fRequest);
	}
	SetBoolean(L, "isError", isError);
	return n;
}

int MapMarkerEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetString(L, "type", "mapMarker");
	SetNumber(L, "markerId", fMarkerId);
	SetNumber(L, "latitude", fLatitude);
	SetNumber(L, "longitude", fLongitude);
	return n;
}

const char* UrlRequestEvent::StringForType(int type)
{
	static const char* const kTypes[] = {"link", "form", "history", "reload", "formResubmit", "other", "loaded"};
	return NameAt(kTypes, type);
}

int UrlRequestEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetString(L, "url", fUrl);
	SetString(L, "type", StringForType(fType));
	// This event is not an ErrorEvent, so it adds the same two error fields by itself.
	if (fErrorMessage)
	{
		SetString(L, "errorMessage", fErrorMessage);
		SetInteger(L, "errorCode", fErrorCode);
	}
	return n;
}

int UserInputEvent::Push(lua_State* L) const
{
	static const char* const kPhases[] = {"began", "editing", "submitted", "ended"};
	int n = MEvent::Push(L);
	SetString(L, "phase", NameAt(kPhases, fPhase));
	// Other phases carry no edit, so its fields are left out instead of showing zeros.
	if (fPhase == kEditing)
	{
		SetInteger(L, "startPosition", fStartPosition);
		SetInteger(L, "numDeleted", fNumDeleted);
		SetString(L, "newCharacters", fNewCharacters);
		SetString(L, "oldText", fOldText);
		SetString(L, "text", fText);
	}
	return n;
}

int NetworkRequestEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetString(L, "url", fUrl);
	// Holds the body on success and the error message on failure; isError tells which.
	SetStringOrEmpty(L, "response", fResponse);
	// A status of 0 or -1 is not a real answer from a server, so the field is left out.
	if (fStatus > 0)
	{
		SetInteger(L, "status", fStatus);
	}
	SetString(L, "header", fHeader);
	SetBoolean(L, "isError", fIsError);
	return n;
}

void NetworkRequestEvent::DispatchToListener(const LuaResource& listener) const
{
	int count = listener.PushListener(*this);
	// Nothing to call, so the state is not touched and the runtime's hooks do not run.
	if (count < 1)
	{
		return;
	}
	lua_State* L = listener.GetLuaState();
	// Finds the height before the listener was pushed: count arguments plus the function itself.
	// With 3 values below, a function and 1 argument, the top is 5 and 5 - 1 - 1 gives 3.
	int top = lua_gettop(L) - count - 1;
	// The runtime's bracket is its platform's begin and end hooks.
	if (MRuntime* runtime = LuaContext::GetRuntime(L))
	{
		runtime->Begin();
		Lua::DoCallWithTraceback(L, count, 0);
		runtime->End();
	}
	else
	{
		Lua::DoCallWithTraceback(L, count, 0);
	}
	lua_settop(L, top);
}

int AdsRequestEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetString(L, "provider", fProvider);
	SetBoolean(L, "isError", fIsError);
	return n;
}

int PopupClosedEvent::Push(lua_State* L) const
{
	int n = MEvent::Push(L);
	SetString(L, "type", fType);
	SetBoolean(L, "cancelled", fCancelled);
	return n;
}

int VideoEvent::Push(lua_State* L) const
{
	static const char* const kPhases[] = {"ready", "ended", "failed"};
	int n = MEvent::Push(L);
	SetString(L, "phase", NameAt(kPhases, fPhase));
	return n;
}

int FBConnectEvent::Push(lua_State* L) const
{
	static const char* const kTypes[] = {"session", "request", "dialog"};
	int n = MEvent::Push(L);
	SetString(L, "type", NameAt(kTypes, fType));
	SetBoolean(L, "isError", fIsError);
	// The session constructors that take no response end up here with null, which Lua sees as an
	// empty string.
	SetStringOrEmpty(L, "response", fResponse);
	return n;
}

int FBConnectSessionEvent::Push(lua_State* L) const
{
	static const char* const kPhases[] = {"login", "loginFailed", "loginCancelled", "logout"};
	int n = FBConnectEvent::Push(L);
	SetString(L, "phase", NameAt(kPhases, fPhase));
	// Expiration has a meaning only with a token, so both are pushed or neither.
	if (fToken)
	{
		SetString(L, "token", fToken);
		SetNumber(L, "expiration", fExpiration);
	}
	return n;
}

int FBConnectRequestEvent::Push(lua_State* L) const
{
	int n = FBConnectEvent::Push(L);
	SetBoolean(L, "didComplete", fDidComplete);
	return n;
}

} // namespace Vyr
