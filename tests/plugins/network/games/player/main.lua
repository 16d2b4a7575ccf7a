-- The player opens the network plug-in linked into it: a request to a closed port of the
-- loopback ends in one error event, delivered by the player's frames.
local network = require("network")
assert(network == _G.network, "the engine opened the same library")
assert(network.canDetectNetworkStatusChanges == true, "the native half is there")
local id
id = network.request("http://127.0.0.1:1/", "GET", function(event)
	print(string.format("network game: refused, isError %s, status %d, same id %s", tostring(event.isError), event.status, tostring(event.requestId == id)))
end)
