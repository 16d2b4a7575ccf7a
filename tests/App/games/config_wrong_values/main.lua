print(string.format("content %dx%d at %d frames a second", display.contentWidth, display.contentHeight, display.fps))
