application = { content = { width = 80, height = 60 } }
