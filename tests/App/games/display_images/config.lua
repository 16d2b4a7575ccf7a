application = { content = { width = 128, height = 128, imageSuffix = { ["@2x"] = 1.5 } } }
