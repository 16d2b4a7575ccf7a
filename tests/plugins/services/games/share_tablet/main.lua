-- The share popup on a tablet: each sheet is a popover; the test cancels each and reads the
-- anchors and arrow directions it was shown with.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local directions = { "left", { "up", "down" }, { "bogus" }, {}, 6, true, "bogus" }
local shown = 0
local function show()
	shown = shown + 1
	local options = { items = { { type = "string", value = "Tablet " .. shown } }, listener = function(event)
		check(event.action == "cancelled", "each sheet is cancelled")
		if shown <= #directions then
			print(string.format("view %d %d", display.pixelWidth, display.pixelHeight))
show()
		else
			print("share checks passed")
		end
	end }
	if shown <= #directions then
		options.permittedArrowDirections = directions[shown]
	else
		-- The last: anchored at a rectangle of content units; one missing field anchors nothing.
		options.origin = { xMin = 10, yMin = 20, xMax = 110, yMax = 70 }
	end
	if shown == 1 then
		options.origin = { xMin = 10, yMin = 20, xMax = 110 }
	end
	native.showPopup("activity", options)
end
print(string.format("view %d %d", display.pixelWidth, display.pixelHeight))
show()
