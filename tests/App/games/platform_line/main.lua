-- The GL strings as the game reads them, for the start-up line to be compared with.
print("the game sees GL_RENDERER=" .. tostring(system.getInfo("GL_RENDERER")))
print("the game sees GL_VERSION=" .. tostring(system.getInfo("GL_VERSION")))
