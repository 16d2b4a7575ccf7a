-- The review prompt: init keeps its first listener, which nothing calls; show asks the store.
local review = require("plugin.reviewPopUp")

local function check(condition, what)
	if not condition then
		error("check failed: " .. what, 2)
	end
end

local kept = setmetatable({}, { __mode = "k" })
local first = function() check(false, "the review listener is never called") end
local second = function() check(false, "the review listener is never called") end
kept[second] = true
review.init(first)
review.init(second)
review.init("not a listener")
check(select("#", review.show()) == 0, "show returns nothing")
second = nil
collectgarbage("collect")
check(next(kept) == nil, "a later init keeps no reference to its listener")
timer.performWithDelay(1, function() print("review checks passed") end)
