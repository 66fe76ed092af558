-- BlurImage from scripts (run by tests/imaging/BlurTest.cpp).
local image = GameObject('blur'):AddComponent('BlurImage')
check(image.Downsample == 0, 'no reduction by default')
-- The configuration is a reference: a change made through it stays and reaches the next blur.
check(image.BlurConfig ~= nil and image.BlurConfig.iteration == 3, 'a default configuration')
image.BlurConfig.radius = 9
check(image.BlurConfig.radius == 9, 'a change through the field stays')
local config = ScalableBlurConfig()
config.radius, config.iteration, config.maxDepth = 2, 2, 4
image.BlurConfig = config
image.Downsample = 1
check(image.BlurConfig == config, 'the field refers to the configuration given')
check(image.BlurConfig.iteration == 2 and image.BlurConfig.radius == 2 and image.Downsample == 1, 'fields write')
local picture = Texture2D(40, 20)
image:SetBlurTexture(picture)
check(image.texture ~= nil and image.texture.width == 20 and image.texture.height == 10, 'shows the half-size result')
check(image.blurredTex == image.texture, 'the result texture')
expect_error('no texture', function() image:SetBlurTexture(nil) end)
-- A bounded iteration count: the error names the value, and the picture stays the caller's.
config.iteration = 2147483647
local kept = Texture2D(8, 8)
expect_error('BlurConfig.iteration 2147483647 is outside 0..32', function() image:SetBlurTexture(kept) end)
check(not IsNull(kept), 'a refused picture is not destroyed')
config.iteration = 1
image:SetBlurTexture(kept)
check(image.texture.width == 4, 'a sound count blurs again')
