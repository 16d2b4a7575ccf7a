-- The "ads" library: ad networks as providers; the default provider only warns.
local Library = require("OrvaneLibrary")
local newAppIdInit = require("OrvaneAppIdInit")

local lib = Library:new({ name = "ads", publisherId = "com.orvane", usesProviders = true })
local init = newAppIdInit(lib, "ad network")

function lib.init(providerName, appId, listener)
	return init(providerName, appId, listener)
end

return lib
