// The kinds of engine events that native views, media, network requests and platform
// services raise. Texts are not owned: the raiser keeps them alive during the dispatch.
#pragma once

#include "Events/Vyr_Event.h"

namespace Vyr
{

class LuaResource;

// A reverse-geocoded address, or an error.
class MapAddressEvent : public ErrorEvent
{
public:
	// All nine texts are plain pointers of the same type, so the compiler will not notice two
	// given in the wrong order. Each may be null, which leaves out just that field.
	MapAddressEvent(const char* street, const char* streetDetail, const char* city, const char* cityDetail,
		const char* region, const char* regionDetail, const char* postalCode, const char* country,
		const char* countryCode) :
		fStreet(street),
		fStreetDetail(streetDetail),
		fCity(city),
		fCityDetail(cityDetail),
		fRegion(region),
		fRegionDetail(regionDetail),
		fPostalCode(postalCode),
		fCountry(country),
		fCountryCode(countryCode)
	{
	}
	// Needs a non-null message: Push takes a null one as success and would report isError as
	// false.
	MapAddressEvent(const char* errorMessage, int errorCode) { SetError(errorMessage, errorCode); }
	const char* Name() const override { return "mapAddress"; }
	int Push(lua_State* L) const override;

private:
	const char* fStreet = nullptr;
	const char* fStreetDetail = nullptr;
	const char* fCity = nullptr;
	const char* fCityDetail = nullptr;
	const char* fRegion = nullptr;
	const char* fRegionDetail = nullptr;
	const char* fPostalCode = nullptr;
	const char* fCountry = nullptr;
	const char* fCountryCode = nullptr;
};

// A location the user picked (type "ui"), the answer to a request (type "request"), or an error.
class MapLocationEvent : public ErrorEvent
{
public:
	// The values index the names in Push, where 0 gives "request" and 1 gives "ui".
	enum Type
	{
		kRequestType = 0,
		kUIType,
	};
	// The number of arguments chooses the type: coordinates alone mean a pick by the user, while a
	// leading request text makes it an answer.
	MapLocationEvent(double latitude, double longitude) :
		fLatitude(latitude),
		fLongitude(longitude),
		fType(kUIType)
	{
	}
	MapLocationEvent(const char* request, double latitude, double longitude) :
		fRequest(request),
		fLatitude(latitude),
		fLongitude(longitude),
		fType(kRequestType)
	{
	}
	// The type is passed in because a failure can belong to either kind. The request text reaches
	// Lua only with kRequestType, and the coordinates stay 0 and are not pushed.
	MapLocationEvent(const char* errorMessage, int errorCode, const char* request, int type) :
		fRequest(request),
		fType(type)
	{
		SetError(errorMessage, errorCode);
	}
	const char* Name() const override { return "mapLocation"; }
	int Push(lua_State* L) const override;

private:
	const char* fRequest = nullptr;
	double fLatitude = 0;
	double fLongitude = 0;
	int fType;
};

// Identifies a marker by number and gives its position; all three reach Lua as numbers.
class MapMarkerEvent : public MEvent
{
public:
	MapMarkerEvent(int markerId, double latitude, double longitude) :
		fMarkerId(markerId),
		fLatitude(latitude),
		fLongitude(longitude)
	{
	}
	const char* Name() const override { return "mapMarker"; }
	int Push(lua_State* L) const override;

private:
	int fMarkerId;
	double fLatitude;
	double fLongitude;
};

// A web view's navigation (types 0 to 6) or failure (type -1 with an error).
class UrlRequestEvent : public MEvent
{
public:
	UrlRequestEvent(const char* url, int type) :
		fUrl(url),
		fType(type)
	{
	}
	// Type -1 lies outside the name table, which marks this as a failure and not one of the
	// navigation kinds.
	UrlRequestEvent(const char* url, const char* errorMessage, int errorCode) :
		fUrl(url),
		fType(-1),
		fErrorMessage(errorMessage),
		fErrorCode(errorCode)
	{
	}
	// Names run from "link" at 0 to "loaded" at 6, so callers must number their navigation kinds
	// in that order.
	static const char* StringForType(int type);
	const char* Name() const override { return "urlRequest"; }
	int Push(lua_State* L) const override;

private:
	const char* fUrl;
	int fType;
	const char* fErrorMessage = nullptr;
	int fErrorCode = 0;
};

// A native text field's phase; "editing" also carries the edit.
class UserInputEvent : public MEvent
{
public:
	enum Phase
	{
		kBegan = 0,
		kEditing,
		kSubmitted,
		kEnded,
	};
	// Meant for the phases without an edit. Passing kEditing here would push positions of 0 and no
	// texts, so an edit needs the other constructor.
	explicit UserInputEvent(int phase) :
		fPhase(phase)
	{
	}
	// Describes a single change, with the text before and after it; the phase is set to kEditing,
	// which is what makes Push include these fields.
	UserInputEvent(int startPosition, int numDeleted, const char* newCharacters, const char* oldText,
		const char* text) :
		fPhase(kEditing),
		fStartPosition(startPosition),
		fNumDeleted(numDeleted),
		fNewCharacters(newCharacters),
		fOldText(oldText),
		fText(text)
	{
	}
	const char* Name() const override { return "userInput"; }
	int Push(lua_State* L) const override;

private:
	int fPhase;
	int fStartPosition = 0;
	int fNumDeleted = 0;
	const char* fNewCharacters = nullptr;
	const char* fOldText = nullptr;
	const char* fText = nullptr;
};

// The end of a URL connection, delivered to the request's own listener.
class NetworkRequestEvent : public MEvent
{
public:
	// Only a status below 1 counts as an error. A 404 therefore arrives with isError false and
	// status 404, and the listener has to check the status itself.
	NetworkRequestEvent(const char* url, const char* response, int status, const char* header) :
		fUrl(url),
		fResponse(response),
		fStatus(status),
		fHeader(header),
		fIsError(status < 1)
	{
	}
	// For a connection that ended without an answer: the message travels in the response field,
	// and the status of -1 keeps "status" out of the table.
	NetworkRequestEvent(const char* url, const char* errorMessage) :
		fUrl(url),
		fResponse(errorMessage),
		fStatus(-1),
		fHeader(nullptr),
		fIsError(true)
	{
	}
	const char* Name() const override { return "networkRequest"; }
	int Push(lua_State* L) const override;
	// Calls the listener inside the platform's runtime brackets; nothing without a listener.
	void DispatchToListener(const LuaResource& listener) const;

private:
	const char* fUrl;
	const char* fResponse;
	int fStatus;
	const char* fHeader;
	bool fIsError;
};

// The outcome of an ad request. A null provider leaves the "provider" field out, while isError is
// set either way.
class AdsRequestEvent : public MEvent
{
public:
	AdsRequestEvent(const char* provider, bool isError) :
		fProvider(provider),
		fIsError(isError)
	{
	}
	const char* Name() const override { return "adsRequest"; }
	int Push(lua_State* L) const override;

private:
	const char* fProvider;
	bool fIsError;
};

// Tells which kind of popup closed and whether it was cancelled. The type is free text from the
// raiser, not a code.
class PopupClosedEvent : public MEvent
{
public:
	PopupClosedEvent(const char* type, bool cancelled) :
		fType(type),
		fCancelled(cancelled)
	{
	}
	const char* Name() const override { return "popupClosed"; }
	int Push(lua_State* L) const override;

private:
	const char* fType;
	bool fCancelled;
};

class VideoEvent : public MEvent
{
public:
	// The order matches the names in Push: 0 "ready", 1 "ended", 2 "failed".
	enum Phase
	{
		kReady = 0,
		kEnded,
		kFailed,
	};
	explicit VideoEvent(int phase) :
		fPhase(phase)
	{
	}
	const char* Name() const override { return "video"; }
	int Push(lua_State* L) const override;

private:
	int fPhase;
};

// Sent by a display object to itself when it is finalised, if it listens for it.
class FinalizeEvent : public MEvent
{
public:
	const char* Name() const override { return "finalize"; }
};

// The base of the platform's completion events, which add their own fields.
class CompletionEvent : public MEvent
{
public:
	const char* Name() const override { return "completion"; }
};

// Inherits Push from ErrorEvent, so the default constructor gives a table without error fields and
// the other one adds the message and code.
class GameNetworkEvent : public ErrorEvent
{
public:
	GameNetworkEvent() = default;
	GameNetworkEvent(const char* errorMessage, int errorCode) { SetError(errorMessage, errorCode); }
	const char* Name() const override { return "gameNetwork"; }
};

// "fbconnect" of type session (0), request (1) or dialog (2).
class FBConnectEvent : public MEvent
{
public:
	enum Type
	{
		kSessionType = 0,
		kRequestType,
		kDialogType,
	};
	// Leaves the response null and the error flag false, which suits events that have no answer
	// text.
	explicit FBConnectEvent(int type) :
		fType(type)
	{
	}
	FBConnectEvent(int type, const char* response, bool isError) :
		fType(type),
		fResponse(response),
		fIsError(isError)
	{
	}
	const char* Name() const override { return "fbconnect"; }
	int Push(lua_State* L) const override;

private:
	int fType;
	const char* fResponse = nullptr;
	bool fIsError = false;
};

// A login or logout, sent under the same "fbconnect" name with type "session" and an added phase.
class FBConnectSessionEvent : public FBConnectEvent
{
public:
	enum Phase
	{
		kLogin = 0,
		kLoginFailed,
		kLoginCancelled,
		kLogout,
	};
	// A token implies a successful login, so the phase is fixed to kLogin. With a null token the
	// expiration is dropped as well.
	FBConnectSessionEvent(const char* token, double expiration) :
		FBConnectEvent(kSessionType),
		fPhase(kLogin),
		fToken(token),
		fExpiration(expiration)
	{
	}
	explicit FBConnectSessionEvent(int phase) :
		FBConnectEvent(kSessionType),
		fPhase(phase)
	{
	}
	// The message goes into the base's response field, and the error flag is set whatever phase is
	// given.
	FBConnectSessionEvent(int phase, const char* errorMessage) :
		FBConnectEvent(kSessionType, errorMessage, true),
		fPhase(phase)
	{
	}
	int Push(lua_State* L) const override;

private:
	int fPhase;
	const char* fToken = nullptr;
	double fExpiration = 0;
};

// Serves both requests and dialogs; the constructor used decides which type Lua sees.
class FBConnectRequestEvent : public FBConnectEvent
{
public:
	FBConnectRequestEvent(const char* response, bool isError) :
		FBConnectEvent(kRequestType, response, isError),
		fDidComplete(false)
	{
	}
	// The third argument turns the event into a dialog. ("ok", false) is a "request" with
	// didComplete false, while ("ok", false, true) is a "dialog" with didComplete true.
	FBConnectRequestEvent(const char* response, bool isError, bool didComplete) :
		FBConnectEvent(kDialogType, response, isError),
		fDidComplete(didComplete)
	{
	}
	int Push(lua_State* L) const override;

private:
	bool fDidComplete;
};

} // namespace Vyr
