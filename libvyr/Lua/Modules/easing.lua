-- easing: f(t, d, b, c) is the value at time t of a change from b by c over duration d.
-- Each family has in, out, inOut and outIn forms; outIn runs out for the first half.

local sin, cos, asin, sqrt, abs, pi = math.sin, math.cos, math.asin, math.sqrt, math.abs, math.pi

local easing = {}

function easing.linear(t, d, b, c)
	return c * t / d + b
end

function easing.continuousLoop(t, d, b, c)
	local r = t / d
	if r < 0.5 then
		return b + 2 * c * r
	end
	return b + 2 * c * (1 - r)
end

-- The in and out forms of a family; inOut and outIn are built from them unless given.
local function family(name, easeIn, easeOut, easeInOut)
	easing["in" .. name] = easeIn
	easing["out" .. name] = easeOut
	easing["inOut" .. name] = easeInOut or function(t, d, b, c, ...)
		if t < d / 2 then
			return easeIn(t * 2, d, b, c / 2, ...)
		end
		return easeOut(t * 2 - d, d, b + c / 2, c / 2, ...)
	end
	easing["outIn" .. name] = function(t, d, b, c, ...)
		if t < d / 2 then
			return easeOut(t * 2, d, b, c / 2, ...)
		end
		return easeIn(t * 2 - d, d, b + c / 2, c / 2, ...)
	end
end

local function power(n)
	local easeIn = function(t, d, b, c)
		return c * (t / d) ^ n + b
	end
	local easeOut = function(t, d, b, c)
		local u = t / d - 1
		if n % 2 == 0 then
			return -c * (u ^ n - 1) + b
		end
		return c * (u ^ n + 1) + b
	end
	return easeIn, easeOut
end

family("Quad", power(2))
family("Cubic", power(3))
family("Quart", power(4))
family("Quint", power(5))

family("Sine", function(t, d, b, c)
	return -c * cos(t / d * (pi / 2)) + c + b
end, function(t, d, b, c)
	return c * sin(t / d * (pi / 2)) + b
end, function(t, d, b, c)
	return -c / 2 * (cos(pi * t / d) - 1) + b
end)

family("Expo", function(t, d, b, c)
	if t == 0 then
		return b
	end
	return c * 2 ^ (10 * (t / d - 1)) + b - c * 0.001
end, function(t, d, b, c)
	if t == d then
		return b + c
	end
	return c * (1 - 2 ^ (-10 * t / d)) + b
end, function(t, d, b, c)
	if t == 0 then
		return b
	end
	if t == d then
		return b + c
	end
	local u = t / d * 2
	if u < 1 then
		return c / 2 * 2 ^ (10 * (u - 1)) + b - c * 0.0005
	end
	return c / 2 * 1.0005 * (2 - 2 ^ (-10 * (u - 1))) + b
end)

family("Circ", function(t, d, b, c)
	local u = t / d
	return -c * (sqrt(1 - u * u) - 1) + b
end, function(t, d, b, c)
	local u = t / d - 1
	return c * sqrt(1 - u * u) + b
end, function(t, d, b, c)
	local u = t / d * 2
	if u < 1 then
		return -c / 2 * (sqrt(1 - u * u) - 1) + b
	end
	u = u - 2
	return c / 2 * (sqrt(1 - u * u) + 1) + b
end)

-- Elastic: a is the amplitude (at least |c|), p the period.
local function elasticShape(c, p, a)
	if not a or a < abs(c) then
		return c, p / 4
	end
	return a, p / (2 * pi) * asin(c / a)
end

family("Elastic", function(t, d, b, c, a, p)
	if t == 0 then
		return b
	end
	local u = t / d
	if u == 1 then
		return b + c
	end
	p = p or d * 0.3
	local s
	a, s = elasticShape(c, p, a)
	u = u - 1
	return -(a * 2 ^ (10 * u) * sin((u * d - s) * (2 * pi) / p)) + b
end, function(t, d, b, c, a, p)
	if t == 0 then
		return b
	end
	local u = t / d
	if u == 1 then
		return b + c
	end
	p = p or d * 0.3
	local s
	a, s = elasticShape(c, p, a)
	return a * 2 ^ (-10 * u) * sin((u * d - s) * (2 * pi) / p) + c + b
end, function(t, d, b, c, a, p)
	if t == 0 then
		return b
	end
	local u = t / d * 2
	if u == 2 then
		return b + c
	end
	p = p or d * (0.3 * 1.5)
	local s
	a, s = elasticShape(c, p, a)
	u = u - 1
	if u < 0 then
		return -0.5 * (a * 2 ^ (10 * u) * sin((u * d - s) * (2 * pi) / p)) + b
	end
	return a * 2 ^ (-10 * u) * sin((u * d - s) * (2 * pi) / p) * 0.5 + c + b
end)

local overshoot = 1.70158

family("Back", function(t, d, b, c, s)
	s = s or overshoot
	local u = t / d
	return c * u * u * ((s + 1) * u - s) + b
end, function(t, d, b, c, s)
	s = s or overshoot
	local u = t / d - 1
	return c * (u * u * ((s + 1) * u + s) + 1) + b
end, function(t, d, b, c, s)
	s = (s or overshoot) * 1.525
	local u = t / d * 2
	if u < 1 then
		return c / 2 * (u * u * ((s + 1) * u - s)) + b
	end
	u = u - 2
	return c / 2 * (u * u * ((s + 1) * u + s) + 2) + b
end)

local function bounceOut(t, d, b, c)
	local u = t / d
	if u < 1 / 2.75 then
		return c * (7.5625 * u * u) + b
	elseif u < 2 / 2.75 then
		u = u - 1.5 / 2.75
		return c * (7.5625 * u * u + 0.75) + b
	elseif u < 2.5 / 2.75 then
		u = u - 2.25 / 2.75
		return c * (7.5625 * u * u + 0.9375) + b
	end
	u = u - 2.625 / 2.75
	return c * (7.5625 * u * u + 0.984375) + b
end

local function bounceIn(t, d, b, c)
	return c - bounceOut(d - t, d, 0, c) + b
end

family("Bounce", bounceIn, bounceOut, function(t, d, b, c)
	if t < d / 2 then
		return bounceIn(t * 2, d, 0, c) * 0.5 + b
	end
	return bounceOut(t * 2 - d, d, 0, c) * 0.5 + c * 0.5 + b
end)

return easing
