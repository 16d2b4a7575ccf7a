-- In the player, whose copier runs on a thread of its own: a copy of a pack far too large to
-- end soon (the test makes it) is paused at once and cancelled on a later frame. The copier
-- lets go of it, and only the global listener hears that it was cancelled; then the game ends.
local odr = require("plugin.onDemandResources")

local heard = 0
odr.setEventListener(function(event)
	heard = heard + 1
	print(string.format("odr cancel: global %s, isError %s, errorCode %s", event.type, tostring(event.isError), tostring(event.errorCode)))
	-- A frame later, so that a request's listener called after the global one would show.
	timer.performWithDelay(1, function()
		native.requestExit()
	end)
end)
odr.request("huge", function()
	print("odr cancel: the request's listener was called")
end)
odr.pause("huge")

local frames = 0
Runtime:addEventListener("enterFrame", function()
	frames = frames + 1
	if frames == 2 then
		local fraction = odr.progress("huge")
		print(string.format("odr cancel: running, %s done", fraction < 1 and "not all" or "all"))
		odr.cancel("huge")
	end
end)
