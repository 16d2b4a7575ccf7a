/*
 * Carries game-service callbacks to Lua listeners on the thread that runs the frames. Callbacks
 * only queue jobs in MainHop, marked with the generation their handle got when it was built;
 * RunFrame takes the queue and runs them. Destroying the handle closes its generation, so late
 * jobs are dropped and do not reach a dead object. Events are built on top of the Lua stack:
 * NewEvent pushes the table, the setters fill it, and a dispatch sends it to a lasting slot or to
 * a listener kept for one call.
 */
#include "Vyr_GameCenterHandle.h"

#include "Vyr_GameCenterValues.h"

#include <algorithm>

namespace Orvane
{

using namespace Kit::Games;

namespace
{

GameCenterHandle* sHandle = nullptr;

} // namespace

// Frees the previous reference before taking the new one. Whether the value is a usable listener
// is recorded now, so that dispatch can warn and drop the event.
void ListenerSlot::Store(lua_State* L, int index)
{
	Release(L);
	fRef = OrvaneLuaNewRef(L, index);
	fIsListener = OrvaneLuaIsListener(L, index, "gamecenter") != 0;
}

void ListenerSlot::Release(lua_State* L)
{
	if (fRef != nullptr)
	{
		OrvaneLuaDeleteRef(L, fRef);
		fRef = nullptr;
	}
}

// One queue for the whole process, outliving each handle, so a callback that arrives after its
// handle is gone still has something valid to post to.
MainHop& MainHop::Shared()
{
	static MainHop hop;
	return hop;
}

// Starts a new generation and discards what was queued. If this returns 2, anything still posting,
// taking or closing with 1 is ignored from then on.
std::uint64_t MainHop::Open()
{
	std::lock_guard<std::mutex> lock(fMutex);
	fJobs.clear();
	fOpen = true;
	return ++fGeneration;
}

void MainHop::Close(std::uint64_t generation)
{
	// Declared before the lock, so it is destroyed after the mutex is released. Destroying a job
	// runs the destructors of its captures, and one that posted again under the lock would
	// deadlock.
	std::deque<std::function<void()>> dropped;
	std::lock_guard<std::mutex> lock(fMutex);
	if (generation == fGeneration)
	{
		fOpen = false;
		dropped.swap(fJobs);
	}
}

// Never runs the job itself: it is queued, or dropped without notice when the generation is closed
// or outdated.
void MainHop::Post(std::uint64_t generation, std::function<void()> job)
{
	std::lock_guard<std::mutex> lock(fMutex);
	if (fOpen && generation == fGeneration)
	{
		fJobs.push_back(std::move(job));
	}
}

std::deque<std::function<void()>> MainHop::Take(std::uint64_t generation)
{
	std::deque<std::function<void()>> jobs;
	std::lock_guard<std::mutex> lock(fMutex);
	if (generation == fGeneration)
	{
		// Takes the whole queue at once so the jobs run without the lock. A job may therefore post
		// another, which waits for the next frame.
		jobs.swap(fJobs);
	}
	return jobs;
}

// What the service tells the local player, handed to the main thread; the match it names is
// made current there, before its event goes out.
class GameCenterHandle::Bridge : public Listener
{
public:
	explicit Bridge(GameCenterHandle& handle) :
		fHop(handle.Hop()),
		fHandle(&handle)
	{
	}

	void acceptedInvite(const Invite& invite) override
	{
		// Captures copies, because the references passed in need not outlive this callback while
		// the job runs later.
		fHop([handle = fHandle, invite]
			{ handle->OnAcceptedInvite(invite); });
	}
	void requestedMatch(const std::vector<Player>& players) override
	{
		fHop([handle = fHandle, players]
			{ handle->OnRequestedMatch(players); });
	}
	void receivedTurnEvent(const TurnBasedMatch& match, const Player& player, bool active) override
	{
		Turn(TurnEvent::turn, match, player, active);
	}
	void matchEnded(const TurnBasedMatch& match, const Player&) override
	{
		fHop([handle = fHandle, match]
			{ handle->OnMatchEnded(match); });
	}
	void wantsToQuit(const TurnBasedMatch& match, const Player& player) override { Turn(TurnEvent::wantsToQuit, match, player, false); }
	void receivedExchangeRequest(const TurnBasedMatch& match, const Player& player) override { Turn(TurnEvent::exchangeRequest, match, player, false); }
	void receivedExchangeCancellation(const TurnBasedMatch& match, const Player& player) override { Turn(TurnEvent::exchangeCancellation, match, player, false); }
	void receivedExchangeReplies(const TurnBasedMatch& match, const Player& player) override { Turn(TurnEvent::exchangeReplies, match, player, false); }
	void receivedData(const std::string& matchID, const std::string& bytes, const Player& sender, const std::optional<Player>& recipient) override
	{
		fHop([handle = fHandle, matchID, bytes, sender, recipient]
			{ handle->OnReceivedData(matchID, bytes, sender, recipient); });
	}
	void playerConnectionChanged(const std::string& matchID, const Player& player, bool connected) override
	{
		fHop([handle = fHandle, matchID, player, connected]
			{ handle->OnConnectionChanged(matchID, player, connected); });
	}
	void matchFailed(const std::string& matchID, const Error& error) override
	{
		fHop([handle = fHandle, matchID, error]
			{ handle->OnMatchFailed(matchID, error); });
	}

private:
	void Turn(TurnEvent kind, const TurnBasedMatch& match, const Player& player, bool active)
	{
		fHop([handle = fHandle, kind, match, player, active]
			{ handle->OnMatchEvent(kind, match, player, active); });
	}

	const std::function<void(std::function<void()>)> fHop;
	// Used only by jobs on the main thread, which run while the handle lives.
	GameCenterHandle* const fHandle;
};

GameCenterHandle::GameCenterHandle(lua_State* L, Service& service) :
	luaState(L),
	service(service),
	fGeneration(MainHop::Shared().Open())
{
	// The bridge copies the hop, which holds the generation, so fGeneration must already be set;
	// the initializer list sees to that.
	fBridge = std::make_unique<Bridge>(*this);
	sHandle = this;
}

GameCenterHandle::~GameCenterHandle()
{
	// New callbacks are cut off first, then the queued ones. The references are deleted through
	// luaState, so the handle must be destroyed while that state is still open.
	service.unregisterListener(fBridge.get());
	MainHop::Shared().Close(fGeneration);
	for (ViewID view : fViews)
	{
		// Calls the service directly, since the member Dismiss would erase from fViews during this
		// loop.
		service.dismiss(view);
	}
	for (ListenerSlot* slot : {&leaderboardsLis, &chalLis, &initLis, &achLis, &playerLis, &inviteLis, &turnBasedLis, &realtimeLis})
	{
		slot->Release(luaState);
	}
	for (auto& [id, call] : fCalls)
	{
		OrvaneLuaDeleteRef(luaState, call.ref);
	}
	// A newer handle may already have taken the place; only the current one clears it.
	if (sHandle == this)
	{
		sHandle = nullptr;
	}
}

GameCenterHandle* GameCenterHandle::Get()
{
	return sHandle;
}

std::function<void(std::function<void()>)> GameCenterHandle::Hop() const
{
	// Captures the generation by value and not the handle, so the function may be kept and called
	// after the handle is gone.
	return [generation = fGeneration](std::function<void()> job)
	{ MainHop::Shared().Post(generation, std::move(job)); };
}

void GameCenterHandle::Main(std::function<void()> job) const
{
	MainHop::Shared().Post(fGeneration, std::move(job));
}

void GameCenterHandle::RunFrame()
{
	for (std::function<void()>& job : MainHop::Shared().Take(fGeneration))
	{
		job();
	}
	if (gamecenterTimer && gamecenterTimer->popup && service.clock()->now() >= gamecenterTimer->deadline)
	{
		// A one-shot timer: it fires once, and stays stored until a found match clears it.
		const ViewID popup = *gamecenterTimer->popup;
		// Cleared before the listener runs so the timeout cannot fire again; the copied ID is
		// still there for the dismissal afterwards.
		gamecenterTimer->popup.reset();
		if (luaState != nullptr)
		{
			NewEvent("timedOut");
			DispatchTo(realtimeLis);
		}
		Dismiss(popup);
	}
}

// Keeps a listener for one request. The count is how many events the request will deliver, and the
// returned number is what DispatchToCall and ReleaseCall expect.
int GameCenterHandle::KeepCall(lua_State* L, int index, int events)
{
	const int id = fNextCall++;
	fCalls[id] = {OrvaneLuaNewRef(L, index), OrvaneLuaIsListener(L, index, "gamecenter") != 0, events};
	return id;
}

namespace
{

// A value that is no listener would raise an error in the frame that delivers its event.
void DispatchChecked(lua_State* L, OrvaneLuaRef ref, bool listener)
{
	// The event table is on top of the stack; the branches that drop the event pop it so the stack
	// stays balanced.
	if (ref == nullptr)
	{
		lua_pop(L, 1);
		return;
	}
	if (!listener)
	{
		lua_pop(L, 1);
		OrvaneLuaWarning(L, "gamecenter: the listener given is not a function or a table with a \"gamecenter\" method; its event is dropped");
		return;
	}
	OrvaneLuaDispatchEvent(L, ref, 0);
}

} // namespace

void GameCenterHandle::DispatchToCall(int call)
{
	const auto found = fCalls.find(call);
	if (found == fCalls.end())
	{
		lua_pop(luaState, 1);
		return;
	}
	const OrvaneLuaRef ref = found->second.ref;
	const bool listener = found->second.isListener;
	// Released after its last event, and kept while the listener runs.
	const bool last = --found->second.events <= 0;
	if (last)
	{
		// Erased before the listener runs, so a ReleaseCall made from inside it finds nothing and
		// cannot delete the reference twice. The reference and flag were copied above because
		// erasing ends the entry.
		fCalls.erase(found);
	}
	DispatchChecked(luaState, ref, listener);
	if (last)
	{
		OrvaneLuaDeleteRef(luaState, ref);
	}
}

// For a request that will deliver no further events; an unknown or already finished number does
// nothing.
void GameCenterHandle::ReleaseCall(int call)
{
	const auto found = fCalls.find(call);
	if (found != fCalls.end())
	{
		OrvaneLuaDeleteRef(luaState, found->second.ref);
		fCalls.erase(found);
	}
}

void GameCenterHandle::DispatchTo(const ListenerSlot& slot)
{
	DispatchChecked(luaState, slot.Get(), slot.IsListener());
}

void GameCenterHandle::CheckListener(lua_State* L, int index)
{
	if (!OrvaneLuaIsListener(L, index, "gamecenter"))
	{
		luaL_error(L, "Listener expected, got nil");
	}
}

void GameCenterHandle::NewEvent(const char* status)
{
	OrvaneLuaNewEvent(luaState, "gamecenter");
	if (status != nullptr)
	{
		SetString("status", status);
	}
}

// Needs the event or table on top of the stack: once the value is pushed, that table is at -2. The
// explicit length preserves embedded zeros.
void GameCenterHandle::SetString(const char* key, const std::string& value)
{
	lua_pushlstring(luaState, value.data(), value.size());
	lua_setfield(luaState, -2, key);
}

void GameCenterHandle::SetBoolean(const char* key, bool value)
{
	lua_pushboolean(luaState, value);
	lua_setfield(luaState, -2, key);
}

void GameCenterHandle::SetNumber(const char* key, double value)
{
	lua_pushnumber(luaState, value);
	lua_setfield(luaState, -2, key);
}

// Remembers the view so the destructor can dismiss it if it is still showing; closing through
// Dismiss keeps that list right.
ViewID GameCenterHandle::Present(const View& view, ViewHandlers handlers)
{
	const ViewID id = service.present(view, std::move(handlers));
	fViews.push_back(id);
	return id;
}

void GameCenterHandle::Dismiss(ViewID view)
{
	fViews.erase(std::remove(fViews.begin(), fViews.end(), view), fViews.end());
	service.dismiss(view);
}

void GameCenterHandle::PresentPage(ViewKind kind, bool tellsInvite)
{
	View view;
	view.kind = kind;
	ViewHandlers handlers;
	handlers.finished = [hop = Hop(), this, tellsInvite](ViewID id)
	{
		// Capturing the handle is allowed here because the job runs only from RunFrame, and its
		// generation is closed when the handle is destroyed.
		hop([this, id, tellsInvite]
			{
				if (tellsInvite)
				{
					NewEvent("finish");
					DispatchTo(inviteLis);
				}
				Dismiss(id); });
	};
	Present(view, std::move(handlers));
}

void GameCenterHandle::RegisterListener()
{
	service.registerListener(fBridge.get());
}

// Judges by currentMatch, and answers false when there is none or when the current seat has no
// player yet.
bool GameCenterHandle::IsMyTurn() const
{
	if (!currentMatch)
	{
		return false;
	}
	const Participant* current = currentMatch->currentParticipant();
	return current != nullptr && current->player && current->player->gamePlayerID == service.localPlayer().gamePlayerID;
}

void GameCenterHandle::PushPlayer(const Player& player)
{
	lua_createtable(luaState, 0, 2);
	SetString("displayName", player.displayName);
	SetString("playerID", player.gamePlayerID);
}

void GameCenterHandle::PushPlayers(const std::vector<Player>& players)
{
	lua_createtable(luaState, int(players.size()), 0);
	for (size_t i = 0; i < players.size(); ++i)
	{
		PushPlayer(players[i]);
		lua_rawseti(luaState, -2, int(i) + 1);
	}
}

void GameCenterHandle::SetParticipants(const TurnBasedMatch& match, bool emptyWhenNone)
{
	// Without participants the key is either left out or set to an empty table, as the caller
	// chooses.
	if (match.participants.empty() && !emptyWhenNone)
	{
		return;
	}
	lua_createtable(luaState, int(match.participants.size()), 0);
	for (size_t i = 0; i < match.participants.size(); ++i)
	{
		const Participant& participant = match.participants[i];
		lua_createtable(luaState, 0, 3);
		SetString("playerOutcome", gamecenterValues::OutcomeWord(participant.outcome));
		// A seat nobody has filled still gets an entry, with only its outcome, so positions match
		// the service's order.
		if (participant.player)
		{
			SetString("displayName", participant.player->displayName);
			SetString("playerID", participant.player->gamePlayerID);
		}
		lua_rawseti(luaState, -2, int(i) + 1);
	}
	lua_setfield(luaState, -2, "participants");
}

void GameCenterHandle::SetCurrentParticipant(const TurnBasedMatch& match, const char* nameKey, const char* idKey)
{
	const Participant* current = match.currentParticipant();
	if (current != nullptr && current->player)
	{
		SetString(nameKey, current->player->displayName);
		SetString(idKey, current->player->gamePlayerID);
	}
}

void GameCenterHandle::SetMatchData(const char* key, const std::string& bytes)
{
	// The key stays absent when the bytes could not be turned into a Lua value.
	if (gamecenterValues::PushJSON(luaState, bytes))
	{
		lua_setfield(luaState, -2, key);
	}
}

void GameCenterHandle::SetMatchDetails(const TurnBasedMatch& match, const char* dataKey)
{
	SetMatchData(dataKey, match.data);
	// This reads currentMatch and not the match passed in, so the caller must make that match
	// current first.
	SetBoolean("itIsMyTurn", IsMyTurn());
	SetParticipants(match, false);
	SetCurrentParticipant(match, "currentParticipantDisplayName", "currentParticipantID");
}

} // namespace Orvane
