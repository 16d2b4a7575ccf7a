// Orvane::GameCenterHandle: what every function and callback of "plugin.gamecenter" shares: the
// listener slots, the stored values, the matchmaker time-out, the current matches, the per-call
// listeners and the hop to the main thread. The game service completes on a thread of its own;
// each of its results is handed to the main queue here and reaches Lua on the next frame.
#pragma once

#include "GameService.h"

#include "orvane/OrvaneLua.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Orvane
{

// One listener reference; storing another releases it.
class ListenerSlot
{
public:
	void Store(lua_State* L, int index);
	void Release(lua_State* L);
	OrvaneLuaRef Get() const { return fRef; }
	// Whether the value was a listener when stored.
	bool IsListener() const { return fIsListener; }

private:
	OrvaneLuaRef fRef = nullptr;
	bool fIsListener = false;
};

// Work handed to the main thread from any thread, for the handle open at the time. It lives
// as long as the process, so that late completions of a closed module find it; what they post
// for a handle that has gone is dropped.
class MainHop
{
public:
	static MainHop& Shared();
	// A new handle's turn: returns its generation.
	std::uint64_t Open();
	void Close(std::uint64_t generation);
	void Post(std::uint64_t generation, std::function<void()> job);
	std::deque<std::function<void()>> Take(std::uint64_t generation);

private:
	std::mutex fMutex;
	std::deque<std::function<void()>> fJobs;
	std::uint64_t fGeneration = 0;
	bool fOpen = false;
};

class GameCenterHandle
{
public:
	GameCenterHandle(lua_State* L, Kit::Games::Service& service);
	~GameCenterHandle();
	GameCenterHandle(const GameCenterHandle&) = delete;
	GameCenterHandle& operator=(const GameCenterHandle&) = delete;

	// The handle of the open module, or null.
	static GameCenterHandle* Get();

	// Runs job on the main thread, on the next frame's turn; callable from any thread.
	std::function<void(std::function<void()>)> Hop() const;
	void Main(std::function<void()> job) const;
	// On each frame: runs the hopped work and fires the matchmaker time-out when due.
	void RunFrame();

	// A reference to the listener at index for one call, with the number of events it gets.
	int KeepCall(lua_State* L, int index, int events = 1);
	// Dispatches the event on top of the stack (popping it) to a call's listener or a slot.
	void DispatchToCall(int call);
	void DispatchTo(const ListenerSlot& slot);
	// A call's listener that gets no event after all.
	void ReleaseCall(int call);

	// The removals that one deleteAllMatches waits for, and the failure seen among them.
	struct Removals
	{
		int waiting = 0;
		std::optional<std::string> failure;
	};
	std::map<int, Removals> removals;
	// Raises "Listener expected, got nil" when index holds no listener.
	static void CheckListener(lua_State* L, int index);

	// The "gamecenter" event with its status, on the stack.
	void NewEvent(const char* status = nullptr);
	void SetString(const char* key, const std::string& value);
	void SetBoolean(const char* key, bool value);
	void SetNumber(const char* key, double value);

	// Shows a view of the service; its handlers hop to the main thread themselves.
	Kit::Games::ViewID Present(const Kit::Games::View& view, Kit::Games::ViewHandlers handlers);
	void Dismiss(Kit::Games::ViewID view);
	// A page, dismissed when closed; with tellsInvite its closing is told to inviteLis ("finish").
	void PresentPage(Kit::Games::ViewKind kind, bool tellsInvite);

	// The turn test on the current match.
	bool IsMyTurn() const;
	// Sets the fields of a turn-based match event, for the event on top of the stack.
	void SetParticipants(const Kit::Games::TurnBasedMatch& match, bool emptyWhenNone);
	void SetCurrentParticipant(const Kit::Games::TurnBasedMatch& match, const char* nameKey, const char* idKey);
	void SetMatchDetails(const Kit::Games::TurnBasedMatch& match, const char* dataKey);
	void SetMatchData(const char* key, const std::string& bytes);
	void PushPlayer(const Kit::Games::Player& player);
	void PushPlayers(const std::vector<Kit::Games::Player>& players);

	// Listener callbacks (Vyr_GameCenterTurnBased.cpp and Vyr_GameCenterRealtime.cpp), on the main thread.
	enum class TurnEvent
	{
		exchangeCancellation,
		exchangeReplies,
		exchangeRequest,
		turn,
		wantsToQuit,
	};
	void OnMatchEvent(TurnEvent kind, const Kit::Games::TurnBasedMatch& match, const Kit::Games::Player& player, bool didBecomeActive);
	void OnMatchEnded(const Kit::Games::TurnBasedMatch& match);
	void OnRequestedMatch(const std::vector<Kit::Games::Player>& players);
	void OnAcceptedInvite(const Kit::Games::Invite& invite);
	void OnReceivedData(const std::string& matchID, const std::string& bytes, const Kit::Games::Player& sender, const std::optional<Kit::Games::Player>& recipient);
	void OnConnectionChanged(const std::string& matchID, const Kit::Games::Player& player, bool connected);
	void OnMatchFailed(const std::string& matchID, const Kit::Games::Error& error);
	// The real-time matchmaker's results.
	void OnFoundRealtimeMatch(Kit::Games::ViewID view, const Kit::Games::RealtimeMatch& match);
	void RegisterListener();

	lua_State* luaState;
	Kit::Games::Service& service;
	ListenerSlot leaderboardsLis;
	ListenerSlot chalLis;
	ListenerSlot initLis;
	ListenerSlot achLis;
	ListenerSlot playerLis;
	ListenerSlot inviteLis;
	ListenerSlot turnBasedLis;
	ListenerSlot realtimeLis;
	std::string myGCID;
	std::string myGCName;
	int gamecenterTimeout = 0;
	struct Timer
	{
		Kit::TimePoint deadline;
		// The matchmaker, until the timer fired.
		std::optional<Kit::Games::ViewID> popup;
	};
	std::optional<Timer> gamecenterTimer;
	std::optional<Kit::Games::TurnBasedMatch> currentMatch;
	std::optional<Kit::Games::RealtimeMatch> currentRealtimeMatch;
	// The players last loaded by player.friends, once loaded.
	std::optional<std::vector<Kit::Games::Player>> recentPlayers;
	bool connected = false;
	// Where the match players' photos go.
	std::string temporaryFolder;

private:
	class Bridge;
	struct Call
	{
		OrvaneLuaRef ref;
		bool isListener;
		int events;
	};

	const std::uint64_t fGeneration;
	std::unique_ptr<Bridge> fBridge;
	std::map<int, Call> fCalls;
	int fNextCall = 1;
	std::vector<Kit::Games::ViewID> fViews;
};

} // namespace Orvane
