-- The reference program of bench/compare_love.sh: a window is needed for the GL context; the drawing
-- goes into a canvas of its own, so the window's size does not matter.
function love.conf(t)
    t.window.width = 256
    t.window.height = 256
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
end
