application = { content = { width = 160, height = 160, exitOnError = true } }
