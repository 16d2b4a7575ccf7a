application = { content = { width = 48, height = 80 } }
