/*
 * Makes the launch component usable from scripts: its game control, callback registration and
 * screenshot calls, along with the scene references and settings it carries. GameLaunch.h only
 * forward-declares the camera, canvas, transform and texture types, so their full headers are
 * included here for the binding.
 */
#include "core/GameLaunch.h"
#include "core/LuaBehaviour.h"
#include "core/SingletonLua.h"
#include "engine/asset/Texture2D.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "script/Registrar.h"
#include "script/TaskHandle.h"

namespace vantaro {

void RegisterGameLaunchLua(script::State& state) {
  script::Class<GameLaunch> c(state, "GameLaunch");
  c.Base<engine::MonoBehaviour>();
  // The Reg functions and the start screen size are bound as static because they belong to the
  // class and need no instance. EnvDoString is wrapped to take a std::string, which owns the text
  // for as long as the string_view parameter refers to it.
  BindSingleton(c)
      .Method("StartGame", &GameLaunch::StartGame)
      .StaticMethod("RegTimer", &GameLaunch::RegTimer)
      .StaticMethod("RegApplicationPause", &GameLaunch::RegApplicationPause)
      .StaticMethod("RegApplicationDestroy", &GameLaunch::RegApplicationDestroy)
      .Method("ReStartGame", &GameLaunch::ReStartGame)
      .Method("EnvDoString", [](GameLaunch& self, const std::string& str) { self.EnvDoString(str); })
      .Method("OnPresseReturn", &GameLaunch::OnPresseReturn)
      .Method("ScreenShot", &GameLaunch::ScreenShot)
      .Method("DoScreenShot",
              [](GameLaunch& self, GameLaunch::ScreenShotCallback callback) {
                // Unlike ScreenShot, this does not start the coroutine on the component; the task
                // is wrapped in a handle and returned to the script.
                return script::MakeTaskHandle(self.DoScreenShot(std::move(callback)));
              })
      .Field("tempBaseCamera", &GameLaunch::tempBaseCamera)
      .Field("uiCam", &GameLaunch::uiCam)
      .Field("lb", &GameLaunch::lb)
      .Field("uiRoot", &GameLaunch::uiRoot)
      .Field("uiNormal", &GameLaunch::uiNormal)
      .Field("uiTips", &GameLaunch::uiTips)
      .Field("uiGuide", &GameLaunch::uiGuide)
      .Field("uiSuperTips", &GameLaunch::uiSuperTips)
      .Field("uiLoading", &GameLaunch::uiLoading)
      .Field("uiCanvas", &GameLaunch::uiCanvas)
      .Field("assetsFromResource", &GameLaunch::assetsFromResource)
      .Field("assetsFromStreaming", &GameLaunch::assetsFromStreaming)
      .StaticField("startScreenWidth", &GameLaunch::startScreenWidth)
      .StaticField("startScreenHeight", &GameLaunch::startScreenHeight)
      .Field("server", &GameLaunch::server)
      .Field("isAudit", &GameLaunch::isAudit)
      .Field("isNeedMaskWord", &GameLaunch::isNeedMaskWord)
      .Field("isIpv6", &GameLaunch::isIpv6);
}

}  // namespace vantaro
