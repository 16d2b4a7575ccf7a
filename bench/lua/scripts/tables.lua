-- Table-heavy: array and hash construction, insertion and removal, sorting,
-- iteration with pairs and ipairs. Prints a checksum.
local rounds = 28
local checksum = 0
for round = 1, rounds do
  local array = {}
  for i = 1, 20000 do
    array[i] = (i * 7919 + round) % 10007
  end
  table.sort(array)
  for i = 1, #array, 97 do checksum = (checksum + array[i]) % 1000000007 end

  local hash = {}
  for i = 1, 20000 do
    hash["k" .. (i % 5000)] = (hash["k" .. (i % 5000)] or 0) + i
  end
  for _, v in pairs(hash) do checksum = (checksum + v) % 1000000007 end

  local queue = {}
  for i = 1, 2000 do table.insert(queue, i) end
  while #queue > 1000 do checksum = checksum + table.remove(queue) end

  local records = {}
  for i = 1, 5000 do records[i] = {id = i, x = i * 0.5, y = -i, tag = round} end
  local sum = 0
  for _, r in ipairs(records) do sum = sum + r.x + r.y + r.id end
  checksum = (checksum + sum) % 1000000007
end
print(string.format("tables %d", checksum))
