-- The init of the provider libraries whose providers take an app id ("ads", "analytics"):
-- once per provider name, the provider's test app id when none is given, and the answer of
-- the provider's own init remembered for its name. providerKind names the provider in the
-- test-id warning ("ad network", "analytics provider").
return function(lib, providerKind)
	local name = lib.name
	local Library = require("OrvaneLibrary")
	local initialized = {}

	return function(providerName, appId, listener)
		if initialized[providerName] ~= nil then
			print("WARNING: " .. name .. ".init() was already called for " .. tostring(providerName) .. ".")
			return false
		end
		if not lib:setCurrentProvider(providerName) then
			return false
		end
		local provider = lib:getProvider()
		if type(appId) ~= "string" then
			appId = provider.testAppId
			Library.showWarning(string.format(
				"No app id was supplied to %s.init(). Using test app id (%s) instead for %s '%s'",
				name, tostring(appId or ""), providerKind, tostring(providerName)))
		end
		if appId == "" then
			print("WARNING: An invalid app ID was given to the " .. name
				.. ".init() function. This ID must be set to a non-empty string.")
			return false
		end
		local result = provider.init(providerName, appId, listener)
		initialized[providerName] = result
		return result
	end
end
