application = { content = { width = 321, height = 480, scale = "letterbox" } }
