application = { content = { width = 160, height = 120 } }
