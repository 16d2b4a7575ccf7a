settings = {
	orientation = {default = "landscapeRight", supported = {"landscapeLeft", "landscapeRight"}},
	plist = {UIApplicationExitsOnSuspend = false, CFBundleURLTypes = {{CFBundleURLSchemes = {"game"}}},
		UIBackgroundModes = {"audio"}, Level = 3.5},
}
