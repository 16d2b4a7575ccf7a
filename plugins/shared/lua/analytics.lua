-- The "analytics" library: analytics services as providers; the default provider only warns.
local Library = require("OrvaneLibrary")

local lib = Library:new({ name = "analytics", publisherId = "com.orvane", usesProviders = true })
local initialized = {}

function lib.init(...)
	local providerName, appId
	if select("#", ...) == 1 then
		providerName, appId = "flurry", ...
	else
		providerName, appId = ...
	end
	if initialized[providerName] ~= nil then
		print("WARNING: analytics.init() was already called for " .. tostring(providerName) .. ".")
		return false
	end
	if not lib:setCurrentProvider(providerName) then
		return false
	end
	local provider = lib:getProvider()
	if type(appId) ~= "string" then
		appId = provider.testAppId
		Library.showWarning(string.format(
			"No app id was supplied to analytics.init(). Using test app id (%s) instead for analytics provider '%s'",
			tostring(appId or ""), tostring(providerName)))
	end
	if appId == "" then
		print("WARNING: An invalid app ID was given to the analytics.init() function. This ID must be set to a non-empty string.")
		return false
	end
	local result = provider.init(providerName, appId, rawget(_G, "listener"))
	initialized[providerName] = result
	return result
end

return lib
