-- What the scenes share: a text button, and the demo's patience before it plays alone.
local common = {}

common.demoDelay = 2500

function common.button(parent, label, x, y, onTap)
  local group = display.newGroup()
  parent:insert(group)
  group.x, group.y = x, y
  local back = display.newRoundedRect(group, 0, 0, 180, 44, 12)
  back:setFillColor(0.95, 0.75, 0.25)
  local text = display.newText({ parent = group, text = label, x = 0, y = 0, font = native.systemFontBold,
    fontSize = 20 })
  text:setFillColor(0.15, 0.1, 0.25)
  group:addEventListener("tap", function()
    onTap()
    return true
  end)
  return group
end

return common
