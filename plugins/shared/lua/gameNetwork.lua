-- The "gameNetwork" library: game services as providers; the default provider only warns.
local Library = require("OrvaneLibrary")

local lib = Library:new({ name = "gameNetwork", publisherId = "com.orvane", usesProviders = true })
local initialized = {}

function lib.init(...)
	local providerName = (...) or "orvane"
	if type(providerName) ~= "string" or initialized[providerName] ~= nil then
		print("WARNING: gameNetwork.init() was already called for " .. tostring(providerName) .. ".")
		return false
	end
	if not lib:setCurrentProvider(providerName) then
		return false
	end
	local result = lib:getProvider().init(...)
	initialized[providerName] = result
	return result
end

return lib
