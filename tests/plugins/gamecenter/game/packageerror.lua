-- An error of the service reaches the sign-in listener in the table's words.
return function(h)
	local event = h.await(function(l) h.gamecenter.init(l) end)
	h.check(event.type == "error" and event.status == "other error" and event.error == "The moon is down.", "the error: " .. tostring(event.status))
end
