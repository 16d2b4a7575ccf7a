-- The network library's arguments: the Lua half's checks and shifting, the parameters the
-- native half reads and logs (the test reads the log lines), cancel and the status listener.
local network = require("network")
local server = os.getenv("VYR_TEST_SERVER")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function raises(expected, f, ...)
	local arguments = { n = select("#", ...), ... }
	local ok, message = pcall(function()
		f(unpack(arguments, 1, arguments.n))
	end)
	check(not ok, "raises " .. expected)
	check(message:find(expected, 1, true) ~= nil, "message '" .. tostring(message) .. "' holds '" .. expected .. "'")
	-- The error names the script's call site.
	check(message:find("main.lua:%d+: network%.") ~= nil, "the error points at the caller: " .. message)
end

check(network.canDetectNetworkStatusChanges == true, "canDetectNetworkStatusChanges")
check(network.noSuchKey == nil, "other keys read as nil")
check(network.name == "network", "library name")
check(type(_network_pathForFile) == "function", "_network_pathForFile")
local path, isResource = _network_pathForFile("main.lua")
check(isResource == true and path:find("main.lua", 1, true), "a resource path")
path, isResource = _network_pathForFile("a.txt", system.DocumentsDirectory)
check(isResource == false and path:find("a.txt", 1, true), "a documents path")

-- The validator, in its order, with the caller's name and the type name.
local validators = {
	{ "network.download: 'url' parameter must be a string (got number)", network.download, 5, "GET", print, "f.txt" },
	{ "network.request: 'url' parameter must be a string (got nil)", network.request },
	{ "network.request: 'method' parameter must be a string (got number)", network.request, "http://x/", 3 },
	{ "network.request: 'listener' parameter must be a function (got number)", network.request, "http://x/", "GET", 4 },
	{ "network.request: 'params' parameter must be a table (got number)", network.request, "http://x/", "GET", print, 5 },
	{ "network.download: 'params' parameter must be a table (got number)", network.download, "http://x/", "GET", print, 5, "f.txt" },
	{ "network.upload: 'params' parameter must be a table (got boolean)", network.upload, "http://x/", "POST", print, true, "f.txt" },
	{ "network.download: 'filename' parameter must be a string (got number)", network.download, "http://x/", "GET", print, {}, 7 },
	{ "network.upload: 'baseDirectory' parameter must be a system directory constant (got table)", network.upload, "http://x/", "POST", print, {}, "f.txt", {} },
	{ "network.upload: 'contentType' parameter must be a string (got number)", network.upload, "http://x/", "POST", print, {}, "f.txt", system.DocumentsDirectory, 9 },
}
for _, case in ipairs(validators) do
	raises(unpack(case))
end

-- Methods: standard ones in any case without a warning, a nonstandard one warned about once.
check(network.request(server .. "/respond", "get") ~= nil, "lower-case get")
check(network.request(server .. "/respond", "PURGE") ~= nil, "PURGE")
check(network.request(server .. "/respond", "purge") ~= nil, "purge")
check(network.request(server .. "/respond") ~= nil, "a URL alone gives a request handle")

-- The native reader: each line is checked by the test.
check(network.request_native(42) == nil, "message 1")
check(network.request_native("http://bad host/%s%d") == nil, "message 2, the URL logged as text")
check(network.request_native(server, "GET", print, "x") == nil, "message 3")
-- A nil listener is not skipped: the params table in the fourth position is never read.
check(network.request(server .. "/respond", "GET", nil, { timeout = "x" }) ~= nil, "nil listener keeps the position")
-- A table without networkRequest is the params table.
check(network.request(server .. "/respond", "GET", { headers = 5 }) == nil, "message 4 from a table in the listener's place")
check(network.request(server, "POST", print, { bodyType = "json" }) == nil, "message 6")
check(network.request(server, "POST", print, { bodyType = true }) == nil, "message 7")
check(network.request(server, "POST", print, { body = { filename = 3 }, headers = { ["Content-Type"] = "a/b" } }) == nil, "message 8")
check(network.request(server, "POST", print, { body = 12 }) == nil, "message 9")
check(network.request(server, "POST", print, { body = { filename = "main.lua" } }) == nil, "message 10")
check(network.request(server, "GET", print, { progress = "both" }) == nil, "message 11")
check(network.request(server, "GET", print, { progress = 1 }) == nil, "message 12")
check(network.request(server, "GET", print, { response = {} }) == nil, "message 13")
check(network.request(server, "GET", print, { response = "f" }) == nil, "message 14")
check(network.request(server, "GET", print, { timeout = "5" }) == nil, "message 15")
check(network.request(server, "GET", print, { handleRedirects = "no" }) == nil, "message 16")
check(network.request(server, "GET", print, { headers = { ["Content-Type"] = "text/plain; charset=no-such-charset" } }) == nil, "message 5")
check(network.request(server, "GET", print, { headers = { ["X-Split"] = "a\r\nInjected: yes" } }) == nil, "a header with a line break")
-- A method is an HTTP token: nothing else reaches the request line.
check(network.request(server .. "/respond", "GET /other HTTP/1.1\r\nX-Injected: yes\r\nX-Rest:") == nil, "a method with line breaks")
check(network.request(server .. "/respond", "GET X") == nil, "a method with a space")
check(network.request(server .. "/respond", "") == nil, "an empty method")
check(network.request(server .. "/respond", "GET\0") == nil, "a method with a zero byte")
check(network.request(server .. "/respond", "M-SEARCH") ~= nil, "a token with punctuation")
-- Paths: an empty name or one that climbs out is refused at the call, naming the caller's line.
check(network.download(server .. "/respond", "GET", print, "") == nil, "a download to an empty name")
check(network.download(server .. "/respond", "GET", print, "../../outside.txt") == nil, "a download out of Documents")
-- Accepted quietly.
check(network.request(server .. "/respond", "GET", print, { progress = "NONE", debug = "yes", timeout = 0.5 }) ~= nil, "NONE, debug yes, timeout 0.5")
check(network.request(server .. "/respond", "GET", print, { timeout = 0 / 0, headers = { A = 1e300, B = -1e300, C = 0 / 0 } }) ~= nil, "out-of-range numbers are clamped")
-- Several failures in one table, each logged.
check(network.request(server, "GET", print, { headers = 1, bodyType = "json", progress = "both", timeout = "x", handleRedirects = 1 }) == nil, "several failures")

-- Downloads with progress into the resource directory go to the documents directory.
check(network.download(server .. "/respond", "GET", print, { progress = true }, "r.txt", system.ResourceDirectory) ~= nil, "download warns and goes on")

-- cancel and setStatusListener with wrong arguments.
check(network.cancel(nil) == nil, "cancel(nil)")
check(network.cancel({}) == nil, "cancel({})")
network.setStatusListener(5, print)
network.setStatusListener("localhost", 5)
network.setStatusListener("localhost", { })
network.setStatusListener("never-watched", nil)

local status = network.getConnectionStatus()
check(type(status.isConnected) == "boolean" and type(status.isMobile) == "boolean", "getConnectionStatus")

print("network checks passed")
