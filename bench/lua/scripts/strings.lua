-- String-heavy: concatenation, formatting, pattern matching and replacement,
-- buffers through table.concat, bytes and characters. Prints a checksum.
local rounds = 40
local checksum = 0
local words = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"}
for round = 1, rounds do
  local parts = {}
  for i = 1, 4000 do
    parts[#parts + 1] = string.format("%s-%04d:%.2f", words[i % #words + 1], i, i / 7)
  end
  local text = table.concat(parts, " ")
  local count = 0
  for word, number in text:gmatch("(%a+)%-(%d+)") do
    count = count + #word + tonumber(number) % 13
  end
  local replaced = text:gsub("%d", function(d) return string.char(97 + tonumber(d)) end)
  local upper = replaced:upper():sub(1, 5000)
  local s = ""
  for i = 1, 300 do s = s .. words[i % #words + 1]:rep(2) end
  local found = 0
  local position = 1
  while true do
    local first, last = s:find("eta", position, true)
    if not first then break end
    found = found + 1
    position = last + 1
  end
  for i = 1, #upper, 7 do count = count + upper:byte(i) end
  checksum = (checksum + count + found + #replaced + #s) % 1000000007
end
print(string.format("strings %d", checksum))
