application = { content = { width = 128, height = 128 } }
