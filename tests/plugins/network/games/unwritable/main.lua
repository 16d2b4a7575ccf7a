-- The data root is a file (the test put it there): no response file can be written, in
-- Documents or in the temporary folder. Each transfer ends with an error event; none ends the game.
local network = require("network")
local server = os.getenv("VYR_TEST_SERVER")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local calls = {
	function(listener)
		network.download(server .. "/respond?body=lost", "GET", listener, "saved.txt")
	end,
	function(listener)
		network.download(server .. "/respond?body=lost", "GET", listener, { progress = true }, "progress.txt", system.TemporaryDirectory)
	end,
	function(listener)
		network.request(server .. "/respond?body=lost", "GET", listener, { response = { filename = "request.txt" } })
	end,
}

local left = #calls
for index, call in ipairs(calls) do
	call(function(event)
		if event.phase ~= "ended" then
			return
		end
		check(event.isError == true, "transfer " .. index .. " answers an error")
		print("unwritable: transfer " .. index .. ": " .. tostring(event.response))
		left = left - 1
		if left == 0 then
			-- What needs no file still works.
			network.request(server .. "/respond?body=kept", "GET", function(kept)
				check(not kept.isError and kept.response == "kept", "a request without a file")
				print("network checks passed")
			end)
		end
	end)
end
