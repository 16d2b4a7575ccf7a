-- The project's cloud server through the network library: a record fetched with a JSON
-- body, its asset downloaded into a file, an asset stored with the write token and read back.
local network = require("network")
local json = require("json")
local crypto = require("crypto")
local server = os.getenv("VYR_TEST_SERVER")
local token = os.getenv("VYR_TEST_TOKEN")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function readFile(path)
	local file = assert(io.open(path, "rb"))
	local data = file:read("*a")
	file:close()
	return data
end

local stored = "stored through the network library\0with a zero byte"
local storedHash = crypto.digest(crypto.sha256, stored)

local function readBack()
	network.request(server .. "/assets/" .. storedHash, "GET", function(event)
		check(event.status == 200 and event.responseType == "binary" and event.response == stored, "the stored asset reads back")
		print("network checks passed")
	end)
end

local function store()
	local params = { body = stored, bodyType = "binary" }
	network.request(server .. "/assets/" .. storedHash, "PUT", function(event)
		check(event.status == 403 and not event.isError, "a write without the token is refused, and is no transport error")
		params.headers = { Authorization = "Bearer " .. token }
		network.request(server .. "/assets/" .. storedHash, "PUT", function(event)
			check(event.status >= 200 and event.status < 300, "stored with the token: " .. event.status)
			readBack()
		end, params)
	end, params)
end

network.request(server .. "/fetch", "POST", function(event)
	check(event.status == 200, "fetch answered: " .. event.status .. " " .. tostring(event.response))
	local hash, size = event.response:match('"hash":"(%x+)","size":(%d+)')
	check(hash ~= nil, "the record names its asset: " .. event.response)
	network.download(server .. "/assets/" .. hash, "GET", function(event)
		check(event.status == 200 and event.response.filename == "banner.png", "downloaded")
		local data = readFile(event.response.fullPath)
		check(#data == tonumber(size) and data:sub(1, 4) == "\137PNG", "the asset's bytes")
		store()
	end, "banner.png")
end, { headers = { ["Content-Type"] = "application/json" }, body = json.encode({ recordNames = { "Menu/banner.png" } }) })
