/*
 * Publishes static members of the Tools class to the script state under string names. Most entries
 * hand over a member's address and need no code here. Lambdas step in where the C++ form needs
 * adapting: names with two call forms, an enum parameter, a two-part result and a map of
 * callbacks. A script call goes through its registered entry to Tools, and the binding keeps no
 * data of its own between calls. The address family enum is registered last, beside the class and
 * under its own name.
 */
#include "script/Registrar.h"
#include "engine/asset/Material.h"
#include "engine/effects/PostProcessVolume.h"
#include "engine/object/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "tools/Tools.h"

#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"

namespace vantaro {

using engine::DateTime;

// RegisterToolsLua calls this through a declaration written by hand in register_lua.cpp, not
// through a shared header. Name, namespace and parameter have to stay the same in both places, or
// the program no longer links. The state passed in receives both the class and the enum, so it has
// to be the one whose scripts use them.
void RegisterToolsClassLua(script::State& state) {
  // The string is the name scripts use and the second argument is what runs. Renaming a C++ member
  // makes the compiler complain here, whereas changing a string goes unnoticed until a script asks
  // for the old name. Where a member is overloaded, its bare address would be ambiguous, so
  // GetTimeString and DateTimeFormat pass one lambda per parameter type, and each lambda picks its
  // overload by an ordinary call.
  script::Class<Tools>(state, "Tools")
      // Dates and times. Two forms under one name take a date-time value or a timestamp.
      .StaticField("timeDiff", &Tools::timeDiff)
      .StaticMethod("GetTimeSp", &Tools::GetTimeSp)
      .StaticMethod("SetDateTime", &Tools::SetDateTime)
      .StaticMethod("GetDateTimeNow", &Tools::GetDateTimeNow)
      .StaticMethod("GetTimeSpNow", &Tools::GetTimeSpNow)
      .StaticMethod("GetSecondInDay", &Tools::GetSecondInDay)
      .StaticMethod("GetDateTimeFromSpan", &Tools::GetDateTimeFromSpan)
      .StaticMethod(
          "GetTimeString", [](const DateTime& dt) { return Tools::GetTimeString(dt); },
          [](int64_t sp) { return Tools::GetTimeString(sp); })
      .StaticMethod(
          "DateTimeFormat",
          [](const DateTime& dt, std::string_view format) { return Tools::DateTimeFormat(dt, format); },
          [](int64_t time, std::string_view format) { return Tools::DateTimeFormat(time, format); })
      .StaticMethod("GetMonthAndDay", &Tools::GetMonthAndDay)
      .StaticMethod("GetMonthDays", &Tools::GetMonthDays)
      .StaticMethod("GetWeek", &Tools::GetWeek)
      .StaticMethod("GetDateTimeFromTicks", &Tools::GetDateTimeFromTicks)
      .StaticMethod("GetTimeSpFromYMDHMS", &Tools::GetTimeSpFromYMDHMS)
      .StaticMethod("DTToSp", &Tools::DTToSp)
      .StaticMethod("GetDateTimeCorrectDayFromSpan", &Tools::GetDateTimeCorrectDayFromSpan)
      .StaticMethod("GetTimeToTomorrow", &Tools::GetTimeToTomorrow)
      .StaticMethod("IsInSameWeek", &Tools::IsInSameWeek)
      // Files, text, hashes and random values.
      .StaticMethod("IsSkipGuide", &Tools::IsSkipGuide)
      .StaticMethod("ScreenShot", &Tools::ScreenShot)
      .StaticMethod("SelectPic", &Tools::SelectPic)
      // Device and platform.
      .StaticMethod("GetDeviceInfos", &Tools::GetDeviceInfos)
      .StaticMethod("CheckPermission", &Tools::CheckPermission)
      .StaticMethod("CopyString", &Tools::CopyString)
      .StaticMethod("RegWx", &Tools::RegWx)
      .StaticMethod("CalculateLengthOfText", &Tools::CalculateLengthOfText)
      .StaticMethod("InterceptContent", &Tools::InterceptContent)
      .StaticMethod("SaveTxt", &Tools::SaveTxt)
      .StaticMethod("ReadTxt", &Tools::ReadTxt)
      .StaticMethod("StringGetLen", &Tools::StringGetLen)
      .StaticMethod("SubString", &Tools::SubString)
      .StaticMethod("StringIsNullOrEmpty", &Tools::StringIsNullOrEmpty)
      .StaticMethod("IsNumber", &Tools::IsNumber)
      .StaticMethod("GetStrHash", &Tools::GetStrHash)
      .StaticMethod("GetGuid", &Tools::GetGuid)
      .StaticMethod("StringToBase64", &Tools::StringToBase64)
      .StaticMethod("TryParseHtmlString", &Tools::TryParseHtmlString)
      .StaticMethod("GetRandomNum", &Tools::GetRandomNum)
      .StaticMethod("GetRandomNumInt", &Tools::GetRandomNumInt)
      .StaticMethod("GetRandomString", &Tools::GetRandomString)
      // Textures and pictures.
      .StaticMethod("DeCompress", &Tools::DeCompress)
      .StaticMethod("LoadTextureFromUrl", &Tools::LoadTextureFromUrl)
      .StaticMethod("LoadLocalPic", &Tools::LoadLocalPic)
      .StaticMethod("LoadLocalPicSize", &Tools::LoadLocalPicSize)
      .StaticMethod("ScaleTexture", &Tools::ScaleTexture)
      .StaticMethod("CutTexture", &Tools::CutTexture)
      .StaticMethod("get2powHigh", &Tools::get2powHigh)
      .StaticMethod("get2powLow", &Tools::get2powLow)
      .StaticMethod("GetSpriteFromTexture", &Tools::GetSpriteFromTexture)
      .StaticMethod("SavePicture", &Tools::SavePicture)
      .StaticMethod("GetAppRealPath", &Tools::GetAppRealPath)
      .StaticMethod("Share", &Tools::Share)
      .StaticMethod("ShareTex", &Tools::ShareTex)
      .StaticMethod("BrowseFile", &Tools::BrowseFile)
      .StaticProperty("downLoadingDic", [] {
        // Scripts get a count per address instead of the callbacks themselves: an address with
        // three waiting callbacks reads as 3. The map is built anew on each read, so it is a
        // snapshot, and changing it does not touch Tools::downLoadingDic.
        std::map<std::string, int> waiting;
        for (const auto& [url, callbacks] : Tools::downLoadingDic) waiting[url] = static_cast<int>(callbacks.size());
        return waiting;
      })
      // Network addresses.
      .StaticMethod("GetIPType",
                    [](const std::string& serverIp) {
                      // The result is taken apart and rebuilt as a standard tuple, which gives the
                      // binding a plain two-part value: the address first, then its type.
                      // make_tuple copies both parts, so nothing in it refers to the locals of
                      // this lambda.
                      auto [newServerIp, type] = Tools::GetIPType(serverIp);
                      return std::make_tuple(newServerIp, type);
                    })
      .StaticMethod("GetIPAddress",
                    [](const std::string& hostName, int32_t AF) {
                      // The family arrives as a plain integer. The cast checks no range, so
                      // callers have to keep to the values of ADDRESSFAM; any other number would
                      // reach GetIPAddress unchanged.
                      return Tools::GetIPAddress(hostName, static_cast<Tools::ADDRESSFAM>(AF));
                    })
      .StaticMethod("IsIPAddress", &Tools::IsIPAddress)
      .StaticMethod("GetIpv6Ip", &Tools::GetIpv6Ip)
      // Scene objects and UI placement.
      .StaticMethod("GetType", &Tools::GetType)
      .StaticMethod("GetOrAddComponent", &Tools::GetOrAddComponent)
      .StaticMethod("AddBoxCollider", &Tools::AddBoxCollider)
      .StaticMethod("RemoveBoxCollider", &Tools::RemoveBoxCollider)
      .StaticMethod("SetSceneObjectLayer", &Tools::SetSceneObjectLayer)
      .StaticMethod("SetRenderQueue", &Tools::SetRenderQueue)
      .StaticMethod("SetRenderFloat", &Tools::SetRenderFloat)
      .StaticMethod("SetMat", &Tools::SetMat)
      .StaticMethod("ParticleSetColor", &Tools::ParticleSetColor)
      .StaticMethod("GetDepthOfField", &Tools::GetDepthOfField)
      .StaticMethod("FuckPoint", &Tools::FuckPoint)
      .StaticMethod(
          "World2UIPos",
          [](const engine::Vector3& worldPos, engine::RectTransform* rect, engine::Camera* uiCamera) {
            // This form leaves worldCam out of the call, so the choice of world camera stays with
            // Tools. The second form passes the script's camera on. Two lambdas are needed because
            // one function pointer has one fixed number of parameters.
            return Tools::World2UIPos(worldPos, rect, uiCamera);
          },
          [](const engine::Vector3& worldPos, engine::RectTransform* rect, engine::Camera* uiCamera,
             engine::Camera* worldCam) { return Tools::World2UIPos(worldPos, rect, uiCamera, worldCam); })
      .StaticMethod("ScreenPointToWorldPoint", &Tools::ScreenPointToWorldPoint)
      .StaticMethod("GetUIBetween", &Tools::GetUIBetween);
  // The enumerators are listed by hand, so a new address family becomes visible to scripts only
  // once it is added here as well.
  script::Enum<Tools::ADDRESSFAM>(state, "ADDRESSFAM",
                                  {{"IPv4", Tools::ADDRESSFAM::IPv4}, {"IPv6", Tools::ADDRESSFAM::IPv6}});
}

}  // namespace vantaro
