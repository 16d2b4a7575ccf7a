-- Meshes, containers and snapshots from scripts: the mesh reader's tables and buffers,
-- the mesh path's methods, and bad input. The run fails at the first failed check.
local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local function near(a, b)
	return type(a) == "number" and math.abs(a - b) < 1e-4
end

local function fails(pattern, f, ...)
	local ok, message = pcall(f, ...)
	check(not ok, "expected an error matching " .. pattern)
	check(string.find(tostring(message), pattern, 1, true), "error was: " .. tostring(message))
end

-- Little-endian bytes of 32-bit floats and 16-bit integers: strings are memory buffers.
local function float32(v)
	if v == 0 then
		return "\0\0\0\0"
	end
	local sign = v < 0 and 1 or 0
	v = math.abs(v)
	local m, e = math.frexp(v)
	local bits = sign * 2 ^ 31 + (e + 126) * 2 ^ 23 + math.floor((m * 2 - 1) * 2 ^ 23 + 0.5)
	local bytes = {}
	for i = 1, 4 do
		bytes[i] = string.char(bits % 256)
		bits = math.floor(bits / 256)
	end
	return table.concat(bytes)
end
local function floats(...)
	local parts = {}
	for i, v in ipairs({ ... }) do
		parts[i] = float32(v)
	end
	return table.concat(parts)
end
local function shorts(...)
	local parts = {}
	for i, v in ipairs({ ... }) do
		parts[i] = string.char(v % 256, math.floor(v / 256))
	end
	return table.concat(parts)
end

-- Tables: centring, index bias and narrowing.
do
	local m = display.newMesh({ vertices = { 0, 0, 10, 0, 0, 10 } })
	check(m.path.type == "mesh", "path type " .. tostring(m.path.type))
	local ox, oy = m.path:getVertexOffset()
	check(ox == 5 and oy == 5, "offset is the centre of the bounds")
	local x, y = m.path:getVertex(1)
	check(x == 0 and y == 0, "getVertex answers the given position")
	local u, v = m.path:getUV(2)
	check(u == 1 and v == 0, "default uvs map the bounds")
	check(m.path:getVertex(4) == nil, "getVertex beyond the count answers nothing")
	fails("index is out of bounds", m.path.setVertex, m.path, 4, 1, 1)
	fails("index is out of bounds", m.path.setUV, m.path, 0, 1, 1)
	m.path:setVertex(2, 20, 0)
	check(select(1, m.path:getVertex(2)) == 20, "setVertex moves a vertex")
	m.path:setUV(1, 0.5, 0.25)
	local u1, v1 = m.path:getUV(1)
	check(u1 == 0.5 and v1 == 0.25, "setUV")
	m:removeSelf()

	local indexed = display.newMesh({ mode = "indexed", vertices = { 0, 0, 1, 0, 1, 1, 0, 1 }, indices = { 1, 2, 3 } })
	check(indexed.path:getLowestIndex() == 0, "1-based indices become 0")
	local narrowed = display.newMesh({
		mode = "indexed",
		narrowIndexedRanges = true,
		indices = { 5, 6, 7 },
		vertices = { 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 10, 0, 0, 10, 9, 9 },
	})
	check(narrowed.path:getLowestIndex() == 4, "narrowing keeps the lowest index")
	local nx = narrowed.path:getVertex(1)
	check(nx == 0, "only vertices 5 to 7 were read: " .. tostring(nx))
	check(narrowed.path:getVertex(4) == nil, "three vertices read")
	local zero = display.newMesh({ mode = "indexed", zeroBasedIndices = true, indices = { 0, 1, 2 }, vertices = { 0, 0, 1, 0, 1, 1 } })
	check(zero.path:getLowestIndex() == 0, "zero-based")
	-- Indices beyond the vertices are not drawn nor hit-tested (warned about).
	local bad = display.newMesh({ mode = "indexed", indices = { 1, 2, 3, 1, 3, 900 }, vertices = { 0, 0, 10, 0, 10, 10 } })
	check(bad ~= nil, "a mesh with a bad index is still made")
	for _, o in ipairs({ indexed, narrowed, zero, bad }) do
		o:removeSelf()
	end

	local z = display.newMesh({ hasZ = true, vertices = { 0, 0, 1, 10, 0, 2, 0, 10, 3 } })
	local _, _, z3 = z.path:getVertex(3)
	check(z3 == 3, "z values kept")
	z.path:setVertex(3, 0, 10, 7)
	check(select(3, z.path:getVertex(3)) == 7, "setVertex with z")
	z:removeSelf()
end

-- The mesh needs three vertices; a non-table is refused.
do
	fails("at least 3 pairs of (x;y) coordinates", display.newMesh, { vertices = { 0, 0, 1, 1 } })
	fails("at least 3 pairs of (x;y) coordinates", display.newMesh, {})
	fails("at least 3 pairs of (x;y) coordinates", display.newMesh, { vertices = { "a", "b", 1, 2, 3, 4 } })
	check(display.newMesh(10, 10, "nothing") == nil, "a non-table gives nothing")
end

-- Memory buffers: plain strings and descriptor tables, with their checks.
do
	local m = display.newMesh({ vertices = floats(0, 0, 10, 0, 0, 10) })
	local x, y = m.path:getVertex(2)
	check(x == 10 and y == 0, "buffer vertices are taken as they are")
	m:removeSelf()
	local strided = display.newMesh({ vertices = { buffer = floats(0, 0, 10, 0, 0, 10), stride = 8 } })
	check(select(1, strided.path:getVertex(2)) == 10, "stride equal to the element size")
	strided:removeSelf()
	fails("at least 3", display.newMesh, { vertices = { buffer = floats(0, 0, 10, 0, 0, 10), stride = 1 } })
	fails("at least 3", display.newMesh, { vertices = { buffer = floats(0, 0, 10, 0, 0, 10), stride = 0 } })
	fails("at least 3", display.newMesh, { vertices = { buffer = floats(0, 0, 10, 0, 0, 10), count = 4 } })
	fails("at least 3", display.newMesh, { vertices = { buffer = floats(0, 0, 10, 0, 0, 10), offset = -8 } })
	fails("at least 3", display.newMesh, { vertices = { buffer = floats(0, 0, 10, 0, 0, 10), offset = 2 ^ 52 } })
	fails("at least 3", display.newMesh, { vertices = { buffer = floats(0, 0, 10, 0, 0, 10), offset = 40 } })
	local repeated = display.newMesh({ vertices = { buffer = floats(3, 4), stride = 0, count = 3 } })
	check(select(1, repeated.path:getVertex(3)) == 3, "a zero stride repeats one value")
	repeated:removeSelf()
	local indexed = display.newMesh({ mode = "indexed", indices = shorts(0, 1, 2), vertices = floats(0, 0, 10, 0, 0, 10) })
	check(indexed.path:getLowestIndex() == 0, "buffer indices are taken as they are")

	-- update: the counts must match; colour copies stop at the path's vertices.
	indexed.path:update({ vertices = { 0, 0, 20, 0, 0, 20 } })
	check(select(1, indexed.path:getVertex(2)) == 20, "update with a table")
	indexed.path:update({ vertices = { 0, 0, 20, 0 } })
	indexed.path:update({ indices = { 1, 2 } })
	indexed.path:update({ uvs = { 0, 0, 1, 0, 1, 1, 0, 1 } })
	indexed.path:update({ vertices = { buffer = floats(1, 1, 2, 2, 3, 3, 4, 4), count = 4 } })
	indexed.path:update({ fillVertexColors = string.rep("\255", 4 * 1000) })
	indexed.path:update({ fillVertexColors = { buffer = string.rep("\255", 16), offset = -4 } })
	indexed.path:update({ indices = shorts(0, 2, 1) })
	indexed:removeSelf()
end

-- Containers and snapshots answer their properties.
do
	local c = display.newContainer(30, 20)
	check(c.width == 30 and c.height == 20, "container size")
	check(c.numChildren == 0, "a container is a group")
	local raw = display._newContainer(10, 10)
	check(raw.numChildren == 0, "_newContainer")
	fails("bad argument", display.newContainer, "wide", 10)
	c:removeSelf()
	raw:removeSelf()

	local s = display.newSnapshot(20, 20)
	check(s.group.numChildren == 0 and s.canvas.numChildren == 0, "snapshot groups")
	check(s.canvasMode == "append", "default canvas mode")
	s.canvasMode = "discard"
	check(s.canvasMode == "discard", "discard")
	s.canvasMode = "discarded"
	check(s.canvasMode == "append", "any other string appends")
	s.group = 5
	check(s.group ~= 5, "group is read-only")
	s.textureFilter = "nearest"
	check(s.textureFilter == "nearest", "texture filter")
	s.textureWrapX = "repeat"
	check(s.textureWrapX == "repeat" and s.textureWrapY == "clampToEdge", "texture wraps")
	s.clearColor = { 1, 0, 0, 0.5 }
	local r, g, b, a = s.clearColor
	check(r == 1, "clear colour reads its first component")
	s.fill = { 0, 1, 0 }
	check(s.fill ~= nil, "the locked fill stays")
	check(s._type == "SnapshotObject", "type")
	s:invalidate("canvas")
	s:invalidate()
	fails("bad argument", display.newSnapshot, 10)
	s:removeSelf()
end

print("display mesh checks passed")
