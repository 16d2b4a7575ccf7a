-- widget_momentumScrolling: the touch and frame handling that scroll views, table views and
-- picker wheels share. Each takes the scrolled view: the content group, whose y (or x) is the
-- scroll offset, 0 when the content's top (or left) edge meets the widget's. A drag moves the
-- view along the axis it first travels 12 points on, at half pace past a limit; on release the
-- view keeps the velocity it was last moving at, slowed by friction each frame, and settles
-- back onto a limit it passed with a 400 ms tween.
--
-- Fields of the view read here: _widget (the widget it scrolls in), _width, _height,
-- _scrollWidth, _scrollHeight, _top/_bottom/_left/_rightPadding, _friction, _maxVelocity,
-- _isBounceEnabled, _isVerticalScrollingDisabled, _isHorizontalScrollingDisabled, _isPicker,
-- _listener, _scrollStopThreshold, _timeHeld, _scrollBar, _autoHideScrollBar.

local Prototype = require("OrvanePrototype")
local transition = require("transition")
local easing = require("easing")

local M = Prototype:newClass("widget_momentumScrolling")

M.scrollStopThreshold = 250
M._direction = nil
M._isLegacy = display.getDefault("graphicsCompatibility") == 1

local settleTime = 400
local directionThreshold = 12

function M:_computeLimits(view)
	local legacyY = self._isLegacy and view._height * 0.5 or 0
	local legacyX = self._isLegacy and view._width * 0.5 or 0
	view._bottomLimit = view._topPadding - legacyY
	if view._scrollHeight then
		view._upperLimit = -view._scrollHeight + view._height - view._bottomPadding - legacyY
	end
	view._rightLimit = view._leftPadding - legacyX
	if view._scrollWidth then
		view._leftLimit = -view._scrollWidth + view._width - view._rightPadding - legacyX
	end
end

local function sendStopped(view)
	if view._listener then
		view._listener({ name = "scrollEvent", phase = "stopped", target = view })
	end
end

-- Tweens (or, without bounce, moves) the view onto a limit along one key.
local function settle(view, key, value)
	if view._tween then
		transition.cancel(view._tween)
		view._tween = nil
	end
	local function done()
		view._tween = nil
		if not view._isFocus then
			sendStopped(view)
		end
	end
	if view._isBounceEnabled == false then
		view[key] = value
		done()
		return
	end
	local params = { time = settleTime, transition = easing.outQuad, onComplete = done }
	params[key] = value
	view._tween = transition.to(view, params)
end

function M:_checkVerticalLimits(view, shouldSettle)
	self:_computeLimits(view)
	local limit = "none"
	if view.y > view._bottomLimit or (not view._isPicker and view._scrollHeight and view._scrollHeight < view._height) then
		limit = "bottom"
	elseif view._upperLimit and view.y < view._upperLimit then
		limit = "top"
	end
	if shouldSettle and limit ~= "none" then
		if view._scrollBar then
			view._scrollBar:setPosition(limit == "bottom" and "top" or "bottom")
		end
		settle(view, "y", limit == "bottom" and view._bottomLimit or view._upperLimit)
	end
	return limit
end

function M:_checkHorizontalLimits(view, shouldSettle)
	self:_computeLimits(view)
	local limit = "none"
	if view._leftLimit and view.x < view._leftLimit then
		limit = "left"
	elseif view.x > view._rightLimit then
		limit = "right"
	end
	if shouldSettle and limit ~= "none" then
		settle(view, "x", limit == "left" and view._leftLimit or view._rightLimit)
	end
	return limit
end

local function settleAxis(self, view, direction)
	if direction == "horizontal" then
		self:_checkHorizontalLimits(view, true)
	else
		self:_checkVerticalLimits(view, true)
	end
end

local function contentTaller(view)
	return view._scrollHeight ~= nil and view._scrollHeight > view._height
end

local function clampVelocity(view, velocity)
	local limit = view._maxVelocity
	return math.max(-limit, math.min(limit, velocity))
end

-- The touch listener's work; returns true when the touch is taken.
function M:_touch(view, event)
	local phase = event.phase
	local stage = display.getCurrentStage()
	if phase == "began" then
		if not view._isPicker and view._widget and not self:_isInside(view._widget, event) then
			stage:setFocus(nil, event.id)
			settleAxis(self, view, view._moveDirection)
			return true
		end
		view._xStart, view._yStart = event.x, event.y
		view._prevXPosition, view._prevYPosition = event.x, event.y
		view._prevX, view._prevY = 0, 0
		view._delta, view._velocity, view._prevTime = 0, 0, 0
		view._moveDirection = nil
		view._trackVelocity, view._updateRuntime = true, false
		self:_computeLimits(view)
		if view._tween then
			transition.cancel(view._tween)
			view._tween = nil
		end
		view._isFocus = true
		stage:setFocus(event.target, event.id)
	elseif phase == "moved" and view._isFocus then
		if view._moveDirection == nil then
			local dx, dy = math.abs(event.x - view._xStart), math.abs(event.y - view._yStart)
			if dx > directionThreshold or dy > directionThreshold then
				if view._scrollBar and contentTaller(view) then
					view._scrollBar:show()
				end
				-- A stroke mostly along an axis that does not scroll chooses no direction (yet),
				-- so a table's rows can tell a sideways swipe from a scroll.
				if dx > dy then
					if not view._isHorizontalScrollingDisabled then
						view._moveDirection = "horizontal"
						self:_checkVerticalLimits(view, true)
					end
				elseif not view._isVerticalScrollingDisabled then
					view._moveDirection = "vertical"
					self:_checkHorizontalLimits(view, true)
				end
			end
		end
		local vertical = view._moveDirection == "vertical"
		if vertical or view._moveDirection == "horizontal" then
			local key, position = vertical and "y" or "x", vertical and event.y or event.x
			local previousKey = vertical and "_prevYPosition" or "_prevXPosition"
			local delta = position - view[previousKey]
			view[previousKey] = position
			local low = vertical and view._upperLimit or view._leftLimit
			local high = vertical and view._bottomLimit or view._rightLimit
			local beyond = view[key] > high or (low ~= nil and view[key] < low)
			if beyond then
				view[key] = view[key] + delta * 0.5
			else
				view[key] = view[key] + delta
				if view._isScrollView and view._listener then
					local sign = delta ~= 0 and delta or view._delta
					if vertical then
						M._direction = sign < 0 and "up" or "down"
					else
						M._direction = sign < 0 and "left" or "right"
					end
				end
			end
			view._delta = delta
			local shouldSettle = not (view._isBounceEnabled ~= false and not view._isPicker)
			local limit
			if vertical then
				limit = self:_checkVerticalLimits(view, shouldSettle)
				if limit == "none" and view._scrollBar then
					view._scrollBar:move()
				end
			else
				self:_checkHorizontalLimits(view, shouldSettle)
			end
		end
	elseif (phase == "ended" or phase == "cancelled") and view._isFocus then
		view._lastTime = event.time
		view._trackVelocity, view._updateRuntime = false, true
		M._direction = nil
		local threshold = view._scrollStopThreshold or self.scrollStopThreshold
		if event.time and view._timeHeld and event.time - view._timeHeld > threshold then
			view._velocity = 0
		end
		view._timeHeld = 0
		if (view._delta < 0 and view._velocity > 0) or (view._delta > 0 and view._velocity < 0) then
			view._velocity = -view._velocity
		end
		view._isFocus = false
		stage:setFocus(nil, event.id)
		self:_checkVerticalLimits(view, true)
	end
	return true
end

-- The mouse wheel, once widget.setMouseEventsEnabled(true): the view moves by the wheel's
-- amounts along each axis that scrolls, kept inside its limits. Returns true when it moved.
function M:_wheel(view, event)
	if event.type ~= "scroll" or view._isFocus or view._isPicker or not require("widget").mouseEventsEnabled then
		return false
	end
	self:_computeLimits(view)
	local function along(key, amount, low, high, disabled)
		if disabled or amount == nil or amount == 0 then
			return false
		end
		local value = math.min(view[key] - amount, high)
		value = math.max(value, math.min(low or high, high))
		if value == view[key] then
			return false
		end
		view[key] = value
		return true
	end
	local movedY = along("y", event.scrollY, view._upperLimit, view._bottomLimit, view._isVerticalScrollingDisabled)
	local movedX = along("x", event.scrollX, view._leftLimit, view._rightLimit, view._isHorizontalScrollingDisabled)
	if not (movedX or movedY) then
		return false
	end
	if view._tween then
		transition.cancel(view._tween)
		view._tween = nil
	end
	view._velocity, view._updateRuntime = 0, false
	if movedY and view._scrollBar then
		view._scrollBar:move()
	end
	return true
end

function M:_isInside(object, event)
	local bounds = object.contentBounds
	return event.x >= bounds.xMin and event.x <= bounds.xMax and event.y >= bounds.yMin and event.y <= bounds.yMax
end

local function limitEvent(view, direction, event)
	local result = { name = "scrollEvent", direction = direction, limitReached = true, target = view }
	if direction == "up" then
		result.phase = event.phase
	end
	return result
end

-- The view's "enterFrame" work: momentum after a release, velocity tracking during a drag.
function M:_runtime(view, event)
	if view._updateRuntime then
		local dt = event.time - view._lastTime
		view._lastTime = view._lastTime + dt
		if math.abs(view._velocity) < 0.01 then
			if math.abs(view._velocity) > 0 then
				sendStopped(view)
			end
			view._velocity = 0
			view._updateRuntime = false
			if view._scrollBar and view._autoHideScrollBar then
				view._scrollBar:hide()
			end
			return
		end
		view._velocity = clampVelocity(view, view._velocity * view._friction)
		local limit, direction
		if view._moveDirection == "horizontal" then
			view.x = view.x + view._velocity * dt
			limit = self:_checkHorizontalLimits(view, true)
			direction = limit == "left" and "left" or "right"
		else
			view.y = view.y + view._velocity * dt
			limit = self:_checkVerticalLimits(view, view._moveDirection == "vertical")
			direction = limit == "top" and "up" or "down"
			if limit == "none" and view._scrollBar then
				view._scrollBar:move()
			end
		end
		if limit ~= "none" then
			view._updateRuntime = false
			if view._moveDirection ~= "horizontal" and view._scrollBar and view._autoHideScrollBar then
				view._scrollBar:hide()
			end
			if view._listener then
				view._listener(limitEvent(view, direction, event))
			end
		end
	elseif view._trackVelocity then
		local dt = event.time - view._prevTime
		view._prevTime = view._prevTime + dt
		local horizontal = view._moveDirection == "horizontal"
		local key, previousKey = horizontal and "x" or "y", horizontal and "_prevX" or "_prevY"
		if dt > 0 then
			local velocity = (view[key] - view[previousKey]) / dt
			if velocity ~= 0 then
				view._velocity = clampVelocity(view, velocity)
			end
		end
		view[previousKey] = view[key]
	end
end

-- The scroll bar: a thin bar at the right edge of the widget, as long as the visible share of
-- the content (at least 24 points), made of the theme's three scroll-bar frames.
function M:createScrollBar(view, options)
	local widget = require("widget")
	local theme = options.theme or (widget.theme and widget.theme.scrollBar)
	local parent = view._scrollBarParent
	if view._scrollBar then
		view._scrollBar:removeSelf()
		view._scrollBar = nil
	end
	if theme == nil or view._scrollHeight == nil or view._scrollHeight <= 0 then
		return nil
	end
	local sheet = widget._themeSheet(theme)
	local width, capHeight = theme.width or 5, theme.height or 3
	local percentage = view._height * 100 / view._scrollHeight
	local barHeight = math.max(view._height * percentage / 100, 24)
	local bar = display.newGroup()
	parent:insert(bar)
	local function piece(frame, h)
		return display.newImageRect(bar, sheet, widget._getFrameIndex(theme, frame), width, h)
	end
	local top, middle, bottom = piece(theme.topFrame, capHeight), piece(theme.middleFrame, capHeight),
		piece(theme.bottomFrame, capHeight)
	top.y = capHeight / 2
	middle.height = math.max(barHeight - 2 * capHeight, 0)
	middle.y = capHeight + middle.height / 2
	bottom.y = barHeight - capHeight / 2
	bar.x = view._width - width / 2 - 2
	bar._barHeight = barHeight
	bar.alpha = (view._hideScrollBar or view._autoHideScrollBar) and 0 or 1

	function bar:move()
		local travel = view._height - barHeight
		local range = view._scrollHeight - view._height
		local fraction = range > 0 and -view.y / range or 0
		self.y = math.max(0, math.min(1, fraction)) * travel
	end

	function bar:setPosition(where)
		self.y = where == "top" and 0 or view._height - barHeight
	end

	function bar:show()
		if not view._hideScrollBar then
			transition.cancel(self)
			self.alpha = 1
		end
	end

	function bar:hide()
		transition.cancel(self)
		transition.to(self, { time = 400, alpha = 0 })
	end

	bar:move()
	view._scrollBar = bar
	return bar
end

return M
