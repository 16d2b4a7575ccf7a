-- Stargazer: three scenes and an overlay on the scene manager. The title slides away to the
-- sky, whose stars come from a scene file; tap them before the night ends (or let the demo
-- tap them when nobody plays). The pause button shows an overlay; the night's end zooms
-- to the tally, which fades back to the title.
local composer = require("composer")

composer.setVariable("best", 0)
composer.gotoScene("scenes.title", { effect = "fade", time = 400 })
