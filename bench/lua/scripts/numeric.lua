-- Numeric: a Mandelbrot set, a spectral-norm step and math library calls in
-- tight loops. Prints a checksum.
local function mandelbrot(size)
  local inside = 0
  for y = 0, size - 1 do
    local ci = 2 * y / size - 1
    for x = 0, size - 1 do
      local cr = 2.5 * x / size - 2
      local zr, zi = 0, 0
      local escaped = false
      for _ = 1, 50 do
        local zr2, zi2 = zr * zr, zi * zi
        if zr2 + zi2 > 4 then escaped = true break end
        zi = 2 * zr * zi + ci
        zr = zr2 - zi2 + cr
      end
      if not escaped then inside = inside + 1 end
    end
  end
  return inside
end

local function a(i, j)
  local ij = i + j - 1
  return 1 / (ij * (ij - 1) * 0.5 + i)
end

local function spectral(n)
  local u, v = {}, {}
  for i = 1, n do u[i] = 1 end
  for _ = 1, 4 do
    for i = 1, n do
      local s = 0
      for j = 1, n do s = s + a(i, j) * u[j] end
      v[i] = s
    end
    for i = 1, n do u[i] = v[i] end
  end
  local total = 0
  for i = 1, n do total = total + u[i] * v[i] end
  return total
end

local trig = 0
for i = 1, 1000000 do
  trig = trig + math.sin(i * 0.001) * math.cos(i * 0.002) + math.sqrt(i) % 3 + math.floor(i / 7)
end

print(string.format("numeric %d %.6f %.3f", mandelbrot(700), spectral(450), trig))
