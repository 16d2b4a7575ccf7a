-- Sign-in as a player who is not signed in: the service's sign-in view comes up, the driver
-- signs in, and the events come in the order the player sees them; then the service's views.
return function(h)
	local gamecenter, check = h.gamecenter, h.check
	check(gamecenter.isAvailable() == false, "not available before sign-in")
	local login = {}
	gamecenter.init(h.listener(login))
	local order = {}
	repeat
		local event = h.waitFor(login)
		check(event.name == "gamecenter" and event.type == "login", "a login event")
		order[#order + 1] = event.status
	until event.status == "signed in" or #order == 3
	check(table.concat(order, ",") == "could not access gamecenter,showing login,signed in", "the order: " .. table.concat(order, ","))
	check(gamecenter.isAvailable() == true, "available once signed in")
	check(gamecenter.isOnline() == true, "online")
	local id, team = gamecenter.player.id()
	check(type(id) == "string" and type(team) == "string" and id ~= team, "two identifiers")
	check(gamecenter.player.name() == "Player", "the alias")

	-- The turn-based matchmaker and the dashboard tell the invitation listener.
	local invitation = {}
	gamecenter.multiplayer.invite(2, 2, "play?", false, h.listener(invitation), nil, "inviteOnly")
	local found = h.waitFor(invitation)
	check(found.status == "foundMatch" and type(found.matchID) == "string" and found.itIsMyTurn == true and type(found.creationDate) == "string", "the found match: " .. tostring(found.status))
	check(gamecenter.showDefault() == "showing", "showDefault")
	check(h.waitFor(invitation).status == "finish", "the dashboard closed")
	check(gamecenter.leaderboards.show() == "showing", "leaderboards.show")
	check(h.waitFor(invitation).status == "finish", "the leaderboards closed")
	check(gamecenter.achievements.show() == "showing" and gamecenter.challenges.show() == "showing", "the package's views")
	h.frames(5)
	check(h.pending(invitation) == 0, "the package closes its own views without a word")
end
