-- The same sprites as bench/draw.cpp's BM_SceneGraphSprites, drawn by LOVE for bench/compare_love.sh:
-- SPRITES sprites of 32 x 32 px from 4 generated textures with bench/draw.cpp's pixels, rotated by
-- i % 360 degrees, scaled 1 + (i % 3) * 0.5 and 1 + (i % 5) * 0.25, alpha blended, linear filtering,
-- grouped by texture, one draw each, into a 768 x 1024 canvas cleared to black. Each frame reads back
-- one pixel of the canvas (so it waits for the rasteriser); 300 frames are timed after 60 of warm-up.
-- Prints "frames MEDIAN_MS P99_MS".
local kSide, kTextures, kWarmUp, kTimed = 32, 4, 60, 300

function love.run()
    local n = tonumber(os.getenv("SPRITES") or "1000")
    local textures = {}
    for t = 0, kTextures - 1 do
        local data = love.image.newImageData(kSide, kSide)
        for y = 0, kSide - 1 do
            for x = 0, kSide - 1 do
                local p = (y * kSide + x) * 4
                data:setPixel(x, y, (60 * t) / 255, (p % 251) / 255, 200 / 255, (128 + (p / 4) % 128) / 255)
            end
        end
        local image = love.graphics.newImage(data)
        image:setFilter("linear", "linear")
        textures[t + 1] = image
    end
    local sprites = {}
    for i = 0, n - 1 do
        sprites[i + 1] = {
            image = textures[math.floor(i * kTextures / n) + 1],
            x = (i * 37) % 768,
            y = 1024 - (i * 53) % 1024,
            r = math.rad(i % 360),
            sx = 1 + (i % 3) * 0.5,
            sy = 1 + (i % 5) * 0.25,
        }
    end
    local canvas = love.graphics.newCanvas(768, 1024)
    local times = {}
    local frame = 0
    return function()
        love.event.pump()
        for name in love.event.poll() do
            if name == "quit" then return 1 end
        end
        local start = love.timer.getTime()
        love.graphics.setCanvas(canvas)
        love.graphics.clear(0, 0, 0, 1)
        love.graphics.setBlendMode("alpha")
        for i = 1, n do
            local s = sprites[i]
            love.graphics.draw(s.image, s.x, s.y, s.r, s.sx, s.sy, kSide / 2, kSide / 2)
        end
        love.graphics.setCanvas()
        local pixel = canvas:newImageData(1, 1, 0, 0, 1, 1)
        pixel:release()
        local ms = (love.timer.getTime() - start) * 1000
        frame = frame + 1
        if frame > kWarmUp then times[#times + 1] = ms end
        if #times == kTimed then
            table.sort(times)
            print(string.format("frames %.3f %.3f", times[math.floor(kTimed * 0.5) + 1],
                                times[math.ceil(kTimed * 0.99)]))
            return 0
        end
    end
end
