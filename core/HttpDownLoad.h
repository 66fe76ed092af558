#pragma once
// HttpDownLoad: a one-shot component that downloads one URL into a file, calls back once and
// destroys its scene object. The file is replaced atomically once the whole body has arrived, so
// a failed download leaves an earlier file as it was.
//
//   auto* go = engine::GameObject::Create("download");
//   go->AddComponent<HttpDownLoad>()->DownLoad(url, path, [] { ... }, [](const std::string& e) { ... });
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/object/MonoBehaviour.h"
#include "engine/task/Task.h"
#include "engine/web/WebRoundTrip.h"

namespace engine {
class Texture2D;
class WebRequest;
}

namespace vantaro {

class HttpDownLoad : public engine::MonoBehaviour {
 public:
  static constexpr std::string_view kClassName = "HttpDownLoad";
  using Callback = std::function<void()>;
  using TextCallback = std::function<void(const std::string&)>;

  // 0 to 1 while the body arrives (0 while its size is unknown), 1 once it is in place.
  float progress = 0.0f;
  // Set when the download has ended, either way.
  bool isDone = false;

  // Starts the download; a component serves one (std::logic_error for a second).
  void DownLoad(const std::string& url, const std::string& filePath, Callback callBack, TextCallback errCallBack);
  // Downloads a picture into the picture cache: `filePath` gets the picture scaled to a square
  // whose side is the largest power of two below its width, as JPG, and the file beside it with
  // the extension ".txt" its own size as "W|H". Both files are replaced atomically.
  void DownLoadPic(const std::string& url, const std::string& filePath, Callback callBack, TextCallback errCallBack);
  // Stops the component's tasks and destroys its scene object at once.
  void DestroyThis();

  // The MD5 digest the body must have (hex, any case); none for no check. Set before DownLoad.
  void ExpectMD5(std::optional<std::string> digest) { expectedMD5_ = std::move(digest); }

  void Update() override;

 private:
  // What a download does with the body that arrived: the error text, or empty when it is in place.
  // An engine::IoError it throws is that error.
  using Store = std::string (HttpDownLoad::*)(const std::string& url, const std::string& filePath,
                                              const std::string& body);
  // Both downloads: fetch (the request kept for the progress while it runs), store, log a
  // failure, call back.
  engine::Task Run(std::string url, std::string filePath, Store store, Callback callBack, TextCallback errCallBack);
  std::string StoreFile(const std::string& url, const std::string& filePath, const std::string& body);
  std::string StorePicture(const std::string& url, const std::string& filePath, const std::string& body);
  // Marks the download done, calls back once and destroys this (unless the callback did).
  void Finish(const std::string& error, const Callback& callBack, const TextCallback& errCallBack);
  void Begin();

  bool isStop = false;
  bool started_ = false;
  std::optional<std::string> expectedMD5_;
  std::weak_ptr<engine::WebRequest> request_;  // the transfer in flight, for its progress
};

// A new texture of the target size in the source's format without mipmaps, each pixel (x, y)
// sampled bilinearly at (x / targetWidth, y / targetHeight). Sizes below 1 throw
// std::invalid_argument.
engine::Texture2D* ScalePicture(const engine::Texture2D& source, int targetWidth, int targetHeight);

}  // namespace vantaro
