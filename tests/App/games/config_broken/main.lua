print(string.format("the game runs with content %dx%d", display.contentWidth, display.contentHeight))
