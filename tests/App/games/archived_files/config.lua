application = { content = { width = 40, height = 60 } }
