-- The peer's empty game in a 320 x 480 window, vsync as the engine's window has it.
function love.conf(t)
	t.window.width = 320
	t.window.height = 480
	t.window.title = "empty"
	t.modules.audio = false
	t.modules.sound = false
	t.modules.joystick = false
	t.modules.physics = false
end
