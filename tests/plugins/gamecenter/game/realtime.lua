-- A real-time match with the driver's player: data both ways, photos, a rematch, and the
-- other player leaving, which ends the match.
return function(h)
	local gamecenter, check = h.gamecenter, h.check
	local rt = gamecenter.realtime
	local events = {}
	rt.setListener(h.listener(events))
	rt.invite(2, 2, "race?", nil, "inviteOnly")
	check(h.waitFor(events).status == "didFindMatch", "a match found")
	local players = h.await(function(l) rt.matchPlayers(l) end)
	check(players.status == "players" and #players.players == 1 and players.players[1].displayName == "Ada", "Ada plays")
	local ada = players.players[1].playerID
	check(h.await(function(l) rt.remainingPlayer(l) end).players == 0, "nobody more expected")

	check(h.await(function(l) rt.sendMessageToAllPlayers({ hello = "world", n = 2 }, l) end).status == "dataSent", "sent to all")
	local echo = h.waitFor(events, "didReceiveData")
	check(echo.data.hello == "world" and echo.data.n == 2 and echo.dataSender.playerID == ada, "the echo")
	h.await(function(l) gamecenter.player.friends(l) end)
	check(h.await(function(l) rt.sendMessageToPlayers({ to = "ada" }, { ada }, l, false) end).status == "dataSent", "sent to Ada")
	check(h.waitFor(events, "didReceiveData").data.to == "ada", "Ada answers")
	check(h.await(function(l) rt.sendMessageToPlayers({ to = "nobody" }, { "G:nobody" }, l) end).status == "dataSent", "sent to nobody")

	h.ask("send to me")
	local mine = h.waitFor(events, "didReceiveDataForRecipient")
	check(mine.data.a == 1 and mine.dataRecipient.playerID == gamecenter.player.id() and mine.dataSender.playerID == ada, "data for me alone")
	local garbled = h.waitFor(events, "didReceiveData")
	check(garbled.data == nil and garbled.dataSender.playerID == ada, "bytes that are not JSON come without data")

	local photo = h.await(function(l) rt.getMatchPlayerPhotos(l) end)
	check(photo.status == "success" and photo.playerID == ada and photo.photoName == ada .. ".png", "Ada's photo")
	local file = io.open(photo.photoPath, "rb")
	check(file and file:read(4) == "\137PNG", "written as PNG")
	file:close()
	check(h.await(function(l) rt.rematch(l) end).status == "rematch", "a rematch")

	h.ask("leave")
	local left = h.waitFor(events, "didChangeConnectionStateForPlayer")
	check(left.playerState == "disconnected" and left.playerID == ada and left.displayName == "Ada", "Ada left")
	local after = {}
	rt.matchPlayers(h.listener(after))
	h.frames(5)
	check(h.pending(after) == 0, "the match ended with her")
end
