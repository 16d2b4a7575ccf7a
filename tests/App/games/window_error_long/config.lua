application = { showRuntimeErrors = true, content = { width = 320, height = 480 } }
