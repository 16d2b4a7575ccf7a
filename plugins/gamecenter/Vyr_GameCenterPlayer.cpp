// The accessPoint and player tables. The access point is the service's badge in a corner of
// the screen, whose settings are the service's own (whoever draws the views draws it); the photos are written as PNG by the completion, before the hop to the main thread.
#include "Vyr_GameCenterHandle.h"
#include "Vyr_GameCenterLibrary.h"
#include "Vyr_GameCenterValues.h"

#include "linux/Preferences/Vyr_LinuxPreferenceFile.h"

#include <cstring>
#include <functional>

namespace Orvane
{
namespace gamecenterPlayer
{

using namespace Kit::Games;

namespace
{

// Get returns null when no module is open, and the result is used here without a test, so this may
// run only while a handle exists. The completions below therefore capture the handle from the call
// itself instead of asking for it again.
GameCenterHandle& Handle()
{
	return *GameCenterHandle::Get();
}

// Reads one number from Lua's global display table. A missing table, a missing key or a value that
// is no number gives 0, and the stack is left as it was found.
double DisplayNumber(lua_State* L, const char* key)
{
	lua_getglobal(L, "display");
	double value = 0;
	if (lua_istable(L, -1))
	{
		lua_getfield(L, -1, key);
		value = lua_tonumber(L, -1);
		lua_pop(L, 1);
	}
	lua_pop(L, 1);
	return value;
}

// Changes one setting of the service's access point.
void ChangeAccessPoint(const std::function<void(Service::AccessPoint&)>& change)
{
	// The settings are read, changed and written back as a whole, so the ones that change does not
	// touch keep their values. It runs before this returns.
	Service& service = Handle().service;
	Service::AccessPoint accessPoint = service.accessPoint();
	change(accessPoint);
	service.setAccessPoint(accessPoint);
}

// Only the four listed words have an effect. Another word, or no string at all, leaves the
// location as it was and tells the script nothing.
int setLocation(lua_State* L)
{
	const std::optional<std::string> word = Vyr::ToNSStringArg(L, 1);
	for (const char* known : {"topLeading", "topTrailing", "bottomLeading", "bottomTrailing"})
	{
		if (word && *word == known)
		{
			ChangeAccessPoint([known](Service::AccessPoint& accessPoint)
				{ accessPoint.location = known; });
		}
	}
	return 0;
}

// Returns x, y, width and height as four numbers. The content size is cut to whole units before
// the frame is worked out, so 1366.7 counts as 1366, while the pixel size is passed on uncut.
int getCoordinates(lua_State* L)
{
	// The screen in its own units: the window's pixels.
	const gamecenterValues::Frame frame = gamecenterValues::AccessPointFrame(Handle().service.accessPoint().location, DisplayNumber(L, "pixelWidth"),
		DisplayNumber(L, "pixelHeight"), double(long(DisplayNumber(L, "actualContentWidth"))), double(long(DisplayNumber(L, "actualContentHeight"))));
	lua_pushnumber(L, frame.x);
	lua_pushnumber(L, frame.y);
	lua_pushnumber(L, frame.width);
	lua_pushnumber(L, frame.height);
	return 4;
}

int setActive(lua_State* L)
{
	// By Lua's rules nil, false and a missing argument turn it off; anything else turns it on,
	// even 0.
	const bool active = lua_toboolean(L, 1) != 0;
	ChangeAccessPoint([active](Service::AccessPoint& accessPoint)
		{ accessPoint.active = active; });
	return 0;
}

// Answers from the stored active setting, which says what the script asked for, not whether a
// badge is drawn at this moment.
int isVisible(lua_State* L)
{
	lua_pushboolean(L, Handle().service.accessPoint().active);
	return 1;
}

int setShowHighlights(lua_State* L)
{
	const bool highlights = lua_toboolean(L, 1) != 0;
	ChangeAccessPoint([highlights](Service::AccessPoint& accessPoint)
		{ accessPoint.showHighlights = highlights; });
	return 0;
}

// Accepted so that scripts can call it, but it changes nothing.
int setFocused(lua_State*)
{
	return 0;
}

int triggerAccessPoint(lua_State*)
{
	// With false, closing the page is not told to inviteLis; showDefault opens the same dashboard
	// with true.
	Handle().PresentPage(ViewKind::dashboard, false);
	return 0;
}

int triggerAccessPointWithType(lua_State* L)
{
	const std::string word = Vyr::ToNSStringArg(L, 1).value_or("");
	// The dashboard is the fallback: a missing argument or an unlisted word opens it instead of
	// failing.
	ViewKind kind = ViewKind::dashboard;
	if (word == "leaderboards")
	{
		kind = ViewKind::leaderboards;
	}
	else if (word == "achievements")
	{
		kind = ViewKind::achievements;
	}
	else if (word == "challenges")
	{
		kind = ViewKind::challenges;
	}
	else if (word == "localPlayer")
	{
		kind = ViewKind::localPlayer;
	}
	Handle().PresentPage(kind, false);
	return 0;
}

// Returns the game player identifier first and the team player identifier second, and refreshes
// the stored identifier and name on the way.
int id(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const Player local = handle.service.localPlayer();
	handle.myGCID = local.gamePlayerID;
	handle.myGCName = local.alias;
	lua_pushstring(L, local.gamePlayerID.c_str());
	lua_pushstring(L, local.teamPlayerID.c_str());
	return 2;
}

int name(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	handle.myGCName = handle.service.localPlayer().alias;
	lua_pushstring(L, handle.myGCName.c_str());
	return 1;
}

// Both refusals return before the listener is stored, so a bad call leaves the earlier player
// listener in place. The file name comes without its ending: "me" is written as "me.png".
int photo(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const std::optional<std::string> given = Vyr::ToNSStringArg(L, 1);
	if (!given)
	{
		OrvaneLuaWarning(L, "gamecenter: player.photo() expects a file name as its first argument");
		return 0;
	}
	const std::string fileName = *given + ".png";
	// Named as every other file of the game is: inside Documents, never beside or above it.
	const std::string path = gamecenterValues::PathForFile(L, fileName.c_str(), "DocumentsDirectory");
	if (path.empty())
	{
		OrvaneLuaWarning(L, "gamecenter: player.photo() cannot write '%s' outside the documents folder", fileName.c_str());
		return 0;
	}
	handle.luaState = L;
	handle.playerLis.Store(L, 2);
	const std::string playerID = handle.service.localPlayer().gamePlayerID;
	// This completion runs on the service's thread, so it may write the file but must not touch
	// the handle or Lua. Those are used only in the hopped job, which is dropped if the handle has
	// gone by then.
	handle.service.loadPhoto(playerID, [hop = handle.Hop(), &handle, path, fileName, playerID](const std::string& png, const Failure& failure)
		{
			std::string reason;
			Failure failed = failure;
			// A failed write is turned into the same kind of failure as a failed load, so the
			// event below has a single error path. Nothing is written when the load itself failed.
			if (!failed && !Vyr::LinuxPreferenceFile::WriteAtomically(path, png, reason))
			{
				failed = Error{unknownError, "The photo could not be written: " + reason};
			}
			hop([&handle, fileName, playerID, failed]
				{
					handle.NewEvent(failed ? "error getting image" : "success");
					if (failed)
					{
						handle.SetString("error", failed->localizedDescription);
					}
					else
					{
						handle.SetString("photoName", fileName);
					}
					handle.SetString("playerID", playerID);
					// The slot is read now, not when photo was called. The friends function stores
					// into the same slot, so the event goes to whichever listener was stored last.
					handle.DispatchTo(handle.playerLis);
				}); });
	return 0;
}

int friends(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	// Raises a Lua error when there is no listener, so it has to come before anything is stored or
	// requested.
	GameCenterHandle::CheckListener(L, 1);
	handle.luaState = L;
	handle.playerLis.Store(L, 1);
	handle.service.loadRecentPlayers([hop = handle.Hop(), &handle](const std::vector<Player>& players, const Failure& failure)
		{ hop([&handle, players, failure]
			  {
					if (failure)
					{
						handle.NewEvent("error");
						handle.SetString("error", failure->localizedDescription);
					}
					else
					{
						// Kept on success only: after a failure the list from an earlier load
						// stays.
						handle.recentPlayers = players;
						handle.NewEvent("success");
						handle.PushPlayers(players);
						// The list was pushed above the event, so the event is at -2 and is on top
						// again for the dispatch.
						lua_setfield(handle.luaState, -2, "friends");
					}
					handle.DispatchTo(handle.playerLis); }); });
	return 0;
}

int multiplayerGamingRestricted(lua_State* L)
{
	lua_pushboolean(L, Handle().service.isMultiplayerGamingRestricted());
	return 1;
}

int underage(lua_State* L)
{
	lua_pushboolean(L, Handle().service.isUnderage());
	return 1;
}

int identityVerificationSignature(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	// A reference for this call alone, so overlapping requests each answer their own listener
	// instead of sharing a slot.
	const int call = handle.KeepCall(L, 1);
	handle.service.identityItems([hop = handle.Hop(), &handle, call](const IdentityItems& items, const Failure& failure)
		{ hop([&handle, call, items, failure]
			  {
					handle.NewEvent();
					// The event has no status; isError is set on both paths and tells the script
					// which of the other fields to expect.
					handle.SetBoolean("isError", failure.has_value());
					if (failure)
					{
						handle.SetString("error", failure->description());
					}
					else
					{
						// Their bytes as they are: a Lua string holds any byte.
						handle.SetString("salt", items.salt);
						handle.SetString("signature", items.signature);
						handle.SetString("publicKeyURL", items.publicKeyURL);
						handle.SetNumber("timestamp", double(items.timestamp));
					}
					handle.DispatchToCall(call); }); });
	return 0;
}

} // namespace

// Open walks each array until the null name, so that entry must stay last. The strings are the
// keys that scripts see.
const luaL_Reg kAccessPoint[] = {
	{"setLocation", setLocation},
	{"getCoordinates", getCoordinates},
	{"setActive", setActive},
	{"isVisible", isVisible},
	{"setShowHighlights", setShowHighlights},
	{"setFocused", setFocused},
	{"triggerAccessPoint", triggerAccessPoint},
	{"triggerAccessPointWithType", triggerAccessPointWithType},
	{nullptr, nullptr},
};

const luaL_Reg kPlayer[] = {
	{"id", id},
	{"name", name},
	{"photo", photo},
	{"friends", friends},
	{"multiplayerGamingRestricted", multiplayerGamingRestricted},
	{"underage", underage},
	{"identityVerificationSignature", identityVerificationSignature},
	{nullptr, nullptr},
};

} // namespace gamecenterPlayer
} // namespace Orvane
