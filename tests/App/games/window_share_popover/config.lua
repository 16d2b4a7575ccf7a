application = { content = { width = 480, height = 640, exitOnError = true } }
