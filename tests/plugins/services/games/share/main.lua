-- The share popup on a phone. The test answers the sheets in turn: the first by opening its
-- link, the second by saving its image, the third by cancelling, the fourth by copying; each
-- answer comes as a "popup" event, and the next sheet is shown from the listener.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

check(native.canShowPopup("activity") == true, "the provider shows the sheet")
check(native.canShowPopup("activity", "UIActivityTypeMail") == true, "with an activity name")
check(native.canShowPopup("activity", 5) == true, "with anything")
local ok, message = pcall(native.showPopup, "activity")
check(not ok and string.find(message, "native.showPopup( activity, options ). The 2nd 'options' param is required", 1, true),
	"options are required: " .. tostring(message))

local collected = setmetatable({}, { __mode = "k" })
local events = {}
local step

local function record(event)
	events[#events + 1] = event
	timer.performWithDelay(1, step)
end
local firstListener = function(event) record(event) end
collected[firstListener] = true

local link = "https://example.com/a b?x=1;touch /tmp/shell-ran"
native.showPopup("activity", {
	items = {
		{ type = "string", value = "Hello" },
		{ type = "url", value = link },
		{ type = "bogus", value = "x" },
		42,
		{ value = "no type" },
		{ type = "image", value = { filename = "pixel.png", baseDir = system.ResourceDirectory } },
		{ type = "image", value = { filename = "missing.png", baseDir = system.ResourceDirectory } },
		{ type = "string", value = 7 },
	},
	excludedActivities = { "UIActivityTypeMail", true, "org.example.own" },
	listener = firstListener,
})
firstListener = nil

local second = { popup = function(self, event) record(event) end }
step = function()
	local n = #events
	local event = events[n]
	check(event.name == "popup" and event.type == "activity", "a popup event of the activity sheet")
	if n == 1 then
		-- Opening the link is this host's own activity: it has no name in the table.
		check(event.action == "sent" and event.activity == nil, "the link opened: " .. tostring(event.action))
		native.showPopup("activity", {
			items = { { type = "image", value = { filename = "pixel.png", baseDir = system.ResourceDirectory } } },
			listener = second,
		})
	elseif n == 2 then
		check(event.action == "sent" and event.activity == "UIActivityTypeSaveToCameraRoll", "the image saved")
		-- No listener: the last one given hears it.
		native.showPopup("activity", { items = { { type = "string", value = "Never sent" } } })
	elseif n == 3 then
		check(event.action == "cancelled" and event.activity == nil, "a cancelled sheet names no activity")
		native.showPopup("activity", { items = { { type = "string", value = "Copied text" } }, listener = "not a listener" })
	elseif n == 4 then
		check(event.action == "sent" and event.activity == "UIActivityTypeCopyToPasteboard", "the text copied")
		collectgarbage("collect")
		collectgarbage("collect")
		check(next(collected) == nil, "the listener replaced is released")
		print("share checks passed")
	end
end
