-- A text that changes every frame, and a text removed right after it was drawn: each
-- change lets go of a texture the renderer drew from in the frame before.
local label = display.newText("0", 40, 20, native.systemFont, 12)
local frame = 0
local passing
Runtime:addEventListener("enterFrame", function()
  frame = frame + 1
  label.text = "frame " .. frame
  if passing then
    display.remove(passing)
  end
  passing = display.newText("gone next frame " .. frame, 40, 40, native.systemFont, 10)
  if frame == 20 then
    print("text changes done")
  end
end)
