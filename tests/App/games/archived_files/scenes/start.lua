return { title = "start scene from a sub-folder" }
