-- Watched hosts: one "networkStatus" event five seconds after watching begins (no change of
-- the network comes in a test), none for a host no longer watched or an empty address.
local network = require("network")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local started = system.getTimer()
local events = { ["127.0.0.1"] = {}, localhost = {}, ["::1"] = {}, [""] = {}, dropped = {}, replaced = {} }
local function recorder(key)
	return function(event)
		events[key][#events[key] + 1] = { event = event, at = system.getTimer() - started }
	end
end

network.setStatusListener("127.0.0.1", recorder("127.0.0.1"))
network.setStatusListener("::1", { networkStatus = function(self, event) recorder("::1")(event) end })
network.setStatusListener("", recorder(""))
network.setStatusListener("localhost", recorder("replaced"))
network.setStatusListener("localhost", recorder("localhost"))
network.setStatusListener("example.invalid", recorder("dropped"))
network.setStatusListener("example.invalid", nil)

timer.performWithDelay(6500, function()
	for _, key in ipairs({ "127.0.0.1", "localhost", "::1" }) do
		check(#events[key] == 1, key .. " had one event, not " .. #events[key])
		local record = events[key][1]
		check(record.at >= 4900, key .. "'s event came after five seconds, not " .. record.at .. " ms")
		check(record.event.name == "networkStatus" and record.event.address == key, key .. "'s event")
		for _, field in ipairs({ "isReachable", "isConnectionRequired", "isConnectionOnDemand", "isInteractionRequired", "isReachableViaCellular", "isReachableViaWiFi" }) do
			check(type(record.event[field]) == "boolean", key .. "." .. field)
		end
	end
	local loopback = events["127.0.0.1"][1].event
	check(loopback.isReachable and loopback.isReachableViaWiFi and not loopback.isReachableViaCellular, "the loopback is reachable directly")
	check(#events[""] == 0, "an empty address never reports")
	check(#events.dropped == 0, "a host set to nil never reports")
	check(#events.replaced == 0, "a replaced listener is not called")
	for key in pairs(events) do
		network.setStatusListener(key, nil)
	end
	print("network checks passed")
end)
