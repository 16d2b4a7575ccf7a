-- The "ads" library: ad networks as providers; the default provider only warns.
local Library = require("OrvaneLibrary")

local lib = Library:new({ name = "ads", publisherId = "com.orvane", usesProviders = true })
local initialized = {}

function lib.init(providerName, appId, listener)
	if initialized[providerName] ~= nil then
		print("WARNING: ads.init() was already called for " .. tostring(providerName) .. ".")
		return false
	end
	if not lib:setCurrentProvider(providerName) then
		return false
	end
	local provider = lib:getProvider()
	if type(appId) ~= "string" then
		appId = provider.testAppId
		Library.showWarning(string.format(
			"No app id was supplied to ads.init(). Using test app id (%s) instead for ad network '%s'",
			tostring(appId or ""), tostring(providerName)))
	end
	if appId == "" then
		print("WARNING: An invalid app ID was given to the ads.init() function. This ID must be set to a non-empty string.")
		return false
	end
	local result = provider.init(providerName, appId, listener)
	initialized[providerName] = result
	return result
end

return lib
