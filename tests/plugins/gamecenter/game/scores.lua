-- Scores, achievements, challenges and the local player, with the driver's players around:
-- thirty of them on "board", two met, three challenges, two achievements defined.
return function(h)
	local gamecenter, check = h.gamecenter, h.check

	-- The best score by the sort order the submission names.
	local sent = {}
	gamecenter.leaderboards.submit("best", 100, h.listener(sent))
	check(h.waitFor(sent).status == "score sent", "a score sent")
	gamecenter.leaderboards.submit("best", 50, true, h.listener(sent))
	check(h.waitFor(sent).status == "score sent", "a lower score sent")
	gamecenter.leaderboards.submit("fast", 30, false, h.listener(sent))
	h.waitFor(sent)
	-- A name that is not UTF-8 is kept with its bad bytes replaced, not the end of the service.
	gamecenter.leaderboards.submit("bad\255board", 10, h.listener(sent))
	check(h.waitFor(sent).status == "score sent", "a score on a board whose name is not UTF-8")
	gamecenter.leaderboards.submit("fast", 40, false, h.listener(sent))
	h.waitFor(sent)
	local best = h.await(function(l) gamecenter.leaderboards.loadScore("best", l) end)
	check(best.status == "success" and best.score == 100, "the higher score stays: " .. tostring(best.score))
	local fast = h.await(function(l) gamecenter.leaderboards.loadScore("fast", l) end)
	check(fast.score == 30, "the lower score stays where lower is better: " .. tostring(fast.score))
	local none = h.await(function(l) gamecenter.leaderboards.loadScore("unplayed", l) end)
	check(none.status == "success" and none.score == 0, "no score is 0")

	-- Ranges: ranks 1 to 25 by default, ten from rank 11 when asked.
	local result
	check(gamecenter.leaderboards.loadScores("board", function(e) result = e end) == "getting scores", "loadScores answers at once")
	while not result do
		coroutine.yield()
	end
	check(result.status == "success" and #result.scores == 25, "25 scores, not " .. #(result.scores or {}))
	local top = result.scores[1]
	check(top.rank == 1 and top.value == 3000 and top.leaderboardIdentifier == "board" and type(top.playerId) == "string"
		and type(top.playerAlias) == "string" and top.formattedValue == "3000" and top.date:match("^%d%d:%d%d %d%d%d%d/%a%a%a/%d%d?$"), "a score entry: " .. tostring(top.date))
	local page = h.await(function(l) gamecenter.leaderboards.loadScores("board", l, { rangeMin = 11, rangeMax = 10, timeScope = "all", playerScope = "global" }) end)
	check(#page.scores == 10 and page.scores[1].rank == 11 and page.scores[10].rank == 20, "ten from rank 11")
	local friends = h.await(function(l) gamecenter.leaderboards.loadScores("board", l, { playerScope = "friends" }) end)
	check(#friends.scores == 2, "the friends' scores: " .. #friends.scores)

	-- A score past 32 bits: value keeps the low bits, the text the whole.
	gamecenter.leaderboards.submit("big", 4294967301, h.listener(sent))
	h.waitFor(sent)
	local big = h.await(function(l) gamecenter.leaderboards.loadScores("big", l) end)
	check(big.scores[1].value == 5 and big.scores[1].formattedValue == "4294967301", "the value truncated: " .. tostring(big.scores[1].value))

	-- The description load fails once: a failure, not an empty success.
	local achievements = {}
	gamecenter.achievements.loadAll(h.listener(achievements))
	local failed = h.waitFor(achievements)
	check(failed.status == "error" and failed.error == "The descriptions could not be loaded.", "a failed description load: " .. tostring(failed.status))
	local set = h.await(function(l) gamecenter.achievements.submit("first.win", 50, true, l) end)
	check(set.status == "achievement set", "achievement set")
	local unknown = h.await(function(l) gamecenter.achievements.submit("no.such", 10, false, l) end)
	check(unknown.status == "error" and unknown.error:find("no.such", 1, true), "an unknown achievement")
	gamecenter.achievements.loadAll(h.listener(achievements))
	local all = h.waitFor(achievements)
	check(all.status == "success" and #all.achievements == 2, "two achievements")
	local won, explorer = all.achievements[1], all.achievements[2]
	check(h.count(won) == 8 and won.identifier == "first.win" and won.percentComplete == 50 and won.status == "visible" and won.replayable == "replayable", "a reported one has eight fields")
	check(h.count(explorer) == 6 and explorer.status == "hidden" and explorer.replayable == "not replayable" and explorer.percentComplete == nil, "an unreported one has six")
	gamecenter.achievements.reset(h.listener(achievements))
	check(h.waitFor(achievements).status == "success", "reset")
	gamecenter.achievements.loadAll(h.listener(achievements))
	check(h.waitFor(achievements).achievements[1].percentComplete == nil, "reset clears the progress")

	local challenges = h.await(function(l) gamecenter.challenges.load(l) end)
	check(challenges.status == "success" and #challenges.challenges == 3, "three challenges in one event")
	check(h.count(challenges.challenges[1]) == 8 and challenges.challenges[1].state == "complete" and challenges.challenges[1].message == "beat this", "a full challenge")
	check(h.count(challenges.challenges[2]) == 6 and challenges.challenges[2].state == "pending", "a challenge without completion and message")
	check(challenges.challenges[3].state == "invalid", "an unknown state")

	local met = h.await(function(l) gamecenter.player.friends(l) end)
	check(met.status == "success" and #met.friends == 2 and met.friends[1].displayName == "Ada" and type(met.friends[1].playerID) == "string", "two friends")
	local photo = h.await(function(l) gamecenter.player.photo("me", l) end)
	check(photo.status == "success" and photo.photoName == "me.png" and photo.playerID == gamecenter.player.id(), "the photo")
	local file = io.open(system.pathForFile("me.png", system.DocumentsDirectory), "rb")
	check(file and file:read(4) == "\137PNG", "a PNG in Documents")
	file:close()
	-- Names that climb out of Documents are refused; those that stay inside are kept there.
	for _, name in ipairs({ "../photo-outside", "a/../../photo-outside", "/../../../tmp/photo-anywhere" }) do
		local heard = false
		gamecenter.player.photo(name, function() heard = true end)
		check(not heard, "no photo for " .. name)
	end
	local inside = h.await(function(l) gamecenter.player.photo("sub/../inside", l) end)
	check(inside.status == "success", "a name that stays inside")
	file = io.open(system.pathForFile("inside.png", system.DocumentsDirectory), "rb")
	check(file and file:read(4) == "\137PNG", "it is in Documents")
	file:close()
	local documents = system.pathForFile(nil, system.DocumentsDirectory)
	check(io.open(documents .. "/../photo-outside.png", "rb") == nil, "nothing beside Documents")
	check(gamecenter.player.underage() == false and gamecenter.player.multiplayerGamingRestricted() == true, "the flags")

	local identity = h.await(function(l) gamecenter.player.identityVerificationSignature(l) end)
	check(identity.isError == false and identity.status == nil and type(identity.timestamp) == "number" and identity.publicKeyURL:match("^file://"), "the identity items")
	local function hex(bytes)
		return (bytes:gsub(".", function(c) return string.format("%02x", c:byte()) end))
	end
	print("salt " .. hex(identity.salt) .. " signature " .. hex(identity.signature))

	-- The corners in content units are the values tests' part; here the calls and the words.
	gamecenter.accessPoint.setLocation("bottomTrailing")
	local x, y, width, height = gamecenter.accessPoint.getCoordinates()
	check(type(x) == "number" and type(y) == "number" and type(width) == "number" and type(height) == "number", "four numbers")
	gamecenter.accessPoint.setLocation("middle")
	local x2, y2 = gamecenter.accessPoint.getCoordinates()
	check(x2 == x and y2 == y, "an unknown word changes nothing")
	gamecenter.accessPoint.triggerAccessPointWithType("")
	gamecenter.accessPoint.triggerAccessPoint()
	gamecenter.accessPoint.setActive(true)
	check(gamecenter.accessPoint.isVisible() == true, "shown")
	gamecenter.accessPoint.setActive(false)
	check(gamecenter.accessPoint.isVisible() == false, "hidden")
end
