-- The peer's empty game: quits once its first frame has been drawn and shown.
local drawn = false
function love.draw()
	if drawn then
		love.event.quit()
	end
	drawn = true
end
