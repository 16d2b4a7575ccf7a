print("landscape game is running")
