// The challenges, achievements and leaderboards tables. Every result comes from the service's
// thread and is handed to the main thread before it touches Lua.
#include "Vyr_GameCenterHandle.h"
#include "Vyr_GameCenterLibrary.h"
#include "Vyr_GameCenterValues.h"

#include <cmath>
#include <limits>

namespace Orvane
{
namespace gamecenterScores
{

using namespace Kit::Games;
using gamecenterValues::SummaryDate;

namespace
{

// The pointer from Get is dereferenced unchecked, so each function here needs the handle to exist
// before Lua calls it.
GameCenterHandle& Handle()
{
	return *GameCenterHandle::Get();
}

// Starts the event and fills in its text but does not send it. The caller dispatches afterwards,
// to a shared slot or to a kept call, so both kinds of listener use the same error shape.
void ErrorEvent(GameCenterHandle& handle, const Error& error)
{
	handle.NewEvent("error");
	handle.SetString("error", error.localizedDescription);
}

// CheckListener runs first, before the handle's state or the slot is touched. The slot belongs to
// the handle and not to the call: an answer goes to whatever listener the slot holds when the
// answer arrives.
void StorePlayer(GameCenterHandle& handle, lua_State* L, ListenerSlot& slot, int index)
{
	GameCenterHandle::CheckListener(L, index);
	handle.luaState = L;
	slot.Store(L, index);
}

int showChallenges(lua_State* L)
{
	Handle().PresentPage(ViewKind::challenges, false);
	lua_pushstring(L, "showing");
	return 1;
}

// The inner closure takes challenges and failure by value, because it runs later on the main
// thread, when the references given to the service's callback may no longer be valid. The handle
// is captured by reference and must outlive the request.
int load(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	StorePlayer(handle, L, handle.chalLis, 1);
	handle.RegisterListener();
	handle.service.loadChallenges([hop = handle.Hop(), &handle](const std::vector<Challenge>& challenges, const Failure& failure)
		{ hop([&handle, challenges, failure]
			  {
					if (failure)
					{
						ErrorEvent(handle, *failure);
					}
					else
					{
						handle.NewEvent("success");
						// NewEvent leaves the event table on top of the Lua stack. This array goes
						// above it and each challenge's table above that, and SetString writes to
						// whichever table is on top, so pushes and pops must stay balanced.
						lua_createtable(handle.luaState, int(challenges.size()), 0);
						for (size_t i = 0; i < challenges.size(); ++i)
						{
							const Challenge& challenge = challenges[i];
							lua_createtable(handle.luaState, 0, 8);
							handle.SetString("issuingPlayerId", challenge.issuingPlayer.gamePlayerID);
							handle.SetString("issuingPlayerAlias", challenge.issuingPlayer.alias);
							handle.SetString("receivingPlayerId", challenge.receivingPlayer.gamePlayerID);
							handle.SetString("receivingPlayerAlias", challenge.receivingPlayer.alias);
							handle.SetString("state", gamecenterValues::ChallengeStateWord(challenge.state));
							handle.SetString("issueDate", SummaryDate(challenge.issueDate, true));
							// A challenge without a completion date or message gets no such field,
							// so Lua reads nil there.
							if (challenge.completionDate)
							{
								handle.SetString("completionDate", SummaryDate(*challenge.completionDate, true));
							}
							if (challenge.message)
							{
								handle.SetString("message", *challenge.message);
							}
							// Lua arrays start at 1, so challenge 0 is stored at 1. The call also
							// pops the entry, leaving the array on top for the next round.
							lua_rawseti(handle.luaState, -2, int(i) + 1);
						}
						lua_setfield(handle.luaState, -2, "challenges");
					}
					handle.DispatchTo(handle.chalLis); }); });
	return 0;
}

int showAchievements(lua_State* L)
{
	Handle().PresentPage(ViewKind::achievements, false);
	lua_pushstring(L, "showing");
	return 1;
}

// Joins the two lists by identifier, in the order of descriptions. With descriptions A and B and a
// report of 50 percent for B, Lua gets A without percentComplete and B with 50. A report that has
// no description is left out.
void AchievementList(GameCenterHandle& handle, const std::vector<Achievement>& reported, const std::vector<AchievementDescription>& descriptions)
{
	lua_State* L = handle.luaState;
	handle.NewEvent("success");
	lua_newtable(L);
	int position = 0;
	// Adds one entry to the array on top of the stack. It captures by reference, which is sound
	// only because it is called within this function.
	const auto entry = [&](const AchievementDescription& description, const Achievement* achievement)
	{
		lua_createtable(L, 0, 8);
		handle.SetString("identifier", description.identifier);
		handle.SetString("title", description.title);
		handle.SetString("achievedDescription", description.achievedDescription);
		handle.SetString("unachievedDescription", description.unachievedDescription);
		handle.SetString("status", description.hidden ? "hidden" : "visible");
		handle.SetString("replayable", description.replayable ? "replayable" : "not replayable");
		if (achievement != nullptr)
		{
			handle.SetNumber("percentComplete", achievement->percentComplete);
			handle.SetString("lastReportedDate", SummaryDate(achievement->lastReportedDate, true));
		}
		// The counter is raised before use, so the first entry lands at 1. It is separate from the
		// description's index because one description can give several entries.
		lua_rawseti(L, -2, ++position);
	};
	for (const AchievementDescription& description : descriptions)
	{
		bool found = false;
		// The search does not stop at the first hit: two reports with one identifier give two
		// entries.
		for (const Achievement& achievement : reported)
		{
			if (achievement.identifier == description.identifier)
			{
				entry(description, &achievement);
				found = true;
			}
		}
		if (!found)
		{
			entry(description, nullptr);
		}
	}
	lua_setfield(L, -2, "achievements");
	handle.DispatchTo(handle.achLis);
}

// Two requests in a chain: the reports first, then, from the main thread, the descriptions. One
// event goes out at the end, or at the first failure. The hop is kept in a local because both
// stages need it.
int loadAll(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	StorePlayer(handle, L, handle.achLis, 1);
	const auto hop = handle.Hop();
	handle.service.loadAchievements([hop, &handle](const std::vector<Achievement>& reported, const Failure& failure)
		{ hop([hop, &handle, reported, failure]
			  {
					if (failure)
					{
						ErrorEvent(handle, *failure);
						handle.DispatchTo(handle.achLis);
						return;
					}
					// The reports travel by value through this second request, since
					// AchievementList needs both lists together.
					handle.service.loadAchievementDescriptions([hop, &handle, reported](const std::vector<AchievementDescription>& descriptions, const Failure& failed)
						{
							// A failed description load is a failure, not an empty list.
							hop([&handle, reported, descriptions, failed]
								{
									if (failed)
									{
										ErrorEvent(handle, *failed);
										handle.DispatchTo(handle.achLis);
										return;
									}
									AchievementList(handle, reported, descriptions);
								});
						}); }); });
	return 0;
}

int submit(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	GameCenterHandle::CheckListener(L, 4);
	const std::optional<std::string> identifier = Vyr::ToNSStringArg(L, 1);
	if (!identifier)
	{
		return 0;
	}
	// Kept only after the identifier is known to be there, so the early return leaves no call
	// behind. Each submit has its own call number, so overlapping submits answer their own
	// listeners instead of sharing achLis.
	const int call = handle.KeepCall(L, 4);
	Achievement achievement;
	achievement.identifier = *identifier;
	// lua_tonumber gives 0 for an argument that is not a number.
	achievement.percentComplete = lua_tonumber(L, 2);
	achievement.showsCompletionBanner = lua_toboolean(L, 3) != 0;
	handle.service.reportAchievement(achievement, [hop = handle.Hop(), &handle, call](const Failure& failure)
		{ hop([&handle, call, failure]
			  {
					// The text here is the error's whole description, where ErrorEvent would send
					// the localized one.
					handle.NewEvent(failure ? "error" : "achievement set");
					if (failure)
					{
						handle.SetString("error", failure->description());
					}
					handle.DispatchToCall(call); }); });
	return 0;
}

// Shares achLis with loadAll, so storing a listener here also affects where a pending loadAll
// answers.
int reset(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	StorePlayer(handle, L, handle.achLis, 1);
	handle.service.resetAchievements([hop = handle.Hop(), &handle](const Failure& failure)
		{ hop([&handle, failure]
			  {
					if (failure)
					{
						ErrorEvent(handle, *failure);
					}
					else
					{
						handle.NewEvent("success");
					}
					handle.DispatchTo(handle.achLis); }); });
	return 0;
}

int showLeaderboards(lua_State* L)
{
	Handle().PresentPage(ViewKind::leaderboards, true);
	lua_pushstring(L, "showing");
	return 1;
}

// A Lua number as a whole number of the range, truncated toward zero; saturated at its ends.
template <typename Integer>
Integer Whole(lua_Number number)
{
	// NaN compares false with both limits and would reach the cast, whose result is then
	// undefined.
	if (std::isnan(number))
	{
		return 0;
	}
	if (number <= lua_Number(std::numeric_limits<Integer>::min()))
	{
		return std::numeric_limits<Integer>::min();
	}
	// The comparison must include equality: as a double, the largest 64-bit integer rounds up to 2
	// to the power 63, which no longer fits. Only smaller numbers reach the cast, where 7.9
	// becomes 7 and -7.9 becomes -7.
	if (number >= lua_Number(std::numeric_limits<Integer>::max()))
	{
		return std::numeric_limits<Integer>::max();
	}
	return Integer(number);
}

// Needs the event table on top of the stack and leaves it there with scores added. A score of
// 4294967301 is sent with value 5, its low 32 bits; formattedValue is passed on as the service
// gave it.
void ScoreList(GameCenterHandle& handle, const std::vector<Score>& scores)
{
	lua_State* L = handle.luaState;
	lua_createtable(L, int(scores.size()), 0);
	for (size_t i = 0; i < scores.size(); ++i)
	{
		const Score& score = scores[i];
		lua_createtable(L, 0, 7);
		handle.SetString("date", SummaryDate(score.date, true));
		handle.SetString("leaderboardIdentifier", score.leaderboardID);
		handle.SetNumber("rank", score.rank);
		handle.SetString("playerId", score.player.gamePlayerID);
		// The low 32 bits, as the platform's 32-bit value holds them.
		handle.SetNumber("value", double(std::int32_t(std::uint32_t(std::uint64_t(score.value)))));
		handle.SetString("playerAlias", score.player.alias);
		handle.SetString("formattedValue", score.formattedValue);
		lua_rawseti(L, -2, int(i) + 1);
	}
	lua_setfield(L, -2, "scores");
}

int loadScores(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	GameCenterHandle::CheckListener(L, 2);
	// Tests the exact type, since lua_tostring would also accept a number. luaL_error does not
	// return, so this stands before any state is stored or call kept.
	if (lua_type(L, 1) != LUA_TSTRING)
	{
		luaL_error(L, "String expected, got nil");
	}
	handle.luaState = L;
	ScoreQuery query;
	query.leaderboardID = lua_tostring(L, 1);
	// These hold when the options or their fields are missing. A timeScope word that is given but
	// not known selects allTime instead, so "month" means allTime and no word means today.
	query.timeScope = TimeScope::today;
	query.playerScope = PlayerScope::global;
	if (lua_istable(L, 3))
	{
		lua_getfield(L, 3, "timeScope");
		if (const char* scope = lua_tostring(L, -1))
		{
			const std::string word = scope;
			query.timeScope = word == "today" ? TimeScope::today : word == "week" ? TimeScope::week
																				  : TimeScope::allTime;
		}
		lua_getfield(L, 3, "playerScope");
		if (const char* scope = lua_tostring(L, -1))
		{
			query.playerScope = std::string(scope) == "friends" ? PlayerScope::friends : PlayerScope::global;
		}
		lua_getfield(L, 3, "rangeMin");
		lua_getfield(L, 3, "rangeMax");
		// Here rangeMin is at -2 and rangeMax at -1. rangeMax is used as a length, not as an end:
		// 11 and 10 set location 11 and length 10. Without a numeric rangeMin, rangeMax is
		// ignored.
		if (lua_isnumber(L, -2))
		{
			query.location = Whole<int>(lua_tonumber(L, -2));
			query.length = lua_isnumber(L, -1) ? Whole<int>(lua_tonumber(L, -1)) : 0;
		}
		// Removes the four fields read above, whether or not they were used.
		lua_pop(L, 4);
	}
	const int call = handle.KeepCall(L, 2);
	handle.service.loadScores(query, [hop = handle.Hop(), &handle, call](const std::vector<Score>& scores, const std::optional<Score>&, const Failure& failure)
		{ hop([&handle, call, scores, failure]
			  {
					if (failure)
					{
						ErrorEvent(handle, *failure);
					}
					else
					{
						handle.NewEvent("success");
						ScoreList(handle, scores);
					}
					handle.DispatchToCall(call); }); });
	// Returned at once; the scores follow later in the event.
	lua_pushstring(L, "getting scores");
	return 1;
}

// Uses the same request as loadScores but reads only the local player's score, and leaves the
// scopes and range at the query's defaults.
int loadScore(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	GameCenterHandle::CheckListener(L, 2);
	const int call = handle.KeepCall(L, 2);
	handle.luaState = L;
	ScoreQuery query;
	query.leaderboardID = Vyr::ToNSStringArg(L, 1).value_or("");
	handle.service.loadScores(query, [hop = handle.Hop(), &handle, call](const std::vector<Score>&, const std::optional<Score>& local, const Failure& failure)
		{ hop([&handle, call, local, failure]
			  {
					if (failure)
					{
						ErrorEvent(handle, *failure);
					}
					else
					{
						handle.NewEvent("success");
						// A player without a score is reported as 0. The value is not cut to 32
						// bits as in ScoreList; a double holds whole numbers exactly up to 2 to
						// the power 53.
						handle.SetNumber("score", local ? double(local->value) : 0.0);
					}
					handle.DispatchToCall(call); }); });
	return 0;
}

int submitScore(lua_State* L)
{
	GameCenterHandle& handle = Handle();
	int listener = 3;
	SortOrder order = SortOrder::higherIsBetter;
	// The fourth argument decides the form: identifier, value, listener; or identifier, value,
	// boolean, listener. In the short form higher scores are better.
	if (!lua_isnoneornil(L, 4))
	{
		if (!lua_isboolean(L, 3))
		{
			luaL_error(L, "Boolean expected");
		}
		listener = 4;
		order = lua_toboolean(L, 3) ? SortOrder::higherIsBetter : SortOrder::lowerIsBetter;
	}
	handle.luaState = L;
	handle.leaderboardsLis.Store(L, listener);
	const std::string identifier = Vyr::ToNSStringArg(L, 1).value_or("");
	// The score loses its fraction on the way, so 1234.9 is submitted as 1234.
	handle.service.submitScore(identifier, Whole<std::int64_t>(lua_tonumber(L, 2)), order, [hop = handle.Hop(), &handle](const Failure& failure)
		{ hop([&handle, failure]
			  {
					if (failure)
					{
						ErrorEvent(handle, *failure);
					}
					else
					{
						handle.NewEvent("score sent");
					}
					handle.DispatchTo(handle.leaderboardsLis); }); });
	return 0;
}

} // namespace

const luaL_Reg kChallenges[] = {
	{"show", showChallenges},
	{"load", load},
	{nullptr, nullptr},
};

const luaL_Reg kAchievements[] = {
	{"show", showAchievements},
	{"loadAll", loadAll},
	{"submit", submit},
	{"reset", reset},
	{nullptr, nullptr},
};

// The name submit is bound here to submitScore and in kAchievements to submit. The null pair ends
// the list, so new rows go above it.
const luaL_Reg kLeaderboards[] = {
	{"show", showLeaderboards},
	{"loadScores", loadScores},
	{"loadScore", loadScore},
	{"submit", submitScore},
	{nullptr, nullptr},
};

} // namespace gamecenterScores
} // namespace Orvane
