application = { content = { width = 384, height = 400 } }
