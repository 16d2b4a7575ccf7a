-- The default "analytics" provider: this platform has no such service, so every call warns.
local Provider = require("OrvaneProvider")

local provider = Provider:new()
local warning = "WARNING: The 'analytics' library is not available on this platform."

for _, name in ipairs({ "init", "logEvent" }) do
	provider[name] = function()
		print(warning)
	end
end
provider.isStub = true

return provider
