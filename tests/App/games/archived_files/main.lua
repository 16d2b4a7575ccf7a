-- A packed game reads its modules from the archive and its other files beside it, sub-folders
-- included; its build.settings beside the archive still sets its orientation.
local json = require("json")
print(require("scenes.start").title)
local path = system.pathForFile("data/levels/first.json", system.ResourceDirectory)
local file = path and io.open(path, "r")
if not file then
	error("data/levels/first.json is not beside the archive")
end
local level = json.decode(file:read("*a"))
file:close()
print(("level file: %s, %d rows"):format(level.name, level.rows))
print(("screen: %dx%d"):format(display.contentWidth, display.contentHeight))
