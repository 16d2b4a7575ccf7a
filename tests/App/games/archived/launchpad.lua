-- Shadows the engine's own module: archive modules come first.
return { launchAnalytics = function() return "from the archive" end }
