-- Scores: a portrait phone screen, letterboxed.
application = {
  content = {
    width = 320,
    height = 480,
    scale = "letterbox",
  },
}
