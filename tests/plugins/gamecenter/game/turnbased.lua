-- A two-player turn-based game to its end against the driver's player, who adds one to the
-- count on each of its turns; then the match list, a rematch and the deletions.
return function(h)
	local gamecenter, check = h.gamecenter, h.check
	local tb = gamecenter.turnbased
	local turns = {}
	tb.setListener(h.listener(turns))
	local met = h.await(function(l) gamecenter.player.friends(l) end)
	local ada = met.friends[1].playerID
	local me = gamecenter.player.id()

	local found = h.await(function(l) tb.newMatch(2, 2, "a game?", { ada }, l) end)
	check(found.status == "foundMatch" and found.itIsMyTurn == true and type(found.matchID) == "string", "a match found")
	check(h.await(function(l) tb.isItMyTurn(l) end).status == "itIsMyTurn", "my turn first")
	check(h.await(function(l) gamecenter.multiplayer.getMatchStatus(l) end).status == "open", "open")
	local empty = h.await(function(l) tb.getMatchData(l) end)
	check(empty.status == "gotMatchData" and empty.data == nil and empty.matchID == found.matchID and #empty.participants == 2, "no data yet")
	check(h.await(function(l) tb.updateData({ score = 3 }, l) end).status == "dataUpdated", "data updated")
	local saved = h.await(function(l) tb.getMatchData(l) end)
	check(saved.data.score == 3 and saved.currentParticipantID == me, "the saved data")

	local before = {}
	tb.setMatchOutcome("first", "nobody", h.listener(before))
	check(h.pending(before) == 1 and h.waitFor(before).status == "playerNotFound", "playerNotFound during the call")

	local count = 0
	while count < 6 do
		check(h.await(function(l) tb.endTurn({ count = count + 1 }, 90.9, l) end).status == "turnEnded", "turn ended")
		local waiting = h.await(function(l) tb.isItMyTurn(l) end)
		-- The driver may have played already; the current match then says so.
		local event = h.waitFor(turns, "receivedTurnEventForMatch")
		check(event.itIsMyTurn == true and event.matchID == found.matchID and event.matchStatus == "open", "the turn comes back")
		check(event.playerID == ada and type(event.playerName) == "string" and event.didBecomeActive == false, "from Ada")
		check(#event.participants == 2 and event.participants[2].playerID == ada and event.participants[1].playerOutcome == "none", "the participants")
		check(type(event.activeExchanges) == "table" and #event.activeExchanges == 0 and event.currentParticipantID == me, "no exchanges, my turn")
		check(event.matchData.count == count + 2, "Ada added one: " .. tostring(event.matchData.count))
		check(waiting.status == "notMyTurn" and waiting.playerID == ada or waiting.status == "itIsMyTurn", "whose turn: " .. waiting.status)
		count = event.matchData.count
	end

	local outcomes = {}
	tb.setMatchOutcome("won", me, h.listener(outcomes))
	tb.setMatchOutcome("Lost", ada, h.listener(outcomes))
	check(h.pending(outcomes) == 2, "outcomeSet during the call")
	local ended = h.await(function(l) tb.endMatch({ count = count, over = true }, l) end)
	check(ended.status == "endMatch", "the match ended: " .. tostring(ended.error))
	check(h.await(function(l) tb.getMatchStatus(l) end).status == "ended", "ended")
	check(h.await(function(l) tb.getMatchData(l) end).status == "matchNotActive", "no data of an ended match")
	local list = h.await(function(l) tb.listMatches(l) end)
	check(list.isError == false and list.status == nil and #list.matches == 1, "one match listed")
	local summary = list.matches[1]
	check(summary.matchData.over == true and summary.creationDate:match("^%d%d:%d%d %d%d%d%d/%a%a%a/%d%d?$"), "the summary: " .. tostring(summary.creationDate))
	check(summary.participants[1].playerOutcome == "won" and summary.participants[2].playerOutcome == "quit", "case matters: Lost is no outcome, so Ada quit")

	local again = h.await(function(l) tb.rematch(nil, l) end)
	check(again.status == "rematchStarted" and again.itIsMyTurn == true and again.matchData == nil, "a rematch")
	check(h.await(function(l) tb.sendReminderToParticipantWithId(ada, "nudge", { "now" }, l) end).status == "reminderSent", "a reminder")
	check(h.await(function(l) tb.sendReminderToParticipantWithId("nobody", "nudge", {}, l) end).status == "playerNotFound", "nobody to remind")
	local parts = h.await(function(l) tb.listParticipants(l) end)
	check(parts.status == "gotParticipants" and #parts.participants == 2 and parts.currentParticipantID == me, "participants")
	check(h.await(function(l) tb.deleteMatch(l) end).status == "matchDeleted", "the rematch deleted")
	check(h.await(function(l) tb.getMatchStatus(l) end).status == "open", "the deleted match stays current")
	local gone = h.await(function(l) tb.deleteMatch(found.matchID, l) end)
	check(gone.status == "matchDeleted", "the first match deleted by its identifier")
	local missing = h.await(function(l) tb.deleteMatch("M:none", l) end)
	check(missing.status == "error" and type(missing.error) == "string", "no such match")

	-- One removal fails: that call reports it; the next one, with its own record, succeeds.
	h.await(function(l) tb.newMatch(2, 2, nil, nil, l) end)
	h.await(function(l) tb.newMatch(2, 2, nil, nil, l) end)
	h.ask("fail a removal")
	local failed = h.await(function(l) tb.deleteAllMatches(l) end)
	check(failed.status == "error" and failed.error == "The removal failed.", "the failed removal: " .. tostring(failed.status))
	local cleared = h.await(function(l) tb.deleteAllMatches(l) end)
	check(cleared.isError == false and cleared.status == nil, "the next removal succeeds")
	local nothing = h.await(function(l) tb.listMatches(l) end)
	check(nothing.isError == false and nothing.matches == nil, "no matches left")
end
