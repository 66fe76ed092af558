-- Record fields of bound classes read as the owner's own record.

local loader = Loader.Instance
loader.channelConfig.environment = 'x'
check(loader.channelConfig.environment == 'x', 'a write through the field reaches the loader')
local held = loader.channelConfig
held.loginSDK = 'sdk'
check(loader.channelConfig.loginSDK == 'sdk', 'a record kept in a local is still the loader\'s')

-- Assigning a record copies it in; the script's record stays its own.
local mine = Loader.ChannelConfig()
mine.environment = 'Orvia2'
loader.channelConfig = mine
mine.environment = 'changed later'
check(loader.channelConfig.environment == 'Orvia2', 'assignment copies')

-- Shared records did this already; they still do.
loader.versionConfig_P.resVersion = 12
check(loader.versionConfig_P.resVersion == 12, 'versionConfig_P')

-- The record goes with its owner.
loader:DestroySelf()
TestHost.Step()
expect_error('object has been destroyed', function() return held.environment end)
