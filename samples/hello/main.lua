-- The hello sample: prints a line, catches an error with pcall and prints
-- it, and counts frames with an "enterFrame" listener.
print("Hello from Orvane")

local ok, message = pcall(function()
  error("this error is caught")
end)
print("pcall returned " .. tostring(ok) .. ": " .. message)

local frames = 0
local function onEnterFrame(event)
  frames = frames + 1
  if frames % 30 == 0 then
    print(string.format("%d frames, %.1f seconds", frames, event.time / 1000))
  end
end
Runtime:addEventListener("enterFrame", onEnterFrame)
