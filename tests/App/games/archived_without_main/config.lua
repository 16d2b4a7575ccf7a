application = { content = { fps = 30 } }
