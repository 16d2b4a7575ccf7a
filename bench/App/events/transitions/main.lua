-- 10,000 transitions of plain tables running at once, each far longer than the run.
for i = 1, 10000 do
	local target = { x = 0, y = i, alpha = 1 }
	transition.to(target, { x = 1000, y = -i, alpha = 0, time = 1000000, transition = easing.inOutQuad })
end
