-- widget_progressView: a groove with a fill that shows progress from 0 to 1, jumping or
-- gliding to a new value.

local widget = require("widget")

local M = {}
local widgetName = "widget.newProgressView"
local frameOf = widget._frame
local animationTime = 250

function M.new(options)
	local theme = options.sheet == nil and widget._themeEntry("progressView", widgetName) or nil
	widget._checkRequirements(options, theme, widgetName)
	theme = theme or {}
	local source = options.sheet and options or theme
	local sheet = options.sheet or widget._themeSheet(theme)
	local sheetData = options.sheetData
	local width = widget._required(options.width, widgetName, "width")
	local outerWidth = widget._required(options.fillOuterWidth or theme.fillOuterWidth, widgetName, "fillOuterWidth")
	local outerHeight = widget._required(options.fillOuterHeight or theme.fillOuterHeight, widgetName, "fillOuterHeight")
	local fillWidth = widget._required(options.fillWidth or theme.fillWidth, widgetName, "fillWidth")
	local fillHeight = widget._required(options.fillHeight or theme.fillHeight, widgetName, "fillHeight")
	local xOffset = options.fillXOffset or theme.fillXOffset or 0
	local yOffset = options.fillYOffset or theme.fillYOffset or 0

	options.widgetType = "progressView"
	local progressView = widget._new(options)
	local view = display.newGroup()
	progressView:insert(view)
	progressView._view = view
	view._isAnimated = options.isAnimated == true
	view._progress = 0

	local function image(frame, w, h)
		return display.newImageRect(view, sheet, frameOf(sheetData, theme, frame), w, h)
	end
	local outer = { image(source.fillOuterLeftFrame, outerWidth, outerHeight),
		image(source.fillOuterMiddleFrame, outerWidth, outerHeight),
		image(source.fillOuterRightFrame, outerWidth, outerHeight) }
	local fill = { image(source.fillLeftFrame, fillWidth, fillHeight), image(source.fillMiddleFrame, fillWidth, fillHeight),
		image(source.fillRightFrame, fillWidth, fillHeight) }
	local fillTop = -outerHeight / 2 + yOffset + fillHeight / 2

	-- Three pieces from left to left + size: the ends keep their width, the middle stretches.
	local function lay(pieces, left, size, endWidth, y)
		local visible = size > 0
		local ends = math.min(endWidth, size / 2)
		pieces[1].width, pieces[3].width = ends, ends
		pieces[1].x = left + ends / 2
		pieces[3].x = left + size - ends / 2
		pieces[2].width = math.max(size - 2 * ends, 0)
		pieces[2].x = left + size / 2
		for _, piece in ipairs(pieces) do
			piece.y = y
			piece.isVisible = visible and piece.width > 0
		end
	end

	function view:_layout()
		local w = self._width
		lay(outer, -w / 2, w, outerWidth, 0)
		lay(fill, -w / 2 + xOffset, (w - 2 * xOffset) * self._shown, fillWidth, fillTop)
	end

	function view:enterFrame(event)
		local start = self._animationStart or event.time
		self._animationStart = start
		local t = math.min((event.time - start) / animationTime, 1)
		self._shown = self._from + (self._progress - self._from) * t
		self:_layout()
		if t >= 1 then
			Runtime:removeEventListener("enterFrame", self)
			self._animating = false
		end
	end

	function progressView:setProgress(progress)
		if type(progress) ~= "number" then
			error("ERROR: " .. widgetName .. ": setProgress - progress (number) expected, got " .. type(progress), 2)
		end
		local view = self._view
		view._progress = math.max(0, math.min(1, progress))
		if view._isAnimated then
			view._from = view._shown
			view._animationStart = nil
			if not view._animating then
				view._animating = true
				Runtime:addEventListener("enterFrame", view)
			end
		else
			view._shown = view._progress
			view:_layout()
		end
	end

	function progressView:getProgress()
		return self._view._progress
	end

	function progressView:resizeView(newWidth)
		self._view._width = newWidth
		self._view:_layout()
	end

	function progressView:_finalize()
		if self._view._animating then
			Runtime:removeEventListener("enterFrame", self._view)
		end
	end

	view._width = width
	view._shown = 0
	view:_layout()
	widget._calculatePosition(progressView, options)
	return progressView
end

return M
