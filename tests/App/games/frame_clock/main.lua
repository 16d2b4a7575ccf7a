-- A counted headless run moves the clock by one frame interval per frame.
local last
local steps = 0
Runtime:addEventListener("enterFrame", function(event)
  if last then
    local step = event.time - last
    if math.abs(step - 1000 / 30) > 0.01 then
      error(string.format("frame step was %.3f ms", step))
    end
    steps = steps + 1
    if steps == 20 then
      print(string.format("frame clock steady over %d frames", steps))
    end
  end
  last = event.time
end)
