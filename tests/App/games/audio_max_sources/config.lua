-- A sources limit for the platforms whose audio layer takes one; this player keeps its channels.
application = {
	content = { width = 320, height = 480, maxSources = 4 },
}
