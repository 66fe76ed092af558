#include "core/HttpDownLoad.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "core/ResourceFiles.h"
#include "engine/asset/Texture2D.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/web/WebRoundTrip.h"

namespace vantaro {

void HttpDownLoad::DownLoad(const std::string& url, const std::string& filePath, Callback callBack,
                            TextCallback errCallBack) {
  Begin();
  StartCoroutine(Run(url, filePath, &HttpDownLoad::StoreFile, std::move(callBack), std::move(errCallBack)));
}

void HttpDownLoad::DownLoadPic(const std::string& url, const std::string& filePath, Callback callBack,
                               TextCallback errCallBack) {
  if (!callBack || !errCallBack) throw std::invalid_argument("DownLoadPic needs both callbacks");
  Begin();
  StartCoroutine(Run(url, filePath, &HttpDownLoad::StorePicture, std::move(callBack), std::move(errCallBack)));
}

void HttpDownLoad::Begin() {
  // isStop also refuses a component that DestroyThis stopped before it ever started a download.
  if (started_ || isStop) throw std::logic_error("HttpDownLoad serves one download; this one has started already");
  started_ = true;
  // A scene load would otherwise destroy the object and end the transfer without a callback.
  engine::Object::DontDestroyOnLoad(gameObject());
}

engine::Texture2D* ScalePicture(const engine::Texture2D& source, int targetWidth, int targetHeight) {
  if (targetWidth < 1 || targetHeight < 1) {
    throw std::invalid_argument("ScaleTexture: target size " + std::to_string(targetWidth) + "x" +
                                std::to_string(targetHeight) + " is empty");
  }
  // The caller owns the new texture; DoDownLoadPic destroys it as soon as it is encoded.
  engine::Texture2D* target = source.ScaledBilinear(targetWidth, targetHeight);
  target->Apply();
  return target;
}

engine::Task HttpDownLoad::Run(std::string url, std::string filePath, Store store, Callback callBack,
                               TextCallback errCallBack) {
  engine::Log::Info(url + "  " + filePath);
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url);
  ResourceFiles::Limit(*request);
  request_ = request;
  engine::WebRoundTrip trip(std::move(request));
  engine::WebResponse response = co_await trip;
  request_.reset();

  std::string error;
  if (!response.ok()) {
    engine::Log::Info("dowloadError!" + response.body);
    error = response.error;
  } else {
    try {
      error = (this->*store)(url, filePath, response.body);
    } catch (const engine::IoError& e) {
      error = e.what();
    }
    if (!error.empty()) engine::Log::Error(error);
  }
  Finish(error, callBack, errCallBack);
}

std::string HttpDownLoad::StoreFile(const std::string& /*url*/, const std::string& filePath, const std::string& body) {
  if (expectedMD5_) {
    if (std::optional<std::string> mismatch = ResourceFiles::DigestMismatch(filePath, body, *expectedMD5_))
      return *mismatch;
  }
  engine::Log::Info(filePath + "       downloaded");
  engine::fs::AtomicReplace(filePath, body);
  return {};
}

std::string HttpDownLoad::StorePicture(const std::string& url, const std::string& filePath, const std::string& body) {
  engine::Log::Info(filePath + "       downloaded");
  engine::Texture2D picture(2, 2, engine::TextureFormat::RGBA32, false);
  std::string error;
  if (!picture.TryLoadImage(reinterpret_cast<const uint8_t*>(body.data()), body.size(), false, error))
    return "DownLoadPic: " + url + " is no picture: " + error;
  // The square's side comes from the width; a 1-pixel-wide picture has none.
  if (picture.width() < 2)
    return "DownLoadPic: " + url + " is too narrow to cache (" + std::to_string(picture.width()) + " pixel)";
  const std::filesystem::path path(filePath);
  const std::string folder = path.parent_path().string();
  const std::string sizeFile = (path.parent_path() / path.stem()).string() + ".txt";
  int side = 1;
  while (side * 2 < picture.width()) side *= 2;
  engine::Texture2D* scaled = ScalePicture(picture, side, side);
  const std::vector<uint8_t> jpg = scaled->EncodeToJPG();
  engine::Object::DestroyImmediate(scaled);
  if (!folder.empty()) engine::fs::CreateDirectories(folder);
  // The size file first: a picture in the cache always has its size beside it.
  engine::fs::AtomicReplace(sizeFile, std::to_string(picture.width()) + "|" + std::to_string(picture.height()));
  engine::fs::AtomicReplace(filePath, jpg.data(), jpg.size());
  return {};
}

void HttpDownLoad::Update() {
  // Once the request is gone, progress keeps its last value.
  if (std::shared_ptr<engine::WebRequest> request = request_.lock()) progress = request->downloadProgress();
}

void HttpDownLoad::Finish(const std::string& error, const Callback& callBack, const TextCallback& errCallBack) {
  // Set before the callbacks run, so they already see the final state. After a failure progress
  // stays where it was.
  isDone = true;
  if (error.empty()) progress = 1.0f;
  // The callback may destroy this object itself; what follows must not touch it then.
  engine::Ref<HttpDownLoad> self(this);
  if (error.empty()) {
    if (callBack) callBack();
  } else {
    if (errCallBack) errCallBack(error);
  }
  if (HttpDownLoad* live = self.get()) live->DestroyThis();
}

void HttpDownLoad::DestroyThis() {
  isStop = true;
  StopAllCoroutines();
  // This removes the whole scene object, so other components placed on it go too.
  engine::Object::DestroyImmediate(gameObject());
}

}  // namespace vantaro
