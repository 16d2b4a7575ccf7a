-- A circle from the compiled "pulse" plug-in: it pulses as it is drawn, with a shadow its
-- effect draws, and a tap counts only inside the circle as it is drawn at that moment. Below
-- it, rings whose pixels the plug-in computes, shown by an image of its texture.
local pulse = require("pulse")

display.setDefault("background", 0.08, 0.1, 0.16)

local label = display.newText({ text = "Tap the circle", x = display.contentCenterX, y = 60, fontSize = 22 })

local circle = pulse.newCircle(display.contentCenterX, display.contentCenterY, 80)
circle:setFillColor(0.95, 0.45, 0.2)

local rings = pulse.newRings(64)
display.newImageRect(rings.filename, rings.baseDir, 96, 96):translate(display.contentCenterX, 410)
rings:releaseSelf()

local taps = 0
circle:addEventListener("tap", function()
	taps = taps + 1
	label.text = "Taps: " .. taps
	print("pulse circle tapped " .. taps .. " times")
	return true
end)

print("pulse circle ready")
