-- The default "ads" provider: this platform has no such service, so every call warns.
local Provider = require("OrvaneProvider")

local provider = Provider:new()
local warning = "WARNING: The 'ads' library is not available on this platform."

for _, name in ipairs({ "init", "show", "hide", "height", "load", "isLoaded" }) do
	provider[name] = function()
		print(warning)
	end
end
provider.isStub = true
provider.testAppId = "No_TestAppId_Exists"

return provider
