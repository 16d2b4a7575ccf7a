-- widget_spinner: an activity indicator, either one image turned by deltaAngle every
-- incrementEvery milliseconds or a frame sequence of a sheet played as a sprite.

local widget = require("widget")

local M = {}
local widgetName = "widget.newSpinner"
local frameOf = widget._frame

function M.new(options)
	local theme = options.sheet == nil and widget._themeEntry("spinner", widgetName) or nil
	widget._checkRequirements(options, theme, widgetName)
	theme = theme or {}
	local sheet = options.sheet or widget._themeSheet(theme)
	local width = widget._required(options.width or theme.width, widgetName, "width")
	local height = widget._required(options.height or theme.height, widgetName, "height")

	options.widgetType = "spinner"
	local spinner = widget._new(options)
	local view
	if options.sheet and options.count then
		view = display.newSprite(sheet, { name = "spin", start = frameOf(options.sheetData, nil, options.startFrame) or 1,
			count = options.count, time = options.time or 1000, loopCount = 0 })
		view.width, view.height = width, height
	else
		local frame = options.sheet and options.startFrame or theme.startFrame
		view = display.newImageRect(sheet, frameOf(options.sheetData, theme, frame), width, height)
		view._deltaAngle = options.deltaAngle or theme.deltaAngle or 1
		view._incrementEvery = options.incrementEvery or theme.incrementEvery or 1
	end
	spinner:insert(view)
	spinner._view = view

	function spinner:start()
		local view = self._view
		if view.play then
			view:play()
		elseif not view._timer then
			view._timer = timer.performWithDelay(view._incrementEvery, function()
				view.rotation = (view.rotation + view._deltaAngle) % 360
			end, 0)
		end
	end

	function spinner:stop()
		local view = self._view
		if view.pause then
			view:pause()
		elseif view._timer then
			timer.cancel(view._timer)
			view._timer = nil
		end
	end

	function spinner:_finalize()
		self:stop()
	end

	widget._calculatePosition(spinner, options)
	return spinner
end

return M
