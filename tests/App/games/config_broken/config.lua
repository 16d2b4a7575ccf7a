application = {
	content = { width = 200, height = 100 },
	showRuntimeErrors = true,
	exitOnError = true
	oops
}
