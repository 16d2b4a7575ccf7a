application = { content = { width = 120, height = 160 } }
