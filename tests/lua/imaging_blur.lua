-- BlurImage from scripts (run by tests/imaging/BlurTest.cpp).
if rawget(_G, 'BlurImage') == nil then return end
local image = GameObject('blur'):AddComponent('BlurImage')
check(image.Downsample == 0, 'no reduction by default')
local config = ScalableBlurConfig()
config.radius, config.iteration, config.maxDepth = 2, 2, 4
image.BlurConfig = config
image.Downsample = 1
check(image.BlurConfig.iteration == 2 and image.BlurConfig.radius == 2 and image.Downsample == 1, 'fields write')
local picture = Texture2D(40, 20)
image:SetBlurTexture(picture)
check(image.texture ~= nil and image.texture.width == 20 and image.texture.height == 10, 'shows the half-size result')
check(image.blurredTex == image.texture, 'the result texture')
expect_error('no texture', function() image:SetBlurTexture(nil) end)
