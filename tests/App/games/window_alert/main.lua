-- A red game that shows an alert from its main chunk and counts its frames: they go on
-- while the alert is up, and its answer reaches the listener once the button is pressed.
display.newRect(160, 240, 320, 480):setFillColor(1, 0, 0)

local answered = false
native.showAlert("Hello", "The game goes on under this alert.", { "OK" }, function(event)
	answered = true
	print("input: answered " .. event.index .. " " .. event.action)
end)
print("input: showAlert returned")

local frame = 0
Runtime:addEventListener("enterFrame", function()
	frame = frame + 1
	if frame == 2 then
		print("input: ready")
	elseif frame == 30 and not answered then
		print("input: frames go on under the alert")
	end
end)
Runtime:addEventListener("system", function(event)
	print("input: system " .. event.type)
end)
