-- The hello sample's configuration: the content area, its
-- scaling and the frame rate.
application = {
  content = {
    width = 320,
    height = 480,
    scale = "letterbox",
    fps = 30,
  },
}
