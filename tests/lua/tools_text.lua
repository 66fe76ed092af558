-- Files, text, hashes, random values and addresses of Tools through the binding.
-- tests/tools/ToolsScriptsTest.cpp runs this file.

-- UTF-16 code units: a Chinese character counts 1, an emoji 2.
check(Tools.StringGetLen('') == 0 and Tools.StringGetLen('卫星ok') == 4, 'StringGetLen')
check(Tools.StringGetLen('a😀') == 3, 'a character outside the basic plane counts 2')
check(Tools.SubString('卫星ok', 1, 2) == '星o', 'SubString by code units')
expect_error('SubString', Tools.SubString, 'abc', 2, 2)
expect_error('SubString', Tools.SubString, 'abc', -1, 1)

check(Tools.StringIsNullOrEmpty(nil) and Tools.StringIsNullOrEmpty('') and Tools.StringIsNullOrEmpty(' \t\n　'),
      'missing, empty and white space')
check(not Tools.StringIsNullOrEmpty(' x '), 'a visible character')
check(not Tools.IsNumber('') and not Tools.IsNumber(nil) and Tools.IsNumber('0123') and not Tools.IsNumber('12a'),
      'IsNumber')
check(not Tools.IsNumber('١٢'), 'non-ASCII digits are not digits here')

check(Tools.GetStrHash('') == 'd41d8cd98f00b204e9800998ecf8427e', 'MD5 of nothing')
check(Tools.GetStrHash('卫星') == '339c7e0048ac7fcadafd530b0ee9493f', 'MD5 of UTF-8 bytes, lowercase')
check(Tools.StringToBase64('ab') == 'YWI=' and Tools.StringToBase64('') == '', 'Base64 with padding')
check(Tools.StringToBase64('卫') == '5Y2r', 'Base64 of UTF-8 bytes')

check(#Tools.GetGuid(1) == 32 and not Tools.GetGuid(1):find('-'), 'N')
check(#Tools.GetGuid(2) == 36 and #Tools.GetGuid(0) == 36, 'D, and the default')
check(Tools.GetGuid(3):match('^{%x+%-%x+%-%x+%-%x+%-%x+}$'), 'B')
check(Tools.GetGuid(4):match('^%(%x+%-%x+%-%x+%-%x+%-%x+%)$'), 'P')
local x = Tools.GetGuid(5)
check(x:match('^{0x%x%x%x%x%x%x%x%x,0x%x%x%x%x,0x%x%x%x%x,{0x%x%x' .. string.rep(',0x%x%x', 7) .. '}}$'), 'X: ' .. x)
check(Tools.GetGuid(2) ~= Tools.GetGuid(2), 'new each time')

local c = Tools.TryParseHtmlString('#FF000080')
check(c.r == 1 and c.g == 0 and near(c.a, 128 / 255), '#RRGGBBAA')
c = Tools.TryParseHtmlString('#0f0')
check(c.g == 1 and c.r == 0 and c.a == 1, '#RGB')
c = Tools.TryParseHtmlString('LightBlue')
check(near(c.r, 173 / 255) and near(c.b, 230 / 255), 'names ignore case')
c = Tools.TryParseHtmlString('no colour')
check(c.r == 1 and c.g == 1 and c.b == 1 and c.a == 1, 'white when not a colour')

for _ = 1, 200 do
  local f = Tools.GetRandomNum(1.5, 2.5)
  check(f >= 1.5 and f <= 2.5, 'GetRandomNum in range')
  local i = Tools.GetRandomNumInt(3, 6)
  check(math.type(i) == 'integer' and i >= 3 and i < 6, 'GetRandomNumInt below max')
end
check(Tools.GetRandomNumInt(5, 5) == 5, 'an empty range gives min')
local digits = Tools.GetRandomString(4, true, false, false, false, '')
check(#digits == 4 and digits:match('^%d%d%d%d$'), 'four digits')
check(Tools.GetRandomString(0, true, true, true, true, '') == nil, 'length 0 gives nothing')
check(Tools.GetRandomString(3, false, false, false, false, '卫') == '卫卫卫', 'the custom pool')
check(Tools.GetRandomString(20, false, false, false, true, ''):match('^[%p]+$'), 'punctuation')
expect_error('pool', Tools.GetRandomString, 3, false, false, false, false, '')

check(Tools.IsSkipGuide() == false, 'IsSkipGuide')

-- Files.
local dir = os.tmpname()
os.remove(dir)
Tools.SaveTxt('a.txt', 'first', dir)
check(Tools.ReadTxt(dir .. 'a.txt') == 'first', 'folder and file glued as they are')
Tools.SaveTxt('b.txt', '卫星', dir .. '/')
check(Tools.ReadTxt(dir .. '/b.txt') == '卫星', 'inside a folder that ends in /')
Tools.SaveTxt(dir .. '/b.txt', 'again', nil)
check(Tools.ReadTxt(dir .. '/b.txt') == 'again', 'replaced, without a folder')
check(Tools.ReadTxt(dir .. '/missing.txt') == nil, 'a missing file gives nothing')
os.remove(dir .. 'a.txt'); os.remove(dir .. '/b.txt'); os.remove(dir)

-- Addresses.
check(Tools.IsIPAddress('at 10.0.0.1 now') and Tools.IsIPAddress('999.1.1.1') and not Tools.IsIPAddress('1.2.3'),
      'the dotted pattern')
local ip, family = Tools.GetIPType('10.1.2.3')
check(ip == '10.1.2.3' and family == 2, 'a literal stays, IPv4')
check(Tools.GetIPAddress('', ADDRESSFAM.IPv4) == nil, 'an empty name gives nothing')
check(Tools.GetIPAddress('127.0.0.1', ADDRESSFAM.IPv4) == '127.0.0.1', 'a literal resolves to itself')
check(Tools.GetIPAddress('127.0.0.1', ADDRESSFAM.IPv6) == '', 'no IPv6 address of an IPv4 literal')
check(Tools.GetIpv6Ip('192.168.0.10') == '192.168.0.10', 'GetIpv6Ip of a dotted address')

-- Device, platform and text widths.
local infos = Tools.GetDeviceInfos()
check(#infos == 6 and infos[6] == 'Desktop' and tonumber(infos[4]) > 0, 'device facts')
check(Tools.CheckPermission('android.permission.CAMERA') == true, 'not Android: granted')
Tools.CopyString('copied')
Tools.RegWx()
local label = GameObject('label'):AddComponent('Text')
label.fontSize = 24
local w = Tools.CalculateLengthOfText('卫星', label)
check(math.type(w) == 'integer' and w > 0, 'a width in whole pixels')
check(Tools.InterceptContent('卫星轨道', 50, label) == '卫...', 'a short limit keeps the first character')
check(Tools.InterceptContent('卫星轨道', 100000, label) == '卫星轨道', 'a text that fits stays whole')

-- Camera capture and the gallery pick (the desktop picker answers "cancelled").
local shot = Tools.ScreenShot(GameObject('shot cam'):AddComponent('Camera'))
check(shot.width == Screen.width and shot.height == Screen.height, 'a screen-sized picture')
local picked = 'not called'
Tools.SelectPic(function(t) picked = t end, 64)
check(picked == nil, 'cancelled: nothing')
