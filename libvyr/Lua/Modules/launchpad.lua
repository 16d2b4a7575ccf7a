-- Launch analytics: nothing is measured or sent.
OrvaneLaunchAnalytics = {
	launchAnalytics = function()
		return "none"
	end,
}
return OrvaneLaunchAnalytics
