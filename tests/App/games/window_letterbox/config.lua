application = { content = { width = 200, height = 300, scale = "letterbox", exitOnError = true } }
