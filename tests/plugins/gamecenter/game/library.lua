-- The module's table and the listener checks: nothing is stored before the error, a replaced
-- listener is let go, and an event whose slot was never stored reaches nobody.
return function(h)
	local gamecenter, check = h.gamecenter, h.check
	local function raises(f, message, what)
		local ok, err = pcall(f)
		check(not ok and tostring(err):find(message, 1, true) ~= nil, what .. " raises " .. message .. " (got " .. tostring(err) .. ")")
	end

	local layout = {
		[""] = { "init", "isAvailable", "isOnline", "showInvite", "showDefault" },
		challenges = { "show", "load" },
		achievements = { "show", "loadAll", "submit", "reset" },
		leaderboards = { "show", "loadScores", "loadScore", "submit" },
		accessPoint = { "setLocation", "getCoordinates", "setActive", "isVisible", "setShowHighlights", "setFocused", "triggerAccessPoint", "triggerAccessPointWithType" },
		multiplayer = { "invite", "newMatch", "setListener", "getMatchData", "getMatchStatus", "updateData", "endMatch", "quitInTurn", "quitOutOfTurn", "endTurn", "deleteMatch", "isItMyTurn", "listMatches", "startMatchWithId", "rematch", "sendReminderToAllParticipants", "sendReminderToParticipantWithId", "setMatchOutcome", "listParticipants", "deleteAllMatches" },
		realtime = { "setListener", "invite", "sendMessageToPlayers", "sendMessageToAllPlayers", "disconnect", "rematch", "matchPlayers", "remainingPlayer", "remainingPlayers", "getMatchPlayerPhotos", "setMatchmatcherTimeout" },
		player = { "id", "name", "photo", "friends", "multiplayerGamingRestricted", "underage", "identityVerificationSignature" },
	}
	layout.turnbased = layout.multiplayer
	for name, functions in pairs(layout) do
		local t = name == "" and gamecenter or gamecenter[name]
		check(type(t) == "table" and getmetatable(t) == nil, name .. " is a plain table")
		local nested = name == "" and 8 or 0
		check(h.count(t) == #functions + nested, name .. " holds " .. (#functions + nested) .. " entries, not " .. h.count(t))
		for _, f in ipairs(functions) do
			check(type(t[f]) == "function", name .. "." .. f)
		end
	end
	check(gamecenter.turnbased ~= gamecenter.multiplayer, "turnbased and multiplayer are two tables")
	for _, f in ipairs(layout.multiplayer) do
		check(gamecenter.turnbased[f] == gamecenter.multiplayer[f], f .. " is one function under both")
	end
	check(gamecenter.realtime.remainingPlayer == gamecenter.realtime.remainingPlayers, "remainingPlayer is remainingPlayers")

	check(gamecenter.showInvite() == "deprecated", "showInvite")
	for _, call in ipairs({
		{ "challenges.load", function() gamecenter.challenges.load() end },
		{ "achievements.loadAll", function() gamecenter.achievements.loadAll(42) end },
		{ "achievements.submit", function() gamecenter.achievements.submit("a", 10, false) end },
		{ "achievements.reset", function() gamecenter.achievements.reset({}) end },
		{ "leaderboards.loadScores", function() gamecenter.leaderboards.loadScores("board") end },
		{ "leaderboards.loadScore", function() gamecenter.leaderboards.loadScore("board", "x") end },
		{ "player.friends", function() gamecenter.player.friends() end },
	}) do
		raises(call[2], "Listener expected, got nil", call[1])
	end
	raises(function() gamecenter.leaderboards.loadScores(7, function() end) end, "String expected, got nil", "a numeric identifier")
	raises(function() gamecenter.leaderboards.submit("board", 1, "yes", function() end) end, "Boolean expected", "a text flag")

	-- A slot whose listener is replaced lets the old one go.
	local kept = setmetatable({}, { __mode = "k" })
	local first = { gamecenter = function() end }
	kept[first] = true
	gamecenter.realtime.setListener(first)
	gamecenter.realtime.setListener(function() end)
	first = nil
	collectgarbage("collect")
	check(next(kept) == nil, "the replaced listener is collected")

	-- Nobody listens for the sign-in yet: the reset's result goes to its own listener only.
	local status = h.await(function(l) gamecenter.multiplayer.getMatchStatus(l) end)
	check(status.name == "gamecenter" and status.status == "matchNotActive", "no match yet: " .. tostring(status.status))
	local none = {}
	gamecenter.realtime.matchPlayers(h.listener(none))
	gamecenter.realtime.getMatchPlayerPhotos(h.listener(none))
	h.frames(5)
	check(h.pending(none) == 0, "no real-time match, no event")
end
