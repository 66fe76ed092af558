#pragma once
// What the app keeps in the persistent folder, one named entry each. Code that reads or writes
// there takes the entry's place from this table instead of joining names onto the folder itself,
// so the layout is written down once (docs/guide.md lists it for contributors).
#include <array>
#include <string>
#include <string_view>

namespace engine {

enum class Persistent {
  Resources,        // "RES": unpacked and hot-updated bundles, below the platform's folder
  WebBundles,       // "ABS": web bundles loaded on demand, below the platform's folder
  Pictures,         // "textures": downloaded pictures with their size files
  Tiles,            // "mappic": map tiles
  CrashReports,     // "crashes": crash records of the desktop reporter
  Settings,         // "prefs.db": the stored settings (a file)
  Analytics,        // "analytics": the desktop analytics' events and device id
  PlatformRecords,  // "platform": the desktop platform services' call records
  Log,              // "vantaro.log": the program's log file
  Lock,             // ".vantaro.lock": the lock of the process that uses the folder
  SharedPicture,    // "Image.png": the picture handed to the share sheet
};

struct PersistentEntry {
  Persistent part;
  std::string_view name;  // relative to the persistent folder
};

inline constexpr std::array<PersistentEntry, 11> kPersistentLayout{{
    {Persistent::Resources, "RES"},
    {Persistent::WebBundles, "ABS"},
    {Persistent::Pictures, "textures"},
    {Persistent::Tiles, "mappic"},
    {Persistent::CrashReports, "crashes"},
    {Persistent::Settings, "prefs.db"},
    {Persistent::Analytics, "analytics"},
    {Persistent::PlatformRecords, "platform"},
    {Persistent::Log, "vantaro.log"},
    {Persistent::Lock, ".vantaro.lock"},
    {Persistent::SharedPicture, "Image.png"},
}};

// The entry's name relative to the persistent folder ("mappic").
constexpr std::string_view PersistentName(Persistent part) {
  for (const PersistentEntry& entry : kPersistentLayout)
    if (entry.part == part) return entry.name;
  return {};
}

// The entry's path in a persistent folder (the current one, Paths::persistent(), by default).
std::string PersistentPath(Persistent part);
std::string PersistentPath(std::string_view folder, Persistent part);
// A path below the entry: PersistentPath(Persistent::Tiles, "3X4.jpg") is "<persistent>/mappic/3X4.jpg".
std::string PersistentPath(Persistent part, std::string_view below);

}  // namespace engine
