-- Small builders for the demo's UI: rectangles, panels, labels and buttons made from script calls.
local UiKit = {
  -- Only functions: live reload may replace them in the table other modules hold.
  __reload = true,
}

-- A RectTransform child of `parent`. `anchor` is {minX, minY, maxX, maxY} (default: the centre),
-- `pos` and `size` are anchored position and size delta in reference pixels.
function UiKit.Rect(name, parent, anchor, pos, size)
  local rt = GameObject(name):AddComponent('RectTransform')
  rt:SetParent(parent, false)
  anchor = anchor or { 0.5, 0.5, 0.5, 0.5 }
  rt.anchorMin = Vector2(anchor[1], anchor[2])
  rt.anchorMax = Vector2(anchor[3], anchor[4])
  rt.anchoredPosition = pos or Vector2(0, 0)
  rt.sizeDelta = size or Vector2(0, 0)
  return rt
end

-- Stretched over its parent, `inset` pixels in from each edge.
function UiKit.Fill(name, parent, inset)
  inset = inset or 0
  return UiKit.Rect(name, parent, { 0, 0, 1, 1 }, Vector2(0, 0), Vector2(-2 * inset, -2 * inset))
end

function UiKit.Panel(name, parent, anchor, pos, size, color)
  local rt = UiKit.Rect(name, parent, anchor, pos, size)
  local image = rt.gameObject:AddComponent('Image')
  image.color = color or Color(0.08, 0.12, 0.22, 0.92)
  return rt, image
end

-- alignment: 0..8 from upper left to lower right (4 is the middle).
function UiKit.Label(name, parent, text, fontSize, anchor, pos, size, color, alignment)
  local rt = UiKit.Rect(name, parent, anchor, pos, size)
  local label = rt.gameObject:AddComponent('Text')
  label.text = text
  label.fontSize = fontSize or 36
  label.alignment = alignment or 4
  label.color = color or Color(1, 1, 1, 1)
  label.raycastTarget = false
  return label
end

function UiKit.Button(name, parent, text, anchor, pos, size, onClick, color)
  local rt, image = UiKit.Panel(name, parent, anchor, pos, size, color or Color(0.16, 0.42, 0.86, 1))
  local button = rt.gameObject:AddComponent('Button')
  button.onClick:AddListener(onClick)
  local label = UiKit.Label('label', rt, text, math.floor(size.y * 0.42), { 0, 0, 1, 1 })
  return button, label
end

return UiKit
