-- The player opens the gamecenter plug-in linked into it: a sign-in, a score, the leaderboards
-- view, then a turn-based game with a friend to its end. Run with the game service's driver
-- on autoplay, the driver signs in, closes the view and plays the friend.
local gamecenter = require("plugin.gamecenter")

local label = display.newText("Game service", display.contentCenterX, display.contentCenterY, native.systemFont, 20)
local function say(text)
	label.text = text
	print("gamecenter player game: " .. text)
end

local function play(friend)
	local turns = 0
	gamecenter.turnbased.setListener(function(event)
		if event.status ~= "receivedTurnEventForMatch" then
			return
		end
		turns = turns + 1
		say("turn " .. turns .. ", count " .. tostring(event.matchData and event.matchData.count))
		if turns == 3 then
			gamecenter.turnbased.setMatchOutcome("won", gamecenter.player.id(), function() end)
			gamecenter.turnbased.endMatch({ count = turns }, function(e)
				say("match " .. e.status)
				say("done")
			end)
		else
			gamecenter.turnbased.endTurn({ count = turns }, 60, function() end)
		end
	end)
	gamecenter.turnbased.newMatch(2, 2, "A game?", { friend }, function(event)
		say("match with a friend: " .. event.status)
		gamecenter.turnbased.endTurn({ count = 0 }, 60, function() end)
	end)
end

gamecenter.init(function(event)
	say(event.status)
	if event.status ~= "signed in" then
		return
	end
	gamecenter.leaderboards.submit("laps", 42, function(e)
		say(e.status)
		gamecenter.leaderboards.loadScores("laps", function(scores)
			say("best lap " .. scores.scores[1].formattedValue)
			gamecenter.multiplayer.invite(2, 2, nil, nil, function(view)
				if view.status == "finish" then
					gamecenter.player.friends(function(friends)
						play(friends.friends[1].playerID)
					end)
				end
			end)
			gamecenter.leaderboards.show()
		end)
	end)
end)
