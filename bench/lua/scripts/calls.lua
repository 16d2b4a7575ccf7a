-- Closure- and call-heavy: recursion, closures made in loops, method calls
-- through metatables, varargs, protected calls and coroutine switches.
-- Prints a checksum.
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end

local function counter()
  local count = 0
  return function(step) count = count + step return count end
end

local Point = {}
Point.__index = Point
function Point.new(x, y) return setmetatable({x = x, y = y}, Point) end
function Point:add(other) return Point.new(self.x + other.x, self.y + other.y) end
function Point:length2() return self.x * self.x + self.y * self.y end

local function sum(...)
  local total = 0
  for i = 1, select("#", ...) do total = total + select(i, ...) end
  return total
end

local checksum = fib(29)
for round = 1, 40 do
  for i = 1, 5000 do
    local c = counter()
    c(i) c(round)
    checksum = (checksum + c(1)) % 1000000007
  end
  local p = Point.new(0, 0)
  local step = Point.new(1, 2)
  for _ = 1, 20000 do p = p:add(step) end
  checksum = (checksum + p:length2()) % 1000000007
  for i = 1, 10000 do checksum = (checksum + sum(i, 1, 2, 3)) % 1000000007 end
  for i = 1, 10000 do
    local ok, value = pcall(fib, 3)
    if ok then checksum = checksum + value end
  end
  local producer = coroutine.wrap(function()
    for i = 1, 10000 do coroutine.yield(i) end
  end)
  for _ = 1, 10000 do checksum = (checksum + producer()) % 1000000007 end
end
print(string.format("calls %d", checksum))
