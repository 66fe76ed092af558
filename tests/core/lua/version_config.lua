-- Manifests and their difference, as scripts see them.

local L = VersionConfig()
L:AddFile('a', '1') L:AddFile('b', '2') L:AddFile('c', '3')
local N = VersionConfig()
N:AddFile('b', '2') N:AddFile('c', '4') N:AddFile('d', '5')

local stack = L:CompareVersion(N)
check(stack.Count == 3, 'three differences')
local want = {{'c', '4', 1}, {'a', '1', 0}, {'d', '5', 2}}
for i, w in ipairs(want) do
  local info = stack:Pop()
  check(info.fileName == w[1] and info.fileMD5 == w[2] and info.fileOperation == w[3],
        'entry ' .. i .. ' is ' .. info.fileName .. ' ' .. info.fileMD5 .. ' ' .. info.fileOperation)
end
check(stack.Count == 0, 'emptied')
expect_error('the stack is empty', function() stack:Pop() end)
check(L:CompareVersion(L).Count == 0, 'equal manifests give an empty stack')
check(L.fileList.a == '1', 'neither manifest changes')

-- Both constructors; a record made without an operation deletes.
local full = DownLoadFileInfo('x.ab', 'abc', 2)
check(full.fileName == 'x.ab' and full.fileMD5 == 'abc' and full.fileOperation == 2, 'three-argument form')
local short = DownLoadFileInfo('y.ab', 'def')
check(short.fileOperation == 0, 'two-argument form has operation 0')
short.fileOperation = 1
check(short.fileOperation == 1, 'fields write')
stack:Push(short)
check(stack:Peek().fileName == 'y.ab' and stack.Count == 1, 'Push and Peek')

-- The channel configuration's type is nested in Loader.
local config = Loader.ChannelConfig()
config.environment = 'Orvia2'
check(config.environment == 'Orvia2' and config.loginSDK == '', 'Loader.ChannelConfig')
check(tostring(Loader.ChannelConfig) == 'Loader.ChannelConfig', 'named after its outer class')
check(rawget(_G, 'ChannelConfig') == nil, 'no global of its own')
