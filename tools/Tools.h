#pragma once
// The static utility class that scripts and components share. Each group of members lives in a
// file of its own (ToolsDate.cpp for dates and times); the script interface of all of them is
// declared in Tools_lua.cpp.
#include <cstdint>
#include <memory>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Random.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/time/DateTime.h"
#include "script/Callback.h"

namespace engine {
class Camera;
class Component;
class GameObject;
class Material;
class PostProcessVolume;
class RectTransform;
class Text;
struct DepthOfField;
class Sprite;
class Texture;
class Texture2D;
}  // namespace engine

namespace vantaro {

class Tools {
 public:
  Tools() = delete;

  // ---- Dates and times ----
  //
  // Timestamps are Unix time: whole seconds (64-bit) since 1970-01-01 00:00:00 UTC, in every zone
  // and season, the fraction of a second dropped toward zero. Date-times are read as local clock
  // times of the zone (TZ) whatever their kind, and turn into timestamps by the zone's rules for
  // that clock time (a repeated hour counts as standard time, a skipped one takes the offset before
  // the change). Invalid calendar input raises engine::DateTimeError.

  // Server clock minus device clock in seconds; set by SetDateTime.
  static int64_t timeDiff;

  // 1970-01-01 00:00 plus the zone's standard offset, and 1970-01-01 00:00 UTC on the zone's
  // clock (kind local). In a zone that has kept one offset since 1970 the two coincide.
  static engine::DateTime StandardOffsetEpoch();
  static engine::DateTime ConvertedEpoch();

  // The device clock as a timestamp; ignores timeDiff.
  static int64_t GetTimeSp();
  // `time` is the server's timestamp.
  static void SetDateTime(int64_t time);
  // The local date-time of the device clock plus timeDiff.
  static engine::DateTime GetDateTimeNow();
  // The device clock plus timeDiff, as a timestamp.
  static int64_t GetTimeSpNow();
  static int GetSecondInDay(const engine::DateTime& dt);
  // The local date-time of a timestamp (kind local).
  static engine::DateTime GetDateTimeFromSpan(int64_t sp);
  // "HH:mm", followed by "(+n)" or "(-n)" when dt falls n calendar days after or before today.
  static std::string GetTimeString(const engine::DateTime& dt);
  static std::string GetTimeString(int64_t sp);
  static std::string DateTimeFormat(const engine::DateTime& dt, std::string_view format);
  static std::string DateTimeFormat(int64_t time, std::string_view format);
  // "year:month:day" of GetDateTimeNow() without leading zeros.
  static std::string GetMonthAndDay();
  // Days of `month` in the device clock's year; 12 and 0 give 31.
  static int GetMonthDays(int month);
  // Sunday = 0 ... Saturday = 6, in the device clock's year.
  static int GetWeek(int month, int day);
  // `ticks` is decimal text (surrounding white space and a sign allowed); kind unspecified.
  static engine::DateTime GetDateTimeFromTicks(std::string_view ticks);
  // The timestamp of that local clock time.
  static int64_t GetTimeSpFromYMDHMS(int Y, int M, int D, int H, int m, int s);
  static int64_t DTToSp(const engine::DateTime& dt);
  // Start of the day that begins at `hour` o'clock and contains the timestamp `span`.
  static engine::DateTime GetDateTimeCorrectDayFromSpan(int hour, int64_t span);
  // Whole seconds on the clock from GetDateTimeNow() to the next midnight: 86400 at midnight
  // itself, 1 within the last second before it, never 0.
  static int GetTimeToTomorrow();
  // Whether the two calendar dates (as the values read) lie in the same Monday-to-Sunday week,
  // in either order.
  static bool IsInSameWeek(const engine::DateTime& dtmS, const engine::DateTime& dtmE);

  // ---- Files, text, hashes and random values (ToolsText.cpp) ----
  //
  // Lengths and positions count UTF-16 code units, as the app's texts do on the phone, although
  // texts are UTF-8 here. Errors (missing files, bad ranges, an empty pool) go to the caller.

  static bool IsSkipGuide() { return false; }

  // ---- Device and platform (ToolsDevice.cpp) ----

  // Model, unique identifier, processor type, memory in MB, device name, device type.
  static std::vector<std::string> GetDeviceInfos();
  // On Android whether the user granted the permission; elsewhere true.
  static bool CheckPermission(const std::string& permission);
  static void CopyString(const std::string& str);
  // Registers the app with WeChat on the platform side (the activity's "regToWx").
  static void RegWx();
  // Width in pixels of `message` in `tex`'s font at its size and style: the sum of the advances.
  static int32_t CalculateLengthOfText(const std::string& message, const engine::Text* tex);
  // `message` cut where its width reaches `length` - 100 pixels, then "..."; the whole message when
  // it never does.
  static std::string InterceptContent(const std::string& message, int32_t length, const engine::Text* tex);
  // `dir` (when given) is created and glued to `path` as it is: "/data/dir" + "a.txt" is
  // "/data/dira.txt". An existing file is replaced; UTF-8 without byte-order mark.
  static void SaveTxt(const std::string& path, const std::string& content, const std::optional<std::string>& dir);
  // Nothing when the file does not exist; the text in UTF-8 (decoded from the encoding a
  // byte-order mark names). At most kMaxTxtBytes (16 MiB) are read: a larger file, one that is not
  // a regular file or one that cannot be read throws std::runtime_error naming the path.
  static constexpr uint64_t kMaxTxtBytes = uint64_t(16) << 20;
  static std::optional<std::string> ReadTxt(const std::string& path);

  static int32_t StringGetLen(std::string_view s);
  static std::string SubString(std::string_view s, int32_t start, int32_t len);
  // True when missing, empty or only white space.
  static bool StringIsNullOrEmpty(const std::optional<std::string>& value);
  // Every unit one of the ASCII digits 0-9 (false when missing or empty).
  static bool IsNumber(const std::optional<std::string>& str);
  // MD5 of the UTF-8 bytes, 32 lowercase hexadecimal digits.
  static std::string GetStrHash(std::string_view str);
  // 1 "N", 2 "D", 3 "B", 4 "P", 5 "X"; anything else the hyphenated "D" form.
  static std::string GetGuid(int32_t type);
  static std::string StringToBase64(std::string_view txt);
  // White when the text is not a colour.
  static engine::Color TryParseHtmlString(std::string_view colorStr);

  static float GetRandomNum(float min, float max) { return engine::Random::Range(min, max); }
  static int32_t GetRandomNumInt(int32_t min, int32_t max) { return engine::Random::Range(min, max); }
  // Nothing for a length of 0 or less.
  static std::optional<std::string> GetRandomString(int32_t length, bool useNum, bool useLow, bool useUpp,
                                                    bool useSpe, const std::string& custom);
  // The items in random order; `ListT` is left empty.
  template <class T>
  static std::vector<T> RandomSortList(std::vector<T>& ListT) {
    std::vector<T> out;
    out.reserve(ListT.size());
    while (!ListT.empty()) {
      const auto index = static_cast<size_t>(engine::Random::Range(0, static_cast<int32_t>(ListT.size())));
      out.push_back(std::move(ListT[index]));
      ListT.erase(ListT.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return out;
  }

  // ---- Network addresses (ToolsNet.cpp) ----

  enum class ADDRESSFAM { IPv4 = 0, IPv6 = 1 };
  static constexpr int32_t kInterNetwork = 2;
  static constexpr int32_t kInterNetworkV6 = 23;

  static std::string GetIPv6(const std::string& host) { return host + "&&ipv4"; }
  // (newServerIp, IPType) for a literal address.
  static std::tuple<std::string, int32_t> GetIPType(const std::string& serverIp);
  // One address of the family (the last the lookup lists); "" when none; nothing when the family
  // is IPv6 on a system without IPv6, or the name is empty.
  static std::optional<std::string> GetIPAddress(const std::string& hostName, ADDRESSFAM AF);
  static bool IsIPAddress(std::string_view data);
  // The address to connect to; sets the launch component's isIpv6.
  static std::string GetIpv6Ip(const std::string& ip);

  // ---- Scene objects and UI placement (ToolsPlacement.cpp) ----
  //
  // Bulk operations walk the object tree: `go` and its descendants whose own active flag is set
  // (an inactive object hides its whole subtree). A missing object, an unknown layer or type is an
  // error for the caller (std::invalid_argument).

  // The registered name of the component type called `typeName`, searched in this order: the
  // app's own types, the effects module (particle systems), the engine's types (with or without
  // the "engine." prefix), then any registered type. Nothing when none matches.
  static std::optional<std::string> GetType(std::string_view typeName);
  static engine::Component* GetOrAddComponent(engine::GameObject* target, std::string_view className);
  // Nothing when `go` has a box collider; otherwise one convex mesh collider on `go` for every mesh
  // filter of the tree.
  static void AddBoxCollider(engine::GameObject* go);
  // Destroys (at the end of the frame) every collider of the tree.
  static void RemoveBoxCollider(engine::GameObject* go);
  static void SetSceneObjectLayer(engine::GameObject* go, std::string_view layerName);
  // On each renderer's own material copy, so other users of the shared material keep theirs.
  static void SetRenderQueue(engine::GameObject* go, int queue);
  // On the shared materials: every user of them changes.
  static void SetRenderFloat(engine::GameObject* go, std::string_view key, float value);
  static void SetMat(engine::GameObject* go, engine::Material* mat);
  static void ParticleSetColor(engine::GameObject* go, const engine::Color& color);
  // Null when the volume has no profile or the profile no depth-of-field override.
  static std::shared_ptr<engine::DepthOfField> GetDepthOfField(engine::PostProcessVolume* volume);

  // The local point of `rect` under the screen point (worldPos.x, worldPos.y); (0, 0) when the
  // screen point's ray misses the rectangle's plane.
  static engine::Vector2 FuckPoint(engine::RectTransform* rect, const engine::Vector3& worldPos,
                                   engine::Camera* uiCamera);
  // worldPos projected by `worldCam` (the main camera when null), then as FuckPoint.
  static engine::Vector2 World2UIPos(const engine::Vector3& worldPos, engine::RectTransform* rect,
                                     engine::Camera* uiCamera, engine::Camera* worldCam = nullptr);
  // The world point of the rectangle's plane under the screen point; (0, 0, 0) when the ray misses.
  static engine::Vector3 ScreenPointToWorldPoint(engine::RectTransform* rect, const engine::Vector3& screenPos,
                                                 engine::Camera* uiCamera);
  // Stretches `mid` from the screen position of `b` to that of `a`, in its parent's units, keeping
  // its height.
  static void GetUIBetween(engine::Camera* cam, engine::GameObject* a, engine::GameObject* b, engine::RectTransform* mid);
  // Textures and pictures (ToolsPicture.cpp). Returned textures are new and owned by the caller;
  // one that no live callback is left to take (a null one, or the script's environment closed by a
  // restart meanwhile) is destroyed.
  using PicCallback = script::Callback<void(engine::Texture2D*, engine::Vector2)>;
  // URL -> the callbacks waiting for its download, while the download is in flight.
  static std::map<std::string, std::vector<PicCallback>> downLoadingDic;
  static engine::Texture2D* DeCompress(const engine::Texture& source);
  // A cached file that is no picture is deleted (with its size file) and downloaded again.
  static void LoadTextureFromUrl(const std::string& url, PicCallback callBack, const std::string& file_name);
  static void CallDownLoadCallBack(const std::string& url, engine::Texture2D* tex, engine::Vector2 size);
  // A picture file is read whole, up to kMaxLocalPicBytes (64 MiB), a size file up to
  // kMaxLocalPicSizeBytes; a larger file, one that is not a regular file (a device, a pipe) or one
  // that cannot be read throws std::runtime_error naming the path.
  static constexpr uint64_t kMaxLocalPicBytes = uint64_t(64) << 20;
  static constexpr uint64_t kMaxLocalPicSizeBytes = 4096;
  static engine::Texture2D* LoadLocalPic(const std::string& path);
  static engine::Vector2 LoadLocalPicSize(const std::string& path);
  static engine::Texture2D* ScaleTexture(const engine::Texture2D& source, int targetWidth, int targetHeight);
  static engine::Texture2D* CutTexture(const engine::Texture2D& source, int x, int y, int w, int h, int target_w,
                                       int target_h);
  static int32_t get2powHigh(int32_t into);
  static int32_t get2powLow(int32_t into);
  static engine::Sprite* GetSpriteFromTexture(engine::Texture2D& texture);

  // The platform the program runs as, which decides the gallery and path rules. The desktop build
  // runs as Desktop; tests switch it to exercise the phone paths.
  enum class RunPlatform { Desktop = 0, Android = 1, IPhone = 2 };
  static RunPlatform runPlatform;
  // JPEG into "<GetAppRealPath()>/DCIM/Vantaro/<name>.jpg" and the gallery told; true without
  // writing anything when not on Android; false (never an exception) when a step fails.
  static bool SavePicture(const engine::Texture& texture, const std::string& name);
  static std::string GetAppRealPath();
  // The share sheet through the activity's "Share" method: a name and a value for each part that
  // is not empty, in this order: "file" (the path), "subject", "text", "url".
  static void Share(const std::string& filePath, const std::string& subject, const std::string& text,
                    const std::string& url);
  // Shares the texture as "Image.png" in the persistent folder.
  static void ShareTex(const engine::Texture& tex, const std::string& subject, const std::string& text,
                       const std::string& url);
  // Windows only: raises an error on every other platform.
  static std::optional<std::string> BrowseFile();
  // Renders `cam` once into a screen-sized picture (8-bit RGBA, no mipmaps).
  static engine::Texture2D* ScreenShot(engine::Camera* cam);
  // Lets the user pick a picture from the gallery; `callback` gets it scaled so that its larger
  // side is at most `maxSize`, or nothing when cancelled. Without the gallery permission it asks
  // for it and calls `callback` with nothing at once (the picker still opens).
  using PickedCallback = std::function<void(engine::Texture2D*)>;
  static void SelectPic(PickedCallback callback, int32_t maxSize);
};

}  // namespace vantaro
