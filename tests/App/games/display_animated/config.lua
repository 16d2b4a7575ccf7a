application = { content = { width = 64, height = 64 } }
