-- The "analytics" library: analytics services as providers; the default provider only warns.
local Library = require("OrvaneLibrary")
local newAppIdInit = require("OrvaneAppIdInit")

local lib = Library:new({ name = "analytics", publisherId = "com.orvane", usesProviders = true })
local init = newAppIdInit(lib, "analytics provider")

-- One argument is the app id of the default service; two are the provider name and the app id.
function lib.init(...)
	local providerName, appId
	if select("#", ...) == 1 then
		providerName, appId = "flurry", ...
	else
		providerName, appId = ...
	end
	return init(providerName, appId, rawget(_G, "listener"))
end

return lib
