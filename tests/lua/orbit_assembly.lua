-- The satellite assembly markers from a script. tests/orbit/OrbitViewScriptsTest.cpp runs this
-- file; without the orbit module bound (the engine-only script run) there is nothing to test.

local model = GameObject('sat')
local part = model:AddComponent('SatellitePart')
check(part.partId == 0 and part.targetPos == Vector3(0, 0, 0), 'a new part')
check(part.targetRotation == Quaternion.identity, 'identity rotation at first')
part.partId = 12
part.targetPos = Vector3(1, 2, 3)
part.targetRotation = Quaternion.Euler(0, 90, 0)
check(part.partId == 12 and part.targetPos == Vector3(1, 2, 3), 'written and read back')
check(Quaternion.Angle(part.targetRotation, Quaternion.Euler(0, 90, 0)) < 1e-3, 'rotation written')
check(model:GetComponent('SatellitePart') == part, 'found by name')
expect_error("SatellitePart has no member 'partID'", function() return part.partID end)

local object = model:AddComponent('SatelliteObject')
check(object.energyAnimator == nil, 'no animator yet')
local animator = model:AddComponent('Animator')
object.energyAnimator = animator
check(object.energyAnimator == animator, 'animator referenced')
object.energyAnimator:Play('energy')
check(animator.currentState == 'energy' and animator:IsInState('energy'), 'played through the reference')
TestHost.Step(0.25)
TestHost.Step(0.25)
check(near(animator.normalizedTime, 0.5), 'state time runs ' .. animator.normalizedTime)
animator.speed = 0
TestHost.Step(0.25)
check(near(animator.normalizedTime, 0.5), 'speed 0 holds it')
animator:Play('idle', 0.25)
check(animator.currentState == 'idle' and near(animator.normalizedTime, 0.25), 'play at a time')
animator:SetFloat('power', 0.5)
animator:SetInteger('level', 2)
animator:SetBool('open', true)
animator:SetTrigger('burst')
check(animator:GetFloat('power') == 0.5 and animator:GetInteger('level') == 2 and animator:GetBool('open'), 'parameters')
check(animator:GetBool('burst'), 'trigger set')
animator:ResetTrigger('burst')
check(not animator:GetBool('burst') and animator:GetFloat('missing') == 0, 'trigger reset, missing reads 0')
animator.defaultState = 'rest'
check(animator.defaultState == 'rest', 'default state field')

GameObject.Destroy(animator.gameObject)
TestHost.Step()
check(IsNull(object), 'destroyed with its object')
