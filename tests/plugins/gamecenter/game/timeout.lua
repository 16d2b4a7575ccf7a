-- The matchmaker's time-out for accepted invitations, on the service's clock that the test
-- moves: it fires once at ten seconds, a match found before stops it, and so does a cancel.
return function(h)
	local gamecenter, check = h.gamecenter, h.check
	local rt = gamecenter.realtime
	local events = {}
	rt.setListener(h.listener(events))
	rt.setMatchmatcherTimeout(10)
	h.ask("invite: wait")
	check(h.waitFor(events).status == "timedOut", "timed out")
	h.ask("invite: match at 3")
	check(h.waitFor(events).status == "didFindMatch", "found")
	h.ask("invite: cancel")
	check(h.waitFor(events).status == "cancelled", "cancelled")
	h.ask("later")
	h.frames(10)
	check(h.pending(events) == 0, "no time-out after a found match or a cancel")
end
