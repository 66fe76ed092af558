-- An input field whose onValueChanged destroys it while several characters arrive at once.
Screen.SetResolution(1920, 1080)
local canvas = GameObject('Canvas'):AddComponent('Canvas')
local system = GameObject('EventSystem'):AddComponent('EventSystem')

local function field(name)
  local go = GameObject(name)
  go:AddComponent('Image')
  go.transform:SetParent(canvas.rectTransform, false)
  local f = go:AddComponent('InputField')
  system:SetSelectedGameObject(go)
  assert(f.isFocused, 'focused')
  return f, go
end

local seen = {}
local f, go = field('destroyed')
f.onValueChanged:AddListener(function(value)
  seen[#seen + 1] = value
  Object.DestroyImmediate(go)
end)
App.Type('abc')
assert(#seen == 1 and seen[1] == 'a' and IsNull(go), 'one change, then the field was gone')

seen = {}
f, go = field('disabled')
f.onValueChanged:AddListener(function(value)
  seen[#seen + 1] = value
  go:SetActive(false)
end)
App.Type('\u{536B}bc')
assert(#seen == 1 and seen[1] == '\u{536B}', 'typing ended with the field switched off')
print('reentry inputfield ok')
