-- A game's own key-value store: prints the "score" it finds (none on a game's first run, whatever
-- other games stored), then stores the one the host gives it.
local iCloud = require("plugin.iCloud")

local found = iCloud.get("score")
print("score found: " .. tostring(found))
local score = tonumber(os.getenv("VYR_TEST_SCORE"))
iCloud.set("score", score)
if iCloud.get("score") ~= score then
	error("check failed: the score reads back")
end
print("score checks passed")
