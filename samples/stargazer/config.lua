-- Stargazer: a portrait phone screen, letterboxed, at 30 frames a second.
application = {
  content = {
    width = 320,
    height = 480,
    scale = "letterbox",
  },
}
