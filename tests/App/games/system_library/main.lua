-- The system and crypto libraries through the player on the Linux host; the run fails at
-- the first failed check.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function count(...)
	return select("#", ...)
end

-- File names and directories.
local documents = system.pathForFile(nil, system.DocumentsDirectory)
check(type(documents) == "string", "the documents folder has a path")
check(count(system.pathForFile(string.rep("n", 128), system.DocumentsDirectory)) == 0, "a 128-byte name answers nothing")
check(count(system.pathForFile(string.rep("n", 127), system.DocumentsDirectory)) == 1, "a 127-byte name answers")
check(system.pathForFile("missing.txt", system.DocumentsDirectory, true) == nil, "a missing file that must exist")
check(system.pathForFile("missing.txt", system.DocumentsDirectory) == documents .. "/missing.txt", "a missing file's path")
check(system.pathForFile("../escape.txt", system.DocumentsDirectory) == nil, "a name climbing out is refused")
check(system.pathForFile("a/../../escape.txt", system.TemporaryDirectory) == nil, "a nested climb is refused")
check(system.pathForFile("a/../b.txt", system.DocumentsDirectory) == documents .. "/b.txt", "a climb inside stays inside")
check(system.pathForFile("/etc/passwd", system.DocumentsDirectory) == documents .. "/etc/passwd", "an absolute name is inside")
check(system.pathForFile("a\0b", system.DocumentsDirectory) == nil, "a name holding NUL names no file")
check(system.pathForFile("bundled.txt", "not a constant"):match("bundled%.txt$"), "a bad base answers for the resources")

local bundled = io.open(system.pathForFile("bundled.txt", system.ResourceDirectory), "r")
check(bundled and bundled:read("*l") == "bundled text", "a bundled file is read")
bundled:close()
check(system.pathForTable({ filename = "bundled.txt", baseDir = system.ResourceDirectory }):match("bundled%.txt$"),
	"pathForTable resolves a file table")
check(count(system.pathForTable({ filename = "bundled.txt" })) == 0, "pathForTable needs a directory")

-- The device and the engine.
check(system.getInfo("model") == "Linux Phone", "the model comes from the phone profile")
check(system.getInfo("platform") == "linux" and system.getInfo("environment") == "device", "platform and environment")
check(system.getInfo("version") == "3.0.0" and system.getInfo("graphicsBackend") == "glBackend", "engine version")
local deviceID = system.getInfo("deviceID")
check(type(deviceID) == "string" and #deviceID == 32 and deviceID:match("^%x+$"), "the device id is 32 hex digits")
check(deviceID == system.getInfo("hardwareId"), "ids 0 and 1 are equal")
check(count(system.getInfo("no such key")) == 1 and system.getInfo("no such key") == nil, "an unknown key is nil")
check(system.getInfo("darkMode") == false and type(system.getInfo("appName")) == "string", "the host's information")
check(count(system.getInfo(42)) == 0, "a key that is no string answers nothing")
for _, key in ipairs({ "udid", "osId", "macId", "iosAdvertisingIdentifier", "iosIdentifierForVendor" }) do
	check(count(system.getInfo(key)) == 1 and system.getInfo(key) == nil, key .. " is one nil")
end

-- Errors of the start-up module's wrappers name the game's line.
local line
local function raises(f, ...)
	local arguments = { ... }
	local ok, message = pcall(function()
		line = debug.getinfo(1, "l").currentline; f(unpack(arguments))
	end)
	check(not ok, "an error is raised")
	return message
end
local message = raises(native.newTextBox, 0, 0, -1, 10)
check(message:find("main.lua:" .. line .. ": native.newTextBox() requires width", 1, true), message)
message = raises(native.newTextField, "x")
check(message:find("main.lua:" .. line .. ": bad argument #1 to 'newTextField'", 1, true), message)
check(system.orientation == "portrait", "the orientation property")

-- Preferences that cannot be written, and locale keys.
check(system.setPreferences("ui", { a = 1 }) == false, "the ui category is read-only")
check(system.setPreferences("app", {}) == false, "an empty table writes nothing")
check(system.getPreference("locale", "country", "number") == nil, "the country is no number")
check(system.getPreference("app", "never set") == nil, "a missing preference is nil")
check(system.setPreferences("app", { nul = "\0x\0" }), "a string with NUL bytes is written")
check(system.getPreference("app", "nul") == "\0x\0", "a string with NUL bytes reads back whole")
check(system.deletePreferences("app", { "nul" }), "and is deleted")

-- Sensor rates and event sources.
system.setAccelerometerInterval(5)
system.setGyroscopeInterval(500)
check(system.hasEventSource("no such source") == false, "an unknown source")

-- URLs: nothing opens a malformed one.
check(system.canOpenURL("not a url") == nil, "a malformed URL")
check(system.openURL("") == false, "an empty URL")

-- Digests and HMACs.
local crypto = require("crypto")
local digests = {
	{ crypto.md4, "abc", "a448017aaf21d8525fc10ae87aa6729d" },
	{ crypto.md5, "", "d41d8cd98f00b204e9800998ecf8427e" },
	{ crypto.md5, "abc", "900150983cd24fb0d6963f7d28e17f72" },
	{ crypto.sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
	{ crypto.sha224, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7" },
	{ crypto.sha256, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
	{ crypto.sha384, "abc", "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7" },
	{ crypto.sha512, "abc", "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f" },
	{ crypto.sha256, "a\0b", "59b271ae1bbcb1d31d41929817f4b16fb439eb4f31520b5ad1d5ce98920a7138" },
}
local function hex(bytes)
	return (bytes:gsub(".", function(c) return string.format("%02x", c:byte()) end))
end
for i, case in ipairs(digests) do
	check(crypto.digest(case[1], case[2]) == case[3], "digest " .. i)
	check(hex(crypto.digest(case[1], case[2], true)) == case[3], "raw digest " .. i)
end
local jefe = "what do ya want for nothing?"
local hmacs = {
	{ crypto.md5, jefe, "Jefe", "750c783e6ab0b503eaa86e310a5db738" },
	{ crypto.sha224, jefe, "Jefe", "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44" },
	{ crypto.sha256, jefe, "Jefe", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
	{ crypto.sha384, jefe, "Jefe", "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649" },
	{ crypto.sha512, jefe, "Jefe", "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737" },
	{ crypto.sha256, "Hi There", string.rep("\11", 20), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7" },
}
for i, case in ipairs(hmacs) do
	check(crypto.hmac(case[1], case[2], case[3]) == case[4], "hmac " .. i)
	check(hex(crypto.hmac(case[1], case[2], case[3], true)) == case[4], "raw hmac " .. i)
end
-- HMAC-MD4 as RFC 2104 builds it from the digest, with a short key and one longer than a block.
local function hmacByHand(digest, data, key)
	if #key > 64 then
		key = digest(key)
	end
	key = key .. string.rep("\0", 64 - #key)
	local function xor(pad)
		return (key:gsub(".", function(c)
			local a, b, r = c:byte(), pad, 0
			for bit = 0, 7 do
				if (math.floor(a / 2 ^ bit) + math.floor(b / 2 ^ bit)) % 2 == 1 then
					r = r + 2 ^ bit
				end
			end
			return string.char(r)
		end))
	end
	return digest(xor(0x5c) .. digest(xor(0x36) .. data))
end
local function md4(bytes)
	return crypto.digest(crypto.md4, bytes, true)
end
for _, key in ipairs({ "Jefe", string.rep("k", 100) }) do
	check(crypto.hmac(crypto.md4, jefe, key, true) == hmacByHand(md4, jefe, key), "raw hmac md4, key of " .. #key)
	check(crypto.hmac(crypto.md4, jefe, key) == hex(hmacByHand(md4, jefe, key)), "hmac md4, key of " .. #key)
end
check(count(crypto.digest("md5", "data")) == 0, "a name is no algorithm")
check(count(crypto.hmac("md5", "data", "key")) == 0, "a name is no HMAC algorithm")
check(not pcall(crypto.digest, crypto.md5, {}), "data must be a string")

-- The native modules the runtime preloads.
local lpeg = require("lpeg")
check(lpeg.match(lpeg.C(lpeg.R("09") ^ 1), "2026ad") == "2026", "lpeg matches")
check(package.preload.crypto ~= nil and require("crypto") == crypto, "crypto is one module")

print("system library checks passed")
