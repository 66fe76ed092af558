-- What the renderer reads from scripts: mirrored graphics, rectangular masks, texts' preferred
-- sizes from the real font, and blits drawn on GL.

local canvas = GameObject('Canvas'):AddComponent('Canvas')
canvas:Refresh()
local box = GameObject('box'):AddComponent('RectTransform')
box:SetParent(canvas.rectTransform, false)
box.sizeDelta = Vector2(400, 100)
local image = box.gameObject:AddComponent('Image')
check(image.mirrorHorizontal == false, 'not mirrored by default')
image.mirrorHorizontal = true
check(image.mirrorHorizontal, 'mirrored')
local mask = box.gameObject:AddComponent('RectMask2D')
check(mask ~= nil and box.gameObject:GetComponent('RectMask2D') == mask, 'a rect mask')

local label = GameObject('label'):AddComponent('RectTransform')
label:SetParent(box, false)
label.sizeDelta = Vector2(100, 50)
local text = label.gameObject:AddComponent('Text')
text.fontSize = 20
text.text = 'wide words here'
local oneLine = text.preferredWidth
check(oneLine > 100, 'unwrapped width ' .. oneLine)
check(text.preferredHeight > 40, 'wrapped into lines: ' .. text.preferredHeight)
text.text = '卫星'
check(math.abs(text.preferredWidth - 40) < 4, 'two ideographs are two ems: ' .. text.preferredWidth)
