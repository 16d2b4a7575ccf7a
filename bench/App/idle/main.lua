-- An idle game: a frame listener that does nothing, at 60 frames per second.
Runtime:addEventListener("enterFrame", function() end)
