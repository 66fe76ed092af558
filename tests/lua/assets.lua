-- Engine assets from scripts: textures, materials.

local tex = Texture2D(4, 2)
check(tex.width == 4 and tex.height == 2, 'size')
check(tex.format == TextureFormat.RGBA32, 'default format')
tex:SetPixel(1, 1, Color.red)
tex:Apply()
check(tex:GetPixel(1, 1) == Color.red and tex:GetPixel(0, 0) ~= Color.red, 'pixels')
tex.filterMode = FilterMode.Point
check(tex.filterMode == FilterMode.Point, 'filter mode')
local png = tex:EncodeToPNG()
check(type(png) == 'string' and png:sub(2, 4) == 'PNG', 'PNG bytes as a Lua string')
local back = Texture2D(1, 1)
check(back:LoadImage(png) and back.width == 4 and back:GetPixel(1, 1) == Color.red, 'LoadImage round trip')
check(tex.name == '' and tostring(tex):find('(Texture2D)', 1, true), 'an Object like the others')

local mat = Material('Unlit/Texture')
mat.mainTexture = tex
check(rawequal(mat.mainTexture, tex), 'texture identity through a material')
mat:SetFloat('_Blur', 2.5)
check(mat:GetFloat('_Blur') == 2.5 and mat:HasProperty('_Blur'), 'float property')
mat.color = Color(0, 1, 0, 1)
check(mat.color == Color.green and mat:GetColor('_Color') == Color.green, 'colour')
local copy = Material(mat)
check(copy.shaderName == 'Unlit/Texture' and copy:GetFloat('_Blur') == 2.5, 'copy')

Object.DestroyImmediate(tex)
check(IsNull(tex) and mat.mainTexture == nil, 'a destroyed texture is gone everywhere')
expect_error('object has been destroyed', function() return tex.width end)
