-- Bounce: a portrait phone screen, letterboxed, at 60 frames a second.
application = {
  content = {
    width = 320,
    height = 480,
    scale = "letterbox",
    fps = 60,
  },
}
