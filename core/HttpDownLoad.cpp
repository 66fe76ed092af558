#include "core/HttpDownLoad.h"

#include <stdexcept>

#include "core/ResourceFiles.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/web/WebRoundTrip.h"

namespace vantaro {

void HttpDownLoad::DownLoad(const std::string& url, const std::string& filePath, Callback callBack,
                            TextCallback errCallBack) {
  if (started_ || isStop) throw std::logic_error("HttpDownLoad serves one download; this one has started already");
  started_ = true;
  engine::Object::DontDestroyOnLoad(gameObject());
  StartCoroutine(DoDownLoad(url, filePath, std::move(callBack), std::move(errCallBack)));
}

void HttpDownLoad::Update() {
  if (std::shared_ptr<engine::WebRequest> request = request_.lock()) progress = request->downloadProgress();
}

engine::Task HttpDownLoad::DoDownLoad(std::string url, std::string filePath, Callback callBack,
                                      TextCallback errCallBack) {
  engine::Log::Info(url + "  " + filePath);
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(url);
  request_ = request;
  auto trip = engine::WebRoundTrip(std::move(request));
  engine::WebResponse response = co_await trip;
  request_.reset();

  std::string error;
  if (!response.ok()) {
    engine::Log::Info("dowloadError!" + response.body);
    error = response.error;
  } else if (auto mismatch = expectedMD5_ ? ResourceFiles::DigestMismatch(filePath, response.body, *expectedMD5_)
                                          : std::nullopt) {
    engine::Log::Error(*mismatch);
    error = *mismatch;
  } else {
    engine::Log::Info(filePath + "       downloaded");
    try {
      engine::fs::AtomicReplace(filePath, response.body);
    } catch (const engine::IoError& e) {
      error = e.what();
      engine::Log::Error(error);
    }
  }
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
  engine::Object::DestroyImmediate(gameObject());
}

}  // namespace vantaro
