print("this line never runs"
