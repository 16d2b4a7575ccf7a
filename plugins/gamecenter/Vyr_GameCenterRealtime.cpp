// The realtime table and the matchmaker's and real-time match's callbacks. The matchmaker
// shown for an accepted invitation may carry a time-out, read against the service's clock on
// each frame; a found match or a cancel ends it.
#include "Vyr_GameCenterHandle.h"
#include "Vyr_GameCenterLibrary.h"
#include "Vyr_GameCenterValues.h"

#include "linux/Preferences/Vyr_LinuxPreferenceFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Orvane
{

using namespace Kit::Games;

namespace
{

GameCenterHandle& Handle()
{
	return *GameCenterHandle::Get();
}

// A count of players; NaN or a huge number has no int to become.
int playerCount(lua_State* L, int index)
{
	// A value that is neither a number nor a numeric string reads as 0.
	const lua_Number n = lua_tonumber(L, index);
	// Only NaN differs from itself, and it becomes 0. The clamp comes before the cast because
	// converting an out-of-range number to int is undefined: 4.9 gives 4, and 1e12 gives 1000000.
	return n == n ? int(std::clamp<lua_Number>(n, -1e6, 1e6)) : 0;
}

} // namespace

// The handlers of a real-time matchmaker: each hops to the main thread.
static ViewHandlers RealtimeMatchmaker(GameCenterHandle& handle)
{
	ViewHandlers handlers;
	// The hop is copied into each handler, so a handler can be called on the service's thread
	// without reading the handle there. Views, matches and errors are copied into the jobs too, as
	// the references end with the callback.
	const auto hop = handle.Hop();
	handlers.foundRealtimeMatch = [hop, &handle](ViewID view, const RealtimeMatch& match)
	{ hop([&handle, view, match]
		  { handle.OnFoundRealtimeMatch(view, match); }); };
	handlers.failed = [hop, &handle](ViewID, const Error& error)
	{
		// This only reports the failure: neither the time-out nor the view is touched here, unlike
		// in the other two handlers.
		hop([&handle, error]
			{
				handle.NewEvent("error");
				handle.SetString("error", error.description());
				handle.DispatchTo(handle.realtimeLis); });
	};
	handlers.cancelled = [hop, &handle](ViewID view)
	{
		hop([&handle, view]
			{
				// The time-out ends with the matchmaker it was for.
				handle.gamecenterTimer.reset();
				// Only the event depends on a Lua state; the view is dismissed either way.
				if (handle.luaState != nullptr)
				{
					handle.NewEvent("cancelled");
					handle.DispatchTo(handle.realtimeLis);
				}
				handle.Dismiss(view); });
	};
	return handlers;
}

// The match is stored before the event goes out, so a listener that sends a message or asks for
// the players already finds it. It replaces any earlier match, and later callbacks that carry
// another match's identifier are then ignored.
void GameCenterHandle::OnFoundRealtimeMatch(ViewID view, const RealtimeMatch& match)
{
	gamecenterTimer.reset();
	currentRealtimeMatch = match;
	NewEvent("didFindMatch");
	DispatchTo(realtimeLis);
	Dismiss(view);
}

void GameCenterHandle::OnAcceptedInvite(const Invite& invite)
{
	// Only the view at the back of the list is closed to make room for the invitation's
	// matchmaker.
	if (!fViews.empty())
	{
		Dismiss(fViews.back());
	}
	View view;
	view.kind = ViewKind::matchmaker;
	view.invite = invite;
	const ViewID id = Present(view, RealtimeMatchmaker(*this));
	// Zero or a negative setting means no time-out. With 30, the deadline is the service clock's
	// present time plus 30 seconds; changing the setting later does not move a deadline already
	// set.
	if (gamecenterTimeout >= 1)
	{
		gamecenterTimer = Timer{service.clock()->now() + std::chrono::seconds(gamecenterTimeout), id};
	}
}

void GameCenterHandle::OnReceivedData(const std::string& matchID, const std::string& bytes, const Player& sender, const std::optional<Player>& recipient)
{
	// Data for a match that is no longer current, or that arrives when there is none, is dropped
	// without an event. The two callbacks below start with the same test.
	if (!currentRealtimeMatch || currentRealtimeMatch->matchID != matchID)
	{
		return;
	}
	// The event's name depends on whether the data was addressed to one player, and dataRecipient
	// is set only in that case.
	NewEvent(recipient ? "didReceiveDataForRecipient" : "didReceiveData");
	SetMatchData("data", bytes);
	PushPlayer(sender);
	// PushPlayer leaves the player above the event, so the event is at -2 here and on top again
	// afterwards.
	lua_setfield(luaState, -2, "dataSender");
	if (recipient)
	{
		PushPlayer(*recipient);
		lua_setfield(luaState, -2, "dataRecipient");
	}
	DispatchTo(realtimeLis);
}

// Keeps the current match's player list in step with departures. A player who connects is reported
// but not added to the list here.
void GameCenterHandle::OnConnectionChanged(const std::string& matchID, const Player& player, bool isConnected)
{
	if (!currentRealtimeMatch || currentRealtimeMatch->matchID != matchID)
	{
		return;
	}
	if (!isConnected)
	{
		auto& players = currentRealtimeMatch->players;
		// Players are compared by gamePlayerID. With A and B listed, B's departure leaves A; when
		// A goes too, the list is empty and the match is cleared.
		players.erase(std::remove_if(players.begin(), players.end(), [&](const Player& p)
						  { return p.gamePlayerID == player.gamePlayerID; }),
			players.end());
		// The match is over when nobody else is left in it.
		if (players.empty())
		{
			currentRealtimeMatch.reset();
		}
	}
	// Sent even when the match was just cleared. The fields come from the player passed in, not
	// from the list, which no longer holds someone who left.
	NewEvent("didChangeConnectionStateForPlayer");
	SetString("playerState", isConnected ? "connected" : "disconnected");
	SetString("displayName", player.displayName);
	SetString("playerID", player.gamePlayerID);
	DispatchTo(realtimeLis);
}

void GameCenterHandle::OnMatchFailed(const std::string& matchID, const Error& error)
{
	if (!currentRealtimeMatch || currentRealtimeMatch->matchID != matchID)
	{
		return;
	}
	// Cleared before the event, so functions called from the listener find no current match and
	// return at once.
	currentRealtimeMatch.reset();
	NewEvent("didFailWithError");
	SetString("error", error.description());
	DispatchTo(realtimeLis);
}

namespace gamecenterRealtime
{

namespace
{

// The listener is stored before the handle registers with the service, so the first event already
// has somewhere to go.
int setListener(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	handle.luaState = L;
	handle.realtimeLis.Store(L, 1);
	handle.RegisterListener();
	return 0;
}

// Each argument counts only if its Lua type is exactly right: the string "4" is not taken as a
// player count. What is skipped keeps the request's default.
int invite(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	View view;
	view.kind = ViewKind::matchmaker;
	if (lua_type(L, 1) == LUA_TNUMBER)
	{
		view.request.minPlayers = playerCount(L, 1);
	}
	if (lua_type(L, 2) == LUA_TNUMBER)
	{
		view.request.maxPlayers = playerCount(L, 2);
	}
	if (lua_type(L, 3) == LUA_TSTRING)
	{
		// The optional is read without a test of its own, relying on the type check just above.
		view.request.inviteMessage = *Vyr::ToNSStringArg(L, 3);
	}
	if (lua_type(L, 4) == LUA_TNUMBER)
	{
		view.request.playerGroup = unsigned(std::max<lua_Number>(0, lua_tonumber(L, 4)));
	}
	if (lua_type(L, 5) == LUA_TSTRING)
	{
		view.mode = gamecenterValues::MatchmakingModeFor(Vyr::ToNSStringArg(L, 5));
	}
	// No time-out is started here; only a matchmaker opened for an accepted invitation gets one.
	// The results go to the listener given to setListener.
	handle.Present(view, RealtimeMatchmaker(handle));
	return 0;
}

// An empty conversion result is sent as "{}", so the message is still JSON text that the receiver
// can parse.
std::string MessageBytes(lua_State* L, int index)
{
	const std::string json = gamecenterValues::TableToJSON(L, index);
	return json.empty() ? "{}" : json;
}

// The common ending of both send functions: one event, given to the listener of that call.
void SentEvent(GameCenterHandle& handle, int call, const Failure& failure)
{
	handle.NewEvent(failure ? "error" : "dataSent");
	if (failure)
	{
		handle.SetString("error", failure->description());
	}
	handle.DispatchToCall(call);
}

int sendMessageToPlayers(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	// Tested before the listener is kept: without a match no event will follow, and a kept
	// reference would wait for nothing.
	if (!handle.currentRealtimeMatch)
	{
		return 0;
	}
	const int call = handle.KeepCall(L, 3);
	const std::string bytes = MessageBytes(L, 1);
	const std::vector<std::string> identifiers = gamecenterValues::TableValues(L, 2);
	// Only an explicit false asks for unreliable sending. Nil, a missing argument and even 0 count
	// as reliable.
	const bool reliable = !(lua_isboolean(L, 4) && !lua_toboolean(L, 4));
	// Taken now, so the message still goes to this match if another one becomes current while the
	// players load.
	const std::string matchID = handle.currentRealtimeMatch->matchID;
	const auto hop = handle.Hop();
	// The recent players are loaded first because only identifiers found among them are used.
	// Given a, b and x, with a and b loaded, the message goes to a and b, and x is left out
	// without an error. The hop is passed on into the job, since the send has a completion of its
	// own.
	handle.service.loadRecentPlayers([hop, &handle, call, bytes, identifiers, reliable, matchID](const std::vector<Player>& players, const Failure& failure)
		{ hop([hop, &handle, call, bytes, identifiers, reliable, matchID, players, failure]
			  {
					if (failure)
					{
						handle.NewEvent("error");
						handle.SetString("error", failure->localizedDescription);
						handle.DispatchToCall(call);
						return;
					}
					std::vector<std::string> recipients;
					for (const Player& player : players)
					{
						if (std::find(identifiers.begin(), identifiers.end(), player.gamePlayerID) != identifiers.end())
						{
							recipients.push_back(player.gamePlayerID);
						}
					}
					// To nobody: nothing to send, and nothing failed.
					if (recipients.empty())
					{
						SentEvent(handle, call, std::nullopt);
						return;
					}
					handle.service.sendData(matchID, bytes, recipients, reliable, [hop, &handle, call](const Failure& failed)
						{ hop([&handle, call, failed] { SentEvent(handle, call, failed); }); }); }); });
	return 0;
}

int sendMessageToAllPlayers(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	if (!handle.currentRealtimeMatch)
	{
		return 0;
	}
	const int call = handle.KeepCall(L, 2);
	const std::string bytes = MessageBytes(L, 1);
	const bool reliable = !(lua_isboolean(L, 3) && !lua_toboolean(L, 3));
	// The send waits for the next frame's turn. Unlike in sendMessageToPlayers, the match is
	// looked up then, so the message goes to whichever match is current at that time.
	handle.Main([&handle, call, bytes, reliable]
		{
			// The match may have ended between the call and this frame. Then no event follows, so
			// the kept listener has to be released here.
			if (!handle.currentRealtimeMatch)
			{
				handle.ReleaseCall(call);
				return;
			}
			handle.service.sendData(handle.currentRealtimeMatch->matchID, bytes, {}, reliable, [hop = handle.Hop(), &handle, call](const Failure& failed)
				{ hop([&handle, call, failed] { SentEvent(handle, call, failed); }); }); });
	return 0;
}

int disconnect(lua_State*)
{
	GameCenterHandle& handle = Handle();
	// The match stays current until the next frame's turn, so functions called right after
	// disconnect still see it.
	handle.Main([&handle]
		{
			if (handle.currentRealtimeMatch)
			{
				// The service is told first, because the identifier is read from the match that
				// the next step clears.
				handle.service.disconnect(handle.currentRealtimeMatch->matchID);
				handle.currentRealtimeMatch.reset();
			} });
	return 0;
}

int rematch(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	if (!handle.currentRealtimeMatch)
	{
		return 0;
	}
	const int call = handle.KeepCall(L, 1);
	handle.Main([&handle, call]
		{
			// Tested again for the same reason as in sendMessageToAllPlayers: the call's listener
			// is let go if the match ended meanwhile.
			if (!handle.currentRealtimeMatch)
			{
				handle.ReleaseCall(call);
				return;
			}
			handle.service.rematch(handle.currentRealtimeMatch->matchID, [hop = handle.Hop(), &handle, call](const std::optional<RealtimeMatch>&, const Failure& failure)
				{
					hop([&handle, call, failure]
						{
							// The event carries only the status and, on failure, the error; it
							// holds nothing about the new match.
							handle.NewEvent(failure ? "error" : "rematch");
							if (failure)
							{
								handle.SetString("error", failure->description());
							}
							handle.DispatchToCall(call);
						});
				}); });
	return 0;
}

int matchPlayers(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	if (!handle.currentRealtimeMatch)
	{
		return 0;
	}
	const int call = handle.KeepCall(L, 1);
	handle.Main([&handle, call]
		{
			handle.NewEvent("players");
			// If the match ended before this frame, the listener still gets its event, with an
			// empty list, so the call is used up and needs no release.
			handle.PushPlayers(handle.currentRealtimeMatch ? handle.currentRealtimeMatch->players : std::vector<Player>());
			lua_setfield(handle.luaState, -2, "players");
			handle.DispatchToCall(call); });
	return 0;
}

int remainingPlayers(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	if (!handle.currentRealtimeMatch)
	{
		return 0;
	}
	const int call = handle.KeepCall(L, 1);
	handle.Main([&handle, call]
		{
			handle.NewEvent("players");
			// Here "players" holds a number, while matchPlayers puts a list under the same key. It
			// is the count the match still expects, or 0 if the match has ended.
			handle.SetNumber("players", handle.currentRealtimeMatch ? handle.currentRealtimeMatch->expectedPlayerCount : 0);
			handle.DispatchToCall(call); });
	return 0;
}

int getMatchPlayerPhotos(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	// An empty list returns here as well, so the listener below is never kept for zero events.
	if (!handle.currentRealtimeMatch || handle.currentRealtimeMatch->players.empty())
	{
		return 0;
	}
	// A copy, so the number of events and the players in the loop agree even if the current match
	// changes later.
	const std::vector<Player> players = handle.currentRealtimeMatch->players;
	// One event is expected for each player: with three players the listener is kept for three.
	// Each completion below therefore sends exactly one event, whether its photo succeeded or
	// failed.
	const int call = handle.KeepCall(L, 1, int(players.size()));
	for (const Player& player : players)
	{
		// The identifier comes from the service: it names a file in the folder, never a path.
		const std::string fileName = gamecenterValues::SafeFileName(player.gamePlayerID) + ".png";
		const std::string path = handle.temporaryFolder + "/" + fileName;
		const std::string playerID = player.gamePlayerID;
		handle.service.loadPhoto(playerID, [hop = handle.Hop(), &handle, call, fileName, path, playerID](const std::string& png, const Failure& failure)
			{
				std::string reason;
				Failure failed = failure;
				// The file is written on the service's thread, before the hop, so the path in the
				// event names a finished file.
				if (!failed && !Vyr::LinuxPreferenceFile::WriteAtomically(path, png, reason))
				{
					failed = Error{unknownError, "The photo could not be written: " + reason};
				}
				hop([&handle, call, fileName, path, playerID, failed]
					{
						handle.NewEvent(failed ? "error getting image" : "success");
						if (failed)
						{
							handle.SetString("error", failed->localizedDescription);
						}
						else
						{
							handle.SetString("photoPath", path);
							handle.SetString("photoName", fileName);
						}
						// The player's own identifier, which may differ from the file name made
						// from it, so the script can match the photo to a player.
						handle.SetString("playerID", playerID);
						handle.DispatchToCall(call);
					}); });
	}
	return 0;
}

int setMatchmatcherTimeout(lua_State* L)
{
	if (lua_type(L, 1) == LUA_TNUMBER)
	{
		// Fractions are dropped, so 2.9 gives 2, and 0.5 gives 0, which means no time-out. NaN
		// also becomes 0, and the clamp keeps the rest within int before the cast.
		const lua_Number seconds = std::trunc(lua_tonumber(L, 1));
		Handle().gamecenterTimeout = std::isnan(seconds) ? 0 : int(std::clamp<lua_Number>(seconds, -2147483648.0, 2147483647.0));
	}
	return 0;
}

} // namespace

// These strings are what scripts call, so the spelling of setMatchmatcherTimeout is part of the
// interface. Open also looks up remainingPlayers by name to offer it as remainingPlayer, so
// renaming it here would leave that second name nil.
const luaL_Reg kFunctions[] = {
	{"setListener", setListener},
	{"invite", invite},
	{"sendMessageToPlayers", sendMessageToPlayers},
	{"sendMessageToAllPlayers", sendMessageToAllPlayers},
	{"disconnect", disconnect},
	{"rematch", rematch},
	{"matchPlayers", matchPlayers},
	{"remainingPlayers", remainingPlayers},
	{"getMatchPlayerPhotos", getMatchPlayerPhotos},
	{"setMatchmatcherTimeout", setMatchmatcherTimeout},
	{nullptr, nullptr},
};

} // namespace gamecenterRealtime
} // namespace Orvane
