// The turn-based functions (bound twice, as multiplayer and turnbased), the turn-based
// matchmaker's callbacks and the local player's turn events. Every result reaches Lua on the
// main thread, and the match it names becomes the current match there, before its event.
#include "Vyr_GameCenterHandle.h"
#include "Vyr_GameCenterLibrary.h"
#include "Vyr_GameCenterValues.h"

#include <algorithm>
#include <cmath>

namespace Orvane
{

using namespace Kit::Games;
using gamecenterValues::OutcomeFromWord;

namespace
{

GameCenterHandle& Handle()
{
	return *GameCenterHandle::Get();
}

// Numeric strings count as numbers, so "30" gives 30, while anything else that is not a number
// gives 0. The fraction is dropped and the result clamped before the cast, which would be
// undefined out of range: -1.5 gives -1 and 5000000000 gives 2147483647.
int Whole(lua_State* L, int index)
{
	if (!lua_isnumber(L, index))
	{
		return 0;
	}
	const lua_Number number = std::trunc(lua_tonumber(L, index));
	return std::isnan(number) ? 0 : int(std::clamp<lua_Number>(number, -2147483648.0, 2147483647.0));
}

} // namespace

// Makes the event's match current, whichever match was current before, so that functions the
// listener calls act on the match it was told about. Outcomes set only in the previous copy by
// setMatchOutcome go with it.
void GameCenterHandle::OnMatchEvent(TurnEvent kind, const TurnBasedMatch& match, const Player& player, bool didBecomeActive)
{
	currentMatch = match;
	// Indexed by the numeric value of kind, so the order must follow TurnEvent, and a new kind
	// needs a word here.
	static const char* const kStatus[] = {"exchangeCancellation", "receivedExchangeReplies", "receivedExchangeRequest", "receivedTurnEventForMatch", "playerWantsToQuit"};
	NewEvent(kStatus[int(kind)]);
	SetString("matchStatus", gamecenterValues::MatchStatusWord(match.status));
	SetString("matchID", match.matchID);
	SetString("message", match.message);
	SetString("playerName", player.displayName);
	SetString("playerID", player.gamePlayerID);
	// The fields depend on the kind: a wish to quit carries no itIsMyTurn, a cancelled exchange no
	// current participant, and only a turn event says whether the game became active through it.
	if (kind != TurnEvent::wantsToQuit)
	{
		SetBoolean("itIsMyTurn", IsMyTurn());
	}
	if (kind != TurnEvent::exchangeCancellation)
	{
		SetCurrentParticipant(match, "currentParticipantDisplayName", "currentParticipantID");
	}
	if (kind == TurnEvent::turn)
	{
		SetBoolean("didBecomeActive", didBecomeActive);
	}
	// The array is set even without exchanges, so the listener can loop over it without a nil
	// test.
	lua_createtable(luaState, int(match.activeExchanges.size()), 0);
	for (size_t i = 0; i < match.activeExchanges.size(); ++i)
	{
		const Exchange& exchange = match.activeExchanges[i];
		lua_createtable(luaState, 0, 4);
		SetMatchData("data", exchange.data);
		SetString("message", exchange.message);
		SetString("displayName", exchange.sender.displayName);
		SetString("playerID", exchange.sender.gamePlayerID);
		// Stores the exchange one place higher than its C++ index and pops it, so that the array
		// is on top again for the next one.
		lua_rawseti(luaState, -2, int(i) + 1);
	}
	lua_setfield(luaState, -2, "activeExchanges");
	SetParticipants(match, kind == TurnEvent::exchangeRequest);
	SetMatchData("matchData", match.data);
	DispatchTo(turnBasedLis);
}

// The ended match becomes the current one, so later calls without a match ID refer to it.
void GameCenterHandle::OnMatchEnded(const TurnBasedMatch& match)
{
	currentMatch = match;
	NewEvent("matchEnded");
	SetString("matchID", match.matchID);
	DispatchTo(turnBasedLis);
}

// The event comes with players but no match, so currentMatch stays as it is. playerName and
// playerID are those of the local player, whereas OnMatchEvent sends the player it was given.
void GameCenterHandle::OnRequestedMatch(const std::vector<Player>& players)
{
	const Player local = service.localPlayer();
	NewEvent("requestMatchWithOtherPlayer");
	SetBoolean("itIsMyTurn", IsMyTurn());
	// Leaves the list on top of the stack; the next line moves it into the event.
	PushPlayers(players);
	lua_setfield(luaState, -2, "playersToInvite");
	SetString("playerName", local.displayName);
	SetString("playerID", local.gamePlayerID);
	DispatchTo(turnBasedLis);
}

namespace gamecenterTurnBased
{

namespace
{

// The error event of a call: the localized text, or the whole description.
void ErrorEvent(GameCenterHandle& handle, int call, const Error& error, bool full = false)
{
	handle.NewEvent("error");
	handle.SetString("error", full ? error.description() : error.localizedDescription);
	handle.DispatchToCall(call);
}

// For answers whose name says everything: the event gets no other field here.
void StatusEvent(GameCenterHandle& handle, int call, const char* status)
{
	handle.NewEvent(status);
	handle.DispatchToCall(call);
}

// The shared answer of functions that need a current match and have none. They keep the call
// first, so that there is a listener to tell, and return straight after this.
void NotActive(GameCenterHandle& handle, int call)
{
	handle.Main([&handle, call]
		{ StatusEvent(handle, call, "matchNotActive"); });
}

// Sets the current match before the event asks IsMyTurn. Sending is left to the caller, because
// the matchmaker answers inviteLis and newMatch answers its own call.
void FoundMatchEvent(GameCenterHandle& handle, const TurnBasedMatch& match)
{
	handle.currentMatch = match;
	handle.NewEvent("foundMatch");
	handle.SetString("creationDate", gamecenterValues::LocalizedDate(match.creationDate));
	handle.SetString("matchID", match.matchID);
	handle.SetBoolean("itIsMyTurn", handle.IsMyTurn());
}

// A completion that keeps the changed match current (when it still is) and sends status.
MatchDone Changed(GameCenterHandle& handle, int call, const char* status)
{
	// The closure holds the status pointer and not a copy of the text, so status must outlive the
	// request; the callers pass string literals.
	return [hop = handle.Hop(), &handle, call, status](const std::optional<TurnBasedMatch>& match, const Failure& failure)
	{
		hop([&handle, call, status, match, failure]
			{
				if (failure)
				{
					ErrorEvent(handle, call, *failure);
					return;
				}
				// Another match may have become current while the service worked. If the call was
				// for match A and an event has since made B current, B stays and only the status
				// for A is sent.
				if (match && handle.currentMatch && handle.currentMatch->matchID == match->matchID)
				{
					handle.currentMatch = match;
				}
				StatusEvent(handle, call, status); });
	};
}

// The request of invite and newMatch from their first three arguments.
MatchRequest Request(lua_State* L)
{
	// An argument that is missing or of another type leaves the request's default in place.
	MatchRequest request;
	if (lua_isnumber(L, 1))
	{
		request.minPlayers = Whole(L, 1);
	}
	if (lua_isnumber(L, 2))
	{
		request.maxPlayers = Whole(L, 2);
	}
	// The type is tested first because the optional is dereferenced without a check.
	if (lua_type(L, 3) == LUA_TSTRING || lua_type(L, 3) == LUA_TNUMBER)
	{
		request.inviteMessage = *Vyr::ToNSStringArg(L, 3);
	}
	return request;
}

// The index must be positive: lua_next keeps a key on the stack, which would shift a negative one.
// Keys are ignored and values that are not strings are skipped. The order is undefined, which does
// not matter as Recipients only tests membership.
std::vector<std::string> Identifiers(lua_State* L, int index)
{
	std::vector<std::string> identifiers;
	if (!lua_istable(L, index))
	{
		return identifiers;
	}
	lua_pushnil(L);
	while (lua_next(L, index) != 0)
	{
		if (lua_type(L, -1) == LUA_TSTRING)
		{
			identifiers.push_back(lua_tostring(L, -1));
		}
		// Pops the value but leaves the key, from which lua_next goes on.
		lua_pop(L, 1);
	}
	return identifiers;
}

// The result follows the order of players. An identifier that matches nobody is dropped without
// notice, and one listed twice does not add its player twice.
std::vector<Player> Recipients(const std::vector<Player>& players, const std::vector<std::string>& identifiers)
{
	std::vector<Player> recipients;
	for (const Player& player : players)
	{
		if (std::find(identifiers.begin(), identifiers.end(), player.gamePlayerID) != identifiers.end())
		{
			recipients.push_back(player);
		}
	}
	return recipients;
}

// Runs then with the request's recipients chosen, on the main thread; loads the recent players
// first when player.friends never did. A failed load is the call's error event.
void WithRecipients(GameCenterHandle& handle, lua_State* L, int index, MatchRequest request, int call, const ListenerSlot* slot, std::function<void(const MatchRequest&)> then)
{
	// Without a table there is nobody to choose, so the request goes on unchanged and then runs
	// before this function returns.
	if (!lua_istable(L, index))
	{
		then(request);
		return;
	}
	const std::vector<std::string> identifiers = Identifiers(L, index);
	// With a list at hand then also runs at once. Only the path below waits for the service, so
	// callers cannot rely on then having run, or not run, when this returns.
	if (handle.recentPlayers)
	{
		request.recipients = Recipients(*handle.recentPlayers, identifiers);
		then(request);
		return;
	}
	// The slot is held as a pointer until the answer arrives, so it must be one that lives that
	// long, such as a member of the handle. The loaded players serve this request alone;
	// recentPlayers is not filled here.
	handle.service.loadRecentPlayers([hop = handle.Hop(), &handle, request, identifiers, call, slot, then](const std::vector<Player>& players, const Failure& failure)
		{ hop([&handle, request, identifiers, players, failure, call, slot, then]() mutable
			  {
					if (failure)
					{
						handle.NewEvent("error");
						handle.SetString("error", failure->localizedDescription);
						// The slot takes precedence: call is used only when slot is null, which is
						// why invite can pass 0 for it.
						if (slot != nullptr)
						{
							handle.DispatchTo(*slot);
						}
						else
						{
							handle.DispatchToCall(call);
						}
						return;
					}
					request.recipients = Recipients(players, identifiers);
					then(request); }); });
}

// Builds the callbacks for one matchmaker view. They all hop to the main thread and answer
// inviteLis, so the outcome goes to the listener the slot holds at that time.
ViewHandlers TurnBasedMatchmaker(GameCenterHandle& handle)
{
	ViewHandlers handlers;
	const auto hop = handle.Hop();
	handlers.foundTurnBasedMatch = [hop, &handle](ViewID view, const TurnBasedMatch& match)
	{
		hop([&handle, view, match]
			{
				// The event goes out before the view is dismissed, as it does in the cancelled
				// handler.
				FoundMatchEvent(handle, match);
				handle.DispatchTo(handle.inviteLis);
				handle.Dismiss(view); });
	};
	handlers.quitMatch = [hop, &handle](ViewID, const TurnBasedMatch& match)
	{
		hop([hop, &handle, match]
			{
				handle.currentMatch = match;
				// The view only reports the wish to quit; the quit itself is requested here, and
				// the listener hears of it once the service has answered. That answer needs a hop
				// of its own, because it comes from the service's thread again.
				handle.service.quitOutOfTurn(match.matchID, outcomeQuit, [hop, &handle](const std::optional<TurnBasedMatch>&, const Failure& failure)
					{
						hop([&handle, failure]
							{
								handle.NewEvent(failure ? "playerDidQuitForError" : "playerDidQuit");
								if (failure)
								{
									handle.SetString("error", failure->localizedDescription);
								}
								handle.DispatchTo(handle.inviteLis);
							});
					}); });
	};
	handlers.failed = [hop, &handle](ViewID, const Error& error)
	{
		hop([&handle, error]
			{
				handle.NewEvent("error");
				handle.SetString("error", error.localizedDescription);
				handle.DispatchTo(handle.inviteLis); });
	};
	handlers.cancelled = [hop, &handle](ViewID view)
	{
		hop([&handle, view]
			{
				handle.NewEvent("cancelled");
				handle.DispatchTo(handle.inviteLis);
				handle.Dismiss(view); });
	};
	return handlers;
}

// Arguments 1 to 3 form the request, 4 says whether to show existing matches, 5 is the listener, 6
// the table of player identifiers and 7 the matchmaking mode. All are read here, before any wait,
// because the Lua arguments are gone once the function returns.
int invite(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	handle.luaState = L;
	handle.inviteLis.Store(L, 5);
	MatchRequest request = Request(L);
	const std::optional<std::string> mode = lua_type(L, 7) == LUA_TSTRING || lua_type(L, 7) == LUA_TNUMBER ? Vyr::ToNSStringArg(L, 7) : std::nullopt;
	// Only an explicit false turns existing matches off; nil or a value of another type leaves
	// them shown.
	const bool showExisting = !(lua_isboolean(L, 4) && !lua_toboolean(L, 4));
	WithRecipients(handle, L, 6, request, 0, &handle.inviteLis, [&handle, mode, showExisting](const MatchRequest& chosen)
		{
			View view;
			view.kind = ViewKind::turnBasedMatchmaker;
			view.request = chosen;
			view.mode = gamecenterValues::MatchmakingModeFor(mode);
			view.showExistingMatches = showExisting;
			handle.Main([&handle, view] { handle.Present(view, TurnBasedMatchmaker(handle)); }); });
	return 0;
}

// Finds a match without showing a view. Arguments 1 to 3 form the request, 4 is the table of
// player identifiers and 5 the listener, which is kept for this call, so that several searches can
// run side by side.
int newMatch(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 5);
	WithRecipients(handle, L, 4, Request(L), call, nullptr, [&handle, call](const MatchRequest& chosen)
		{ handle.service.findTurnBasedMatch(chosen, [hop = handle.Hop(), &handle, call](const std::optional<TurnBasedMatch>& match, const Failure& failure)
			  { hop([&handle, call, match, failure]
					{
							if (failure)
							{
								ErrorEvent(handle, call, *failure);
							}
							else if (match)
							{
								FoundMatchEvent(handle, *match);
								handle.DispatchToCall(call);
							}
							else
							{
								// Neither a match nor an error: there is nothing to tell, so the
								// call is released without an event.
								handle.ReleaseCall(call);
							} }); }); });
	return 0;
}

int setListener(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	handle.luaState = L;
	// The listener is stored before registration, so an event that arrives as soon as the player
	// is registered finds it in place.
	handle.turnBasedLis.Store(L, 1);
	handle.RegisterListener();
	return 0;
}

int getMatchData(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 1);
	// The status is taken once, at the time of the call. It decides both whether the match is
	// loaded and, later, which fields are sent, even if the loaded match has another status.
	const int status = handle.currentMatch ? handle.currentMatch->status : statusUnknown;
	if (status != statusOpen && status != statusMatching)
	{
		NotActive(handle, call);
		return 0;
	}
	handle.Main([&handle, call, status]
		{ handle.service.loadTurnBasedMatch(handle.currentMatch->matchID, [hop = handle.Hop(), &handle, call, status](const std::optional<TurnBasedMatch>& match, const Failure& failure)
			  { hop([&handle, call, status, match, failure]
					{
							if (failure || !match)
							{
								// An answer with neither match nor error still has to end the
								// call, so an error is made up for it.
								ErrorEvent(handle, call, failure.value_or(Error{unknownError, "The match could not be loaded."}), true);
								return;
							}
							// The fresh copy replaces the current match only when it is the same
							// one; the listener gets the loaded data in either case.
							if (handle.currentMatch && handle.currentMatch->matchID == match->matchID)
							{
								handle.currentMatch = match;
							}
							handle.NewEvent("gotMatchData");
							handle.SetMatchData("data", match->data);
							handle.SetString("matchID", match->matchID);
							// A match that was still matching gets its data and ID but no
							// participant fields.
							if (status == statusOpen)
							{
								handle.SetCurrentParticipant(*match, "currentParticipantDisplayName", "currentParticipantID");
								handle.SetParticipants(*match, false);
							}
							handle.DispatchToCall(call); }); }); });
	return 0;
}

int getMatchStatus(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 1);
	handle.Main([&handle, call]
		{
			// Read inside the main-thread step, so the answer is the status when the event is made
			// and not when Lua called. The service is not asked. No match and an unknown status
			// give the same answer.
			const int status = handle.currentMatch ? handle.currentMatch->status : statusUnknown;
			StatusEvent(handle, call, status == statusUnknown ? "matchNotActive" : gamecenterValues::MatchStatusWord(status)); });
	return 0;
}

int updateData(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 2);
	// The table becomes JSON here and not in the closure below, which may run after the arguments
	// have left the Lua stack.
	const std::string data = gamecenterValues::TableToJSON(L, 1);
	if (!handle.currentMatch)
	{
		NotActive(handle, call);
		return 0;
	}
	handle.Main([&handle, call, data]
		{ handle.service.saveCurrentTurn(handle.currentMatch->matchID, data, Changed(handle, call, "dataUpdated")); });
	return 0;
}

// Ends the current match with the outcomes held in currentMatch, so setMatchOutcome must be called
// first for each participant who is to have a particular one.
int endMatch(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 2);
	const std::string data = gamecenterValues::TableToJSON(L, 1);
	if (!handle.currentMatch)
	{
		NotActive(handle, call);
		return 0;
	}
	std::vector<int> outcomes;
	// Participants without an outcome count as having quit, and since the loop works by reference,
	// the current match is changed too, before the service answers. The list keeps the order of
	// participants: with outcomes 'won' and none, 'won' and quit are sent.
	for (Participant& participant : handle.currentMatch->participants)
	{
		if (participant.outcome == outcomeNone)
		{
			participant.outcome = outcomeQuit;
		}
		outcomes.push_back(participant.outcome);
	}
	handle.service.endMatchInTurn(handle.currentMatch->matchID, data, outcomes, Changed(handle, call, "endMatch"));
	return 0;
}

// Takes the outcome word, the timeout, the data table and the listener. The first three are
// converted before the test for a match, while they are still on the stack.
int quitInTurn(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 4);
	const int outcome = OutcomeFromWord(Vyr::ToNSStringArg(L, 1));
	const int timeout = Whole(L, 2);
	const std::string data = gamecenterValues::TableToJSON(L, 3);
	if (!handle.currentMatch)
	{
		NotActive(handle, call);
		return 0;
	}
	handle.Main([&handle, call, outcome, timeout, data]
		{
			// Worked out on the main thread, from the match that is current at that moment, so
			// that it belongs to the match ID sent with it.
			const int next = gamecenterValues::NextParticipant(*handle.currentMatch);
			handle.service.quitInTurn(handle.currentMatch->matchID, outcome, next, timeout, data, Changed(handle, call, "quitInTurn")); });
	return 0;
}

// Unlike quitInTurn this hands the turn to nobody, so it needs neither data nor a timeout.
int quitOutOfTurn(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 2);
	const int outcome = OutcomeFromWord(Vyr::ToNSStringArg(L, 1));
	if (!handle.currentMatch)
	{
		NotActive(handle, call);
		return 0;
	}
	handle.Main([&handle, call, outcome]
		{ handle.service.quitOutOfTurn(handle.currentMatch->matchID, outcome, Changed(handle, call, "quitOutOfTurn")); });
	return 0;
}

// Takes the data table, the timeout and the listener. A missing timeout is passed on as 0, and
// fractions are cut, so 90.5 becomes 90.
int endTurn(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 3);
	const std::string data = gamecenterValues::TableToJSON(L, 1);
	const int timeout = Whole(L, 2);
	if (!handle.currentMatch)
	{
		NotActive(handle, call);
		return 0;
	}
	handle.Main([&handle, call, timeout, data]
		{
			const int next = gamecenterValues::NextParticipant(*handle.currentMatch);
			handle.service.endTurn(handle.currentMatch->matchID, next, timeout, data, Changed(handle, call, "turnEnded")); });
	return 0;
}

// A completion that reports a failure or, on success, the status event named.
Done Reported(GameCenterHandle& handle, int call, const char* status)
{
	// Changed without a match: these requests return none, so currentMatch is not touched. The
	// same rule holds for status, whose pointer must stay valid until the answer.
	return [hop = handle.Hop(), &handle, call, status](const Failure& failure)
	{
		hop([&handle, call, status, failure]
			{
				if (failure)
				{
					ErrorEvent(handle, call, *failure);
				}
				else
				{
					StatusEvent(handle, call, status);
				} });
	};
}

// Accepts an ID and a listener, nil and a listener, or a listener alone. With an ID it works on
// that match, whether or not it is current; otherwise it removes the current one.
int deleteMatch(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int type = lua_type(L, 1);
	if (type == LUA_TSTRING || type == LUA_TNUMBER)
	{
		const int call = handle.KeepCall(L, 2);
		const std::string matchID = *Vyr::ToNSStringArg(L, 1);
		const auto hop = handle.Hop();
		// The match is loaded first, and a failure to load it ends the call before any removal.
		// The loaded match is not used further; the removal goes by the ID.
		handle.service.loadTurnBasedMatch(matchID, [hop, &handle, call, matchID](const std::optional<TurnBasedMatch>&, const Failure& failure)
			{ hop([&handle, call, matchID, failure]
				  {
						if (failure)
						{
							ErrorEvent(handle, call, *failure);
							return;
						}
						handle.service.removeTurnBasedMatch(matchID, Reported(handle, call, "matchDeleted")); }); });
		return 0;
	}
	// An explicit nil still takes up the first place, so the listener is second; when the listener
	// is the only argument it is first.
	const int call = handle.KeepCall(L, type == LUA_TNIL ? 2 : 1);
	if (!handle.currentMatch)
	{
		NotActive(handle, call);
		return 0;
	}
	handle.Main([&handle, call]
		{ handle.service.removeTurnBasedMatch(handle.currentMatch->matchID, Reported(handle, call, "matchDeleted")); });
	return 0;
}

// Answers from the current match as it is held here, without asking the service, so it knows only
// what the last event or load brought.
int isItMyTurn(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 1);
	if (!handle.currentMatch)
	{
		NotActive(handle, call);
		return 0;
	}
	handle.Main([&handle, call]
		{
			if (handle.IsMyTurn())
			{
				StatusEvent(handle, call, "itIsMyTurn");
				return;
			}
			handle.NewEvent("notMyTurn");
			// These two fields are called displayName and playerID here, not by the longer names
			// the other events use.
			handle.SetCurrentParticipant(*handle.currentMatch, "displayName", "playerID");
			handle.DispatchToCall(call); });
	return 0;
}

// Pushes a table for one match and leaves it on the stack; the caller must store it, which also
// pops it.
void MatchSummary(GameCenterHandle& handle, const TurnBasedMatch& match)
{
	lua_createtable(handle.luaState, 0, 6);
	handle.SetMatchData("matchData", match.data);
	handle.SetString("creationDate", gamecenterValues::SummaryDate(match.creationDate, false));
	handle.SetString("matchID", match.matchID);
	handle.SetCurrentParticipant(match, "currentParticipantDisplayName", "currentParticipantID");
	handle.SetParticipants(match, false);
}

// The failure shape of listMatches and of the load in deleteAllMatches: the event is marked by
// isError and carries no name, so their listeners test that flag.
void ListFailure(GameCenterHandle& handle, int call, const Error& error)
{
	handle.NewEvent();
	handle.SetBoolean("isError", true);
	handle.SetString("error", error.localizedDescription);
	handle.DispatchToCall(call);
}

int listMatches(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 1);
	handle.service.loadTurnBasedMatches([hop = handle.Hop(), &handle, call](const std::vector<TurnBasedMatch>& matches, const Failure& failure)
		{ hop([&handle, call, matches, failure]
			  {
					if (failure)
					{
						ListFailure(handle, call, *failure);
						return;
					}
					handle.NewEvent();
					handle.SetBoolean("isError", false);
					// With no matches the field is left out, so Lua sees nil and not an empty
					// table.
					if (!matches.empty())
					{
						lua_createtable(handle.luaState, int(matches.size()), 0);
						for (size_t i = 0; i < matches.size(); ++i)
						{
							MatchSummary(handle, matches[i]);
							lua_rawseti(handle.luaState, -2, int(i) + 1);
						}
						lua_setfield(handle.luaState, -2, "matches");
					}
					handle.DispatchToCall(call); }); });
	return 0;
}

// The match made current and its details sent with status.
MatchDone Started(GameCenterHandle& handle, int call, const char* status)
{
	// Like Changed, it keeps the status pointer, so a literal must be passed. An answer without a
	// match counts as a failure here, where Changed would still send its status.
	return [hop = handle.Hop(), &handle, call, status](const std::optional<TurnBasedMatch>& match, const Failure& failure)
	{
		hop([&handle, call, status, match, failure]
			{
				if (failure || !match)
				{
					ErrorEvent(handle, call, failure.value_or(Error{unknownError, "The match could not be loaded."}));
					return;
				}
				// Replaces the current match without comparing IDs, since switching to another
				// match is the purpose of these calls.
				handle.currentMatch = match;
				handle.NewEvent(status);
				handle.SetMatchDetails(*match, "matchData");
				handle.DispatchToCall(call); });
	};
}

// Needs no current match: the one loaded by ID becomes current, and the functions that work on the
// current match then apply to it.
int startMatchWithId(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 2);
	handle.service.loadTurnBasedMatch(Vyr::ToNSStringArg(L, 1).value_or(""), Started(handle, call, "startedMatchWithId"));
	return 0;
}

// The rematch has its own ID and takes the place of the match it was made from, through Started.
int rematch(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 2);
	if (!handle.currentMatch)
	{
		NotActive(handle, call);
		return 0;
	}
	handle.service.rematchTurnBased(handle.currentMatch->matchID, Started(handle, call, "rematchStarted"));
	return 0;
}

int sendReminderToAllParticipants(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 3);
	if (!handle.currentMatch)
	{
		NotActive(handle, call);
		return 0;
	}
	// The service is given positions in the participant list and not player IDs: three
	// participants give 0, 1 and 2. The local player is not left out.
	std::vector<int> everyone;
	for (size_t i = 0; i < handle.currentMatch->participants.size(); ++i)
	{
		everyone.push_back(int(i));
	}
	handle.service.sendReminder(handle.currentMatch->matchID, everyone, Vyr::ToNSStringArg(L, 1).value_or(""), gamecenterValues::TableValues(L, 2), Reported(handle, call, "reminderSent"));
	return 0;
}

// The position of the last participant whose player has the identifier; -1 when none has.
int ParticipantWithID(const TurnBasedMatch& match, const std::optional<std::string>& identifier)
{
	// Participants who have no player yet are passed over, and without an identifier the result is
	// -1.
	int found = -1;
	for (size_t i = 0; i < match.participants.size(); ++i)
	{
		const Participant& participant = match.participants[i];
		if (identifier && participant.player && participant.player->gamePlayerID == *identifier)
		{
			found = int(i);
		}
	}
	return found;
}

int sendReminderToParticipantWithId(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 4);
	if (!handle.currentMatch)
	{
		NotActive(handle, call);
		return 0;
	}
	const int participant = ParticipantWithID(*handle.currentMatch, Vyr::ToNSStringArg(L, 1));
	// Nothing has been sent to the service at this point, so the listener is told directly.
	if (participant < 0)
	{
		handle.Main([&handle, call]
			{ StatusEvent(handle, call, "playerNotFound"); });
		return 0;
	}
	handle.service.sendReminder(handle.currentMatch->matchID, {participant}, Vyr::ToNSStringArg(L, 2).value_or(""), gamecenterValues::TableValues(L, 3), Reported(handle, call, "reminderSent"));
	return 0;
}

// Changes only the copy in currentMatch; nothing goes to the service until endMatch sends the
// outcomes. If a fresh copy of the match becomes current before that, the outcome set here is
// lost.
int setMatchOutcome(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	if (!handle.currentMatch)
	{
		NotActive(handle, handle.KeepCall(L, 3));
		return 0;
	}
	// With no participants the function ends without an event, and before the listener is stored,
	// so there is nothing to release.
	if (handle.currentMatch->participants.empty())
	{
		return 0;
	}
	// Its events go out during the call.
	ListenerSlot listener;
	listener.Store(L, 3);
	const int outcome = OutcomeFromWord(Vyr::ToNSStringArg(L, 1));
	const std::optional<std::string> identifier = Vyr::ToNSStringArg(L, 2);
	bool matched = false;
	// The loop goes on after a hit, so an identifier that occurs twice sets both outcomes and
	// sends two events. playerNotFound is sent only when there was no hit at all.
	for (Participant& participant : handle.currentMatch->participants)
	{
		if (identifier && participant.player && participant.player->gamePlayerID == *identifier)
		{
			participant.outcome = outcome;
			matched = true;
			handle.NewEvent("outcomeSet");
			handle.DispatchTo(listener);
		}
	}
	if (!matched)
	{
		handle.NewEvent("playerNotFound");
		handle.DispatchTo(listener);
	}
	// The slot is a local and not a member of the handle, so its listener is given back here,
	// after the last event.
	listener.Release(L);
	return 0;
}

int listParticipants(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 1);
	if (!handle.currentMatch)
	{
		NotActive(handle, call);
		return 0;
	}
	// Lists the participants from a fresh load rather than from the copy held here. The loaded
	// match goes into the event only; currentMatch keeps its old copy.
	handle.service.loadTurnBasedMatch(handle.currentMatch->matchID, [hop = handle.Hop(), &handle, call](const std::optional<TurnBasedMatch>& match, const Failure& failure)
		{ hop([&handle, call, match, failure]
			  {
					if (failure || !match)
					{
						ErrorEvent(handle, call, failure.value_or(Error{unknownError, "The match could not be loaded."}), true);
						return;
					}
					handle.NewEvent("gotParticipants");
					handle.SetCurrentParticipant(*match, "currentParticipantDisplayName", "currentParticipantID");
					handle.SetParticipants(*match, false);
					handle.DispatchToCall(call); }); });
	return 0;
}

// deleteAllMatches reports once all its removals have answered, so that no failure hides
// behind a success, and each call keeps its own record, so that a later one can succeed.
void ReportRemovals(GameCenterHandle& handle, int call)
{
	// Copied out before the erase, which destroys the record it came from.
	const std::optional<std::string> failure = handle.removals[call].failure;
	handle.removals.erase(call);
	handle.NewEvent(failure ? "error" : nullptr);
	if (failure)
	{
		handle.SetString("error", *failure);
	}
	else
	{
		handle.SetBoolean("isError", false);
	}
	handle.DispatchToCall(call);
}

int deleteAllMatches(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	const int call = handle.KeepCall(L, 1);
	handle.service.loadTurnBasedMatches([hop = handle.Hop(), &handle, call](const std::vector<TurnBasedMatch>& matches, const Failure& failure)
		{ hop([hop, &handle, call, matches, failure]
			  {
					if (failure)
					{
						ListFailure(handle, call, *failure);
						return;
					}
					// The count is set before the first removal is requested, so that no answer
					// can find it missing. With three matches it goes 3, 2, 1, 0, and the last
					// answer sends the event.
					handle.removals[call].waiting = int(matches.size());
					// Without removals no answer would ever count down to zero, so the report is
					// made here.
					if (matches.empty())
					{
						ReportRemovals(handle, call);
						return;
					}
					for (const TurnBasedMatch& match : matches)
					{
						handle.service.removeTurnBasedMatch(match.matchID, [hop, &handle, call](const Failure& failed)
							{
								hop([&handle, call, failed]
									{
										// Each answer hops to the main thread before it touches
										// the record, so the answers come one after another and
										// the count needs no lock.
										GameCenterHandle::Removals& removals = handle.removals[call];
										if (failed)
										{
											// A later failure overwrites an earlier one, so the
											// event carries the last text received. The other
											// removals go on regardless.
											removals.failure = failed->localizedDescription;
										}
										if (--removals.waiting == 0)
										{
											ReportRemovals(handle, call);
										}
									});
							});
					} }); });
	return 0;
}

} // namespace

// The names are what scripts call, so renaming one breaks them. The null pair marks the end and
// must stay last.
const luaL_Reg kFunctions[] = {
	{"invite", invite},
	{"newMatch", newMatch},
	{"setListener", setListener},
	{"getMatchData", getMatchData},
	{"getMatchStatus", getMatchStatus},
	{"updateData", updateData},
	{"endMatch", endMatch},
	{"quitInTurn", quitInTurn},
	{"quitOutOfTurn", quitOutOfTurn},
	{"endTurn", endTurn},
	{"deleteMatch", deleteMatch},
	{"isItMyTurn", isItMyTurn},
	{"listMatches", listMatches},
	{"startMatchWithId", startMatchWithId},
	{"rematch", rematch},
	{"sendReminderToAllParticipants", sendReminderToAllParticipants},
	{"sendReminderToParticipantWithId", sendReminderToParticipantWithId},
	{"setMatchOutcome", setMatchOutcome},
	{"listParticipants", listParticipants},
	{"deleteAllMatches", deleteAllMatches},
	{nullptr, nullptr},
};

} // namespace gamecenterTurnBased
} // namespace Orvane
