/*
 * Fetches pictures by URL through a folder on disk, reworks textures, and saves or shares them. A
 * request joins a running download of the same URL, or is answered from its cached file, or starts
 * a download; CallDownLoadCallBack later hands the outcome to the callbacks waiting in
 * downLoadingDic. That map has no lock, so requests and download results must run on one thread.
 * Textures travel as raw pointers whose ownership passes to the callback or caller. Saving and
 * sharing encode the copy made by DeCompress, not the source texture.
 */
#include <charconv>
#include <filesystem>
#include <fstream>
#include <utility>
#include <stdexcept>

#include "core/HttpDownLoad.h"
#include "engine/asset/Graphics.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/io/PersistentLayout.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/platformsvc/Services.h"
#include "tools/Tools.h"

namespace vantaro {

using engine::Texture2D;
using engine::Vector2;

// An entry lives from the start of a download until its result is handed out, so its mere presence
// marks the URL as being fetched. Empty callbacks are stored as well.
std::map<std::string, std::vector<Tools::PicCallback>> Tools::downLoadingDic;

namespace {

// The whole of a picture or size file, at most `limit` bytes. Only regular files are read: a
// device or a pipe could stream without end (or block on open).
std::vector<uint8_t> ReadPictureFile(const char* who, const std::string& path, uint64_t limit) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  // A missing file can show up as an error code or as a not-found status, so both are tested.
  if (ec || !std::filesystem::exists(status)) throw std::runtime_error(std::string(who) + ": cannot read '" + path + "'");
  if (!std::filesystem::is_regular_file(status))
    throw std::runtime_error(std::string(who) + ": '" + path + "' is not a regular file");
  const auto tooLarge = [&] {
    return std::runtime_error(std::string(who) + ": '" + path + "' is larger than " + std::to_string(limit) + " bytes");
  };
  // This refuses a large file before a byte is read. If the size can't be had, the count in the
  // loop below still enforces the limit.
  const uint64_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > limit) throw tooLarge();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string(who) + ": cannot read '" + path + "'");
  std::vector<uint8_t> bytes;
  char chunk[65536];
  // A short last chunk makes read() fail although it delivered bytes, so gcount() decides as well.
  // 70000 bytes arrive as 65536, then 4464 from a failed read, then 0, which ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > limit) throw tooLarge();  // it grew while being read
  }
  // The loop ends the same way at the end of the file and on a device error; only the bad bit
  // tells them apart.
  if (in.bad()) throw std::runtime_error(std::string(who) + ": cannot read '" + path + "'");
  return bytes;
}

// Bytes that are no picture; what() is the decoder's reason.
class NoPicture : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decodes picture bytes into a new texture. Throws NoPicture when they are none.
Texture2D* DecodePicture(const std::vector<uint8_t>& bytes) {
  auto* tex = engine::New<Texture2D>(2, 2, engine::TextureFormat::RGBA32, false);
  std::string error;
  if (!tex->TryLoadImage(bytes.data(), bytes.size(), false, error)) {
    // The throw leaves the caller without the pointer, so the texture has to go here.
    engine::Object::DestroyImmediate(tex);
    throw NoPicture(error);
  }
  return tex;
}

}  // namespace

// Draws the source into a temporary render target and reads that target back into a new RGBA32
// texture, so the source's own pixels are never read directly. The caller owns the copy and must
// destroy it, as SavePicture and ShareTex do.
Texture2D* Tools::DeCompress(const engine::Texture& source) {
  const int w = source.width();
  const int h = source.height();
  engine::RenderTexture* rt = engine::RenderTexture::GetTemporary(w, h, 0, engine::RenderTextureFormat::Default,
                                                                  engine::RenderTextureReadWrite::Linear);
  engine::Graphics::Blit(&source, rt);
  // ReadPixels works on the active target, so rt is made active just for the read. The earlier
  // target is put back before rt is released, so that a released target doesn't stay active.
  engine::RenderTexture* previous = engine::RenderTexture::active();
  engine::RenderTexture::SetActive(rt);
  auto* copy = engine::New<Texture2D>(w, h, engine::TextureFormat::RGBA32, true);
  copy->ReadPixels(engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
  copy->Apply();
  engine::RenderTexture::SetActive(previous);
  engine::RenderTexture::ReleaseTemporary(rt);
  return copy;
}

// The callback may run before this returns (cached picture) or later (download). Failures of a
// download arrive as a null texture with size (0, 0), while a cached file that can't be read, or a
// bad size file beside it, throws to the caller.
void Tools::LoadTextureFromUrl(const std::string& url, PicCallback callBack, const std::string& file_name) {
  const std::filesystem::path name(file_name);
  // The size file sits beside the picture with the extension swapped: "a/b.png" gives "a/b.txt".
  const std::string size_file_name = (name.parent_path() / name.stem()).string() + ".txt";
  const std::string localPath = engine::PersistentPath(engine::Persistent::Pictures) + "/";
  // Checked before the disk, so that a file the running download may still be writing isn't read.
  // The joining request starts nothing, and its file_name is not used.
  if (auto waiting = downLoadingDic.find(url); waiting != downLoadingDic.end()) {
    waiting->second.push_back(std::move(callBack));
    return;
  }
  if (engine::fs::IsFile(localPath + file_name)) {
    const std::vector<uint8_t> bytes = ReadPictureFile("LoadLocalPic", localPath + file_name, kMaxLocalPicBytes);
    Texture2D* tex = nullptr;
    std::string error;
    // Only undecodable bytes are caught, and they lead to a new download. A file that is too large
    // or unreadable throws past this and stays on disk.
    try {
      tex = DecodePicture(bytes);
    } catch (const NoPicture& e) {
      error = e.what();
    }
    if (tex != nullptr) {
      Vector2 size;
      try {
        size = LoadLocalPicSize(localPath + size_file_name);
      } catch (...) {
        // Nobody else holds the texture yet, so it would leak if the size file is missing or
        // malformed.
        engine::Object::DestroyImmediate(tex);
        throw;
      }
      if (callBack) callBack(tex, size);
      else engine::Object::DestroyImmediate(tex);
      return;
    }
    // A damaged cache file would answer every call with an error, and the picture would never be
    // fetched again: it goes (with its size file), and the picture is downloaded anew.
    engine::Log::Warning("LoadTextureFromUrl: the cached '" + localPath + file_name + "' is no picture (" + error +
                         "), downloading it again");
    engine::fs::DeleteFile(localPath + file_name);
    engine::fs::DeleteFile(localPath + size_file_name);
  }
  // Registered before the download starts, so that a result reported straight away finds its
  // callback.
  downLoadingDic[url].push_back(std::move(callBack));
  auto* go = engine::GameObject::Create("HttpDownLoad");
  auto* downer = go->AddComponent<HttpDownLoad>();
  const std::string picPath = localPath + file_name;
  const std::string sizePath = localPath + size_file_name;
  // The first closure reads both files back from disk, so the picture and its size file must be
  // complete when it runs. The closures hold copies of the strings because this function has long
  // returned by then.
  downer->DownLoadPic(
      url, picPath,
      [url, picPath, sizePath] {
        // Declared outside the try so that the handler can destroy a picture that loaded before
        // its size file failed.
        Texture2D* tex = nullptr;
        Vector2 size;
        try {
          tex = LoadLocalPic(picPath);
          size = LoadLocalPicSize(sizePath);
        } catch (const std::exception& e) {
          // The callbacks still hear of it: a waiting screen must not wait forever.
          engine::Log::Error(e.what());
          if (tex != nullptr) engine::Object::DestroyImmediate(tex);
          CallDownLoadCallBack(url, nullptr, Vector2(0, 0));
          return;
        }
        CallDownLoadCallBack(url, tex, size);
      },
      [url](const std::string& error) {
        engine::Log::Error(error);
        CallDownLoadCallBack(url, nullptr, Vector2(0, 0));
      });
}

// Ends a download for everyone waiting on the URL. The callbacks share one texture pointer, so a
// callback that destroys it takes it from the others too. A URL without an entry is ignored.
void Tools::CallDownLoadCallBack(const std::string& url, Texture2D* tex, Vector2 size) {
  auto entry = downLoadingDic.find(url);
  if (entry == downLoadingDic.end()) return;
  // Taken out before the calls: a callback that asks for the same URL again starts afresh
  // instead of joining a list that is about to go.
  std::vector<PicCallback> callbacks = std::move(entry->second);
  downLoadingDic.erase(entry);
  bool taken = false;
  for (PicCallback& callback : callbacks) {
    if (!callback) continue;
    callback(tex, size);
    taken = true;
  }
  // With only empty callbacks in the list nobody became the owner, so the texture is destroyed
  // here.
  if (!taken && tex != nullptr) engine::Object::DestroyImmediate(tex);
}

// The decoder's error is rethrown as a plain runtime_error that names the path. That hides the
// NoPicture type, which is why LoadTextureFromUrl reads and decodes its cached file itself.
Texture2D* Tools::LoadLocalPic(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadPictureFile("LoadLocalPic", path, kMaxLocalPicBytes);
  try {
    return DecodePicture(bytes);
  } catch (const NoPicture& e) {
    throw std::runtime_error("LoadLocalPic: '" + path + "' is no picture: " + e.what());
  }
}

// Expects two whole numbers around a bar: "640|480" gives (640, 480).
Vector2 Tools::LoadLocalPicSize(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadPictureFile("LoadLocalPicSize", path, kMaxLocalPicSizeBytes);
  const std::string text(bytes.begin(), bytes.end());
  const size_t bar = text.find('|');
  auto parse = [&](std::string_view part) {
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    // The number must fill its part completely. from_chars skips no spaces and takes no plus sign,
    // so "640|480" followed by a line break is refused, as are a second bar and an empty side.
    if (ec != std::errc() || end != part.data() + part.size() || part.empty()) {
      throw std::runtime_error("LoadLocalPicSize: '" + path + "' holds no size: " + text);
    }
    return static_cast<float>(value);
  };
  // Tested before the split: npos + 1 wraps to 0, and the whole text would then be parsed as the
  // height.
  if (bar == std::string::npos) throw std::runtime_error("LoadLocalPicSize: '" + path + "' has no '|': " + text);
  const std::string_view all(text);
  return Vector2(parse(all.substr(0, bar)), parse(all.substr(bar + 1)));
}

Texture2D* Tools::ScaleTexture(const Texture2D& source, int targetWidth, int targetHeight) {
  return ScalePicture(source, targetWidth, targetHeight);
}

// Copies the block into a texture of its own, then scales it unless it already has the target
// size. The caller owns the result.
Texture2D* Tools::CutTexture(const Texture2D& source, int x, int y, int w, int h, int target_w, int target_h) {
  // In 64 bits: a block near INT_MAX must not wrap round into the texture.
  if (w < 1 || h < 1 || x < 0 || y < 0 || int64_t{x} + w > source.width() || int64_t{y} + h > source.height()) {
    throw std::invalid_argument("CutTexture: the block " + std::to_string(w) + "x" + std::to_string(h) + " at (" +
                                std::to_string(x) + ", " + std::to_string(y) + ") is not inside the texture");
  }
  auto* block = engine::New<Texture2D>(w, h, source.format(), false);
  block->SetPixels(source.GetPixels(x, y, w, h));
  block->Apply();
  // The block itself is the result here, so it must not be destroyed on this path.
  if (w == target_w && h == target_h) return block;
  Texture2D* scaled = nullptr;
  try {
    scaled = ScaleTexture(*block, target_w, target_h);
  } catch (...) {
    // ScaleTexture may throw, and the block is known only to this function.
    engine::Object::DestroyImmediate(block);
    throw;
  }
  engine::Object::DestroyImmediate(block);
  return scaled;
}

// Smallest power of two that is not below the input: 5 gives 8, 8 stays 8, and zero or less gives
// 0.
int32_t Tools::get2powHigh(int32_t into) {
  if (into <= 0) return 0;
  // 2^30 is the largest power of two an int32_t holds; beyond it the shift would overflow before p
  // caught up.
  if (into > (1 << 30)) throw std::out_of_range("get2powHigh: no 32-bit power of two reaches " + std::to_string(into));
  int32_t p = 1;
  while (p < into) p <<= 1;
  return p;
}

// Half of the upper power, so the result lies strictly below the input: 5 gives 4, but 8 also
// gives 4, and 1 gives 0. Inputs above 2^30 throw as in get2powHigh.
int32_t Tools::get2powLow(int32_t into) { return get2powHigh(into) >> 1; }

engine::Sprite* Tools::GetSpriteFromTexture(Texture2D& texture) {
  return engine::Sprite::Create(&texture,
                                engine::Rect(0, 0, static_cast<float>(texture.width()), static_cast<float>(texture.height())),
                                Vector2(0, 0));
}

}  // namespace vantaro

namespace vantaro {

// Steers GetAppRealPath and SavePicture. It reads Desktop until other code sets it, so it has to
// be set before either is called on a phone.
Tools::RunPlatform Tools::runPlatform = Tools::RunPlatform::Desktop;

// On Android the persistent path is cut before its first "Android":
// "/storage/emulated/0/Android/data/x" gives "/storage/emulated/0/". Without that word the path is
// returned whole.
std::string Tools::GetAppRealPath() {
  const std::string& persistent = engine::Paths::persistent();
  switch (runPlatform) {
    case RunPlatform::Android: {
      const size_t at = persistent.find("Android");
      return at == std::string::npos ? persistent : persistent.substr(0, at);
    }
    case RunPlatform::IPhone:
      if (!engine::fs::IsDirectory(persistent)) engine::fs::CreateDirectories(persistent);
      return persistent;
    case RunPlatform::Desktop:
      break;
  }
  return persistent;
}

// Turns exceptions derived from std::exception into a log line and false, so callers need only the
// result.
bool Tools::SavePicture(const engine::Texture& texture, const std::string& name) {
  try {
    Texture2D* copy = DeCompress(texture);
    const std::vector<uint8_t> jpg = copy->EncodeToJPG(75);
    engine::Object::DestroyImmediate(copy);
    // Elsewhere nothing is written and the name isn't checked; true only means that the picture
    // could be copied and encoded.
    if (runPlatform != RunPlatform::Android) return true;
    // The name becomes a file name inside the gallery folder: no folder parts.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
        name == "..") {
      engine::Log::Error("SavePicture: '" + name + "' is no file name");
      return false;
    }
    const std::string folder = GetAppRealPath() + "/DCIM/Vantaro";
    engine::fs::CreateDirectories(folder);
    const std::string file = folder + "/" + name + ".jpg";
    engine::fs::DeleteFile(file);
    engine::fs::WriteBytes(file, jpg.data(), jpg.size());
    engine::Log::Info("SavePicture: " + file);
    // Called after the write, so the new picture is already in the folder when it is scanned.
    engine::platformsvc::Services::activity().Call("scanFile", {folder});
    return true;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("SavePicture: ") + e.what());
    return false;
  }
}

namespace {

// The share sheet's parts as name and value pairs, each part only when it is not empty.
void CallShare(const std::string& filePath, const std::string& subject, const std::string& text,
               const std::string& url) {
  // A flat list in which each name is followed by its value: with only text "hi" and url "u" it
  // holds "text", "hi", "url", "u". Both entries are added or skipped together, or the later pairs
  // would shift.
  std::vector<engine::platformsvc::ActivityArg> parts;
  for (const auto& [name, value] : {std::pair<const char*, const std::string*>{"file", &filePath},
                                    {"subject", &subject}, {"text", &text}, {"url", &url}}) {
    if (value->empty()) continue;
    parts.emplace_back(std::string(name));
    parts.emplace_back(*value);
  }
  engine::platformsvc::Services::activity().Call("Share", std::move(parts));
}

}  // namespace

void Tools::Share(const std::string& filePath, const std::string& subject, const std::string& text,
                  const std::string& url) {
  CallShare(filePath, subject, text, url);
}

// Writes the picture as PNG to one fixed path, so each call replaces the file of the one before.
void Tools::ShareTex(const engine::Texture& tex, const std::string& subject, const std::string& text,
                     const std::string& url) {
  Texture2D* copy = DeCompress(tex);
  const std::vector<uint8_t> png = copy->EncodeToPNG();
  engine::Object::DestroyImmediate(copy);
  const std::string file = engine::PersistentPath(engine::Persistent::SharedPicture);
  engine::fs::AtomicReplace(file, png.data(), png.size());
  CallShare(file, subject, text, url);
}

// Throws on every call, so the optional is never filled and callers must be ready for the
// exception.
std::optional<std::string> Tools::BrowseFile() {
  throw std::runtime_error("BrowseFile: the open-file dialog exists only on Windows");
}

}  // namespace vantaro
