-- widget_scrollview: a clipped area whose content scrolls by touch with momentum. The widget
-- is a container; inside it a group offset to its top-left corner holds the background, the
-- scrolled view (the content group) and the scroll bar.

local widget = require("widget")
local Momentum = require("widget_momentumScrolling")

local M = {}
local widgetName = "widget.newScrollView"

-- Makes the parts every scrolling widget shares: the container, the corner group, the
-- background and the view with its touch and frame listeners. Table views use it too.
function M._newScrolling(options, widgetType)
	local width = widget._required(options.width, options.widgetName or widgetName, "width")
	local height = widget._required(options.height, options.widgetName or widgetName, "height")
	options.widgetType = widgetType
	local object = widget._newContainer(options)
	local corner = display.newGroup()
	object:insert(corner)
	corner.x, corner.y = -width / 2, -height / 2
	-- Hidden, the background still takes the touches that fall between the content's objects.
	local background = display.newRect(corner, width / 2, height / 2, width, height)
	background:setFillColor(unpack(widget._colour(options.backgroundColor or { 1, 1, 1, 1 })))
	background.isVisible = not options.hideBackground
	background.isHitTestable = true
	object._background = background
	local view = display.newGroup()
	corner:insert(view)
	object._view = view
	object._corner = corner
	view._widget = object
	view._scrollBarParent = corner
	view._width, view._height = width, height
	view._topPadding = options.topPadding or 0
	view._bottomPadding = options.bottomPadding or 0
	view._leftPadding = options.leftPadding or 0
	view._rightPadding = options.rightPadding or 0
	view._friction = options.friction or 0.972
	view._maxVelocity = options.maxVelocity or 2
	view._isBounceEnabled = options.isBounceEnabled ~= false
	view._isVerticalScrollingDisabled = options.verticalScrollDisabled == true or options.isLocked == true
	view._isHorizontalScrollingDisabled = options.horizontalScrollDisabled == true or options.isLocked == true
	view._hideScrollBar = options.hideScrollBar == true
	view._autoHideScrollBar = options.autoHideScrollBar ~= false
	view._listener = options.listener
	view._scrollStopThreshold = options.scrollStopThreshold
	view._timeHeld = 0
	view._velocity = 0
	view._delta = 0
	view.y = view._topPadding
	view.x = view._leftPadding

	-- The view's touches: began anywhere on the widget (the background or the content).
	local function onTouch(event)
		if event.phase == "began" then
			view._timeHeld = event.time or system.getTimer()
		end
		if not event.time then
			event.time = system.getTimer()
		end
		local taken = Momentum:_touch(view, event)
		if view._onTouch then
			view:_onTouch(event)
		end
		return taken
	end
	view._touchListener = onTouch
	corner:addEventListener("touch", onTouch)
	corner:addEventListener("mouse", function(event)
		return Momentum:_wheel(view, event)
	end)
	function view:enterFrame(event)
		Momentum:_runtime(self, event)
		if self._onFrame then
			self:_onFrame(event)
		end
	end
	Runtime:addEventListener("enterFrame", view)

	function object:_finalize()
		Runtime:removeEventListener("enterFrame", self._view)
		if self._view._tween then
			transition.cancel(self._view._tween)
		end
	end

	function object:getContentPosition()
		return self._view.x, self._view.y
	end

	function object:getVelocity()
		return self._view._velocity
	end

	function object:setIsLocked(isLocked, axis)
		local view = self._view
		if axis == "horizontal" then
			view._isHorizontalScrollingDisabled = isLocked
		elseif axis == "vertical" then
			view._isVerticalScrollingDisabled = isLocked
		else
			view._isHorizontalScrollingDisabled = isLocked
			view._isVerticalScrollingDisabled = isLocked
		end
	end

	-- Hands a touch that began on a control inside the view over to the scrolling.
	function object:takeFocus(event)
		local target = event.target
		if target and target._loseFocus then
			target:_loseFocus()
		end
		display.getCurrentStage():setFocus(nil, event.id)
		local began = {}
		for key, value in pairs(event) do
			began[key] = value
		end
		began.phase = "began"
		began.target = self._corner
		began.x, began.y = event.xStart or event.x, event.yStart or event.y
		onTouch(began)
		view._timeHeld = event.time or system.getTimer()
	end

	-- Moves the content to x, y over time milliseconds.
	function object:scrollToPosition(params)
		params = params or {}
		local view = self._view
		view._velocity, view._updateRuntime = 0, false
		if view._tween then
			transition.cancel(view._tween)
		end
		local target = { time = params.time or 400, transition = easing.outQuad, onComplete = function()
			view._tween = nil
			if view._scrollBar then
				view._scrollBar:move()
			end
			if params.onComplete then
				params.onComplete()
			end
		end }
		target.x = params.x or view.x
		target.y = params.y or view.y
		if (params.time or 400) <= 0 then
			view.x, view.y = target.x, target.y
			target.onComplete()
			return
		end
		view._tween = transition.to(view, target)
	end

	view.y = view._topPadding
	return object, view
end

function M.new(options)
	local scrollView, view = M._newScrolling(options, "scrollView")
	view._isScrollView = true
	-- The listener hears the touches too, as the scroll view's.
	function view:_onTouch(event)
		if self._listener then
			event.target = scrollView
			event.direction = Momentum._direction
			self._listener(event)
		end
	end
	view._scrollWidth = options.scrollWidth
	view._scrollHeight = options.scrollHeight
	view._fixedScrollWidth = options.scrollWidth ~= nil
	view._fixedScrollHeight = options.scrollHeight ~= nil

	function scrollView:updateScrollAreaSize()
		local view = self._view
		-- The content reaches from the view's origin to its children's far edges.
		local right, bottom = 0, 0
		if view.numChildren > 0 then
			local bounds = view.contentBounds
			local originX, originY = view:localToContent(0, 0)
			right, bottom = bounds.xMax - originX, bounds.yMax - originY
		end
		if not view._fixedScrollHeight then
			view._scrollHeight = math.max(bottom, view._height)
		end
		if not view._fixedScrollWidth then
			view._scrollWidth = math.max(right, view._width)
		end
		Momentum:createScrollBar(view, {})
	end

	function scrollView:insert(...)
		local view = self._view
		local result = view:insert(...)
		self:updateScrollAreaSize()
		return result
	end

	function scrollView:remove(item)
		local view = self._view
		local result = view:remove(item)
		self:updateScrollAreaSize()
		return result
	end

	function scrollView:getView()
		return self._view
	end

	function scrollView:setScrollHeight(height)
		self._view._scrollHeight = height
		self._view._fixedScrollHeight = true
		Momentum:createScrollBar(self._view, {})
	end

	function scrollView:setScrollWidth(width)
		self._view._scrollWidth = width
		self._view._fixedScrollWidth = true
	end

	function scrollView:setSize(width, height)
		local view = self._view
		view._width, view._height = width, height
		self.width, self.height = width, height
		self._corner.x, self._corner.y = -width / 2, -height / 2
		self._background.width, self._background.height = width, height
		self._background.x, self._background.y = width / 2, height / 2
		self:updateScrollAreaSize()
	end

	-- "top", "bottom", "left" or "right".
	function scrollView:scrollTo(position, params)
		params = params or {}
		local view = self._view
		Momentum:_computeLimits(view)
		local target = { time = params.time, onComplete = params.onComplete }
		if position == "top" then
			target.y = view._bottomLimit
		elseif position == "bottom" then
			target.y = view._upperLimit or view._bottomLimit
		elseif position == "left" then
			target.x = view._rightLimit
		elseif position == "right" then
			target.x = view._leftLimit or view._rightLimit
		else
			error("ERROR: " .. widgetName .. ": scrollTo - position expected \"top\", \"bottom\", \"left\" or \"right\", got "
				.. tostring(position), 2)
		end
		self:scrollToPosition(target)
	end

	scrollView:updateScrollAreaSize()
	widget._calculatePosition(scrollView, options)
	return scrollView
end

return M
