-- The default "gameNetwork" provider: this platform has no such service, so every call warns.
local Provider = require("OrvaneProvider")

local provider = Provider:new()
local warning = "WARNING: The 'gameNetwork' library is not available on this platform."

for _, name in ipairs({ "init", "request", "show" }) do
	provider[name] = function()
		print(warning)
	end
end

return provider
