// The browser's transport behind WebRequest: each request is one fetch of emscripten's fetch API
// (an XMLHttpRequest of the page). Its callbacks run between frames and only record the outcome;
// the frame's poll finishes the request and completes its operation, as the native transport
// does, so tasks awaiting a request resume in the Tasks phase of a frame either way.
//
// What differs from libcurl: the browser schedules connections itself (the connection caps are
// kept as settings, no request waits for one), follows redirects, keeps connections alive and
// checks certificates; nothing can wait for the network inside a frame, so PumpUntilDone polls
// once and Wait returns at once.
#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/io/Files.h"
#include "engine/loop/Engine.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebTransport.h"

namespace engine {
namespace detail {

// One fetch and what its callbacks learnt, until the poll takes it.
struct WebTransfer {
  emscripten_fetch_t* fetch = nullptr;
  std::vector<std::string> headerText;       // names and values the fetch's header list points into
  std::vector<const char*> headerList;       // name, value, ..., null
  enum class Outcome { Running, Answered, Failed } outcome = Outcome::Running;
  unsigned short status = 0;
  std::string statusText;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  uint64_t total = 0;   // announced body size, 0 when unknown
  uint64_t loaded = 0;
  bool gotBytes = false;
  double started = 0.0;        // on the real clock, for the time-out's message
  double lastActivity = 0.0;   // on the stall watch's clock
  double startedAt = 0.0;      // on the same clock, for the transfer limit
  // Why the callbacks gave up on the answer (they run from the page's JavaScript, so nothing may
  // be thrown out of them); the poll ends the request with it.
  enum class Fault : uint8_t { None, BodyLimit, OutOfMemory } fault = Fault::None;

  ~WebTransfer() { Close(); }
  // Ends the fetch without any more callbacks for it (an abort when it still runs).
  void Close() {
    if (!fetch) return;
    fetch->userData = nullptr;
    emscripten_fetch_close(fetch);
    fetch = nullptr;
  }
};

namespace {

// The host of a URL for messages: what lies between "//" and the next "/", "?" or "#".
std::string HostOfUrl(const std::string& url) {
  const size_t start = url.find("//");
  if (start == std::string::npos) return url;
  const size_t end = url.find_first_of("/?#", start + 2);
  return url.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
}

std::string SecondsOf(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.15g", seconds);
  return text;
}

}  // namespace

class WebMulti::Impl {
 public:
  static Impl& Instance() {
    static Impl* instance = new Impl;
    return *instance;
  }

  void Start(std::shared_ptr<WebRequest> request);
  void Abort(WebRequest& request);
  void Poll();
  size_t runningCount() const { return running_.size(); }
  double stallLimit() const { return stallLimit_; }
  void SetStallLimit(double seconds) { stallLimit_ = seconds > 0 && std::isfinite(seconds) ? seconds : 0.0; }
  long maxPerHost = 8;
  long maxTotal = 64;

 private:
  struct HookToken {
    explicit HookToken(Impl* multi) : multi(multi) {}
    ~HookToken() { multi->hooked_ = false; }
    Impl* multi;
  };

  void EnsureHooked();
  std::string Send(WebRequest& request);
  std::shared_ptr<WebRequest> Take(WebRequest& request);
  void Finish(WebRequest& request);
  void FinishFailed(WebRequest& request, std::string error);
  void ReadFile(WebRequest& request);
  void Cancel(WebRequest& request);
  void CheckStalls();
  static void CompleteDownload(WebRequest& request);
  void Deliver();
  double Now();

  static void OnSuccess(emscripten_fetch_t* fetch);
  static void OnError(emscripten_fetch_t* fetch);
  static void OnProgress(emscripten_fetch_t* fetch);
  static void Record(emscripten_fetch_t* fetch, WebTransfer::Outcome outcome);
  static void ReadHeaders(emscripten_fetch_t* fetch, WebTransfer& transfer);
  // Whether `bytes` of body (received or announced) go past the request's limit.
  static bool OverLimit(const WebRequest& request, uint64_t bytes);
  void FinishFault(WebRequest& request);

  double stallLimit_ = 120.0;
  bool hooked_ = false;
  const void* clockSource_ = nullptr;
  std::vector<std::shared_ptr<WebRequest>> running_;
  std::vector<std::shared_ptr<WebRequest>> ready_;
};

void WebMulti::Impl::EnsureHooked() {
  if (hooked_) return;
  Engine* engine = Engine::Current();
  if (!engine) return;
  auto token = std::make_shared<HookToken>(this);
  engine->AddFrameHook(FramePhase::Tasks, [token] { token->multi->Poll(); });
  hooked_ = true;
}

double WebMulti::Impl::Now() {
  Engine* engine = Engine::Current();
  const double now = engine ? engine->clock().Now() : emscripten_get_now() / 1000.0;
  if (engine != clockSource_) {
    clockSource_ = engine;
    for (auto& request : running_)
      if (request->transfer_) request->transfer_->lastActivity = request->transfer_->startedAt = now;
  }
  return now;
}

bool WebMulti::Impl::OverLimit(const WebRequest& request, uint64_t bytes) {
  // The answer to HEAD has no body, whatever length it announces.
  return request.maxBodyBytes_ > 0 && bytes > request.maxBodyBytes_ && request.method_ != "HEAD";
}

void WebMulti::Impl::Start(std::shared_ptr<WebRequest> request) {
  WebRequest& r = *request;
  r.listIndex_ = running_.size();
  running_.push_back(std::move(request));
  EnsureHooked();
  if (IsFileUrl(r.url_)) return;  // read at the next poll
  std::string error = Send(r);
  if (!error.empty()) FinishFailed(r, std::move(error));
}

std::string WebMulti::Impl::Send(WebRequest& request) {
  auto transfer = std::make_unique<WebTransfer>();
  const bool hasBody = request.upload_ != nullptr;
  bool hasContentType = false;
  for (const auto& [name, value] : request.requestHeaders_) {
    hasContentType = hasContentType || EqualsIgnoreCase(name, "Content-Type");
    transfer->headerText.push_back(name);
    transfer->headerText.push_back(value);
  }
  if (hasBody && !hasContentType) {
    transfer->headerText.emplace_back("Content-Type");
    transfer->headerText.emplace_back(UploadHandlerRaw::kContentType);
  }
  for (const auto& text : transfer->headerText) transfer->headerList.push_back(text.c_str());
  transfer->headerList.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  const std::string& method = request.method_;
  if (method.size() >= sizeof(attr.requestMethod)) return "Cannot configure the request";
  std::memcpy(attr.requestMethod, method.c_str(), method.size() + 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = &OnSuccess;
  attr.onerror = &OnError;
  attr.onprogress = &OnProgress;
  attr.userData = &request;
  attr.requestHeaders = transfer->headerList.data();
  if (request.timeout_ > 0) attr.timeoutMSecs = unsigned(request.timeout_) * 1000u;
  if (hasBody && !request.upload_->data().empty()) {
    attr.requestData = reinterpret_cast<const char*>(request.upload_->data().data());
    attr.requestDataSize = request.upload_->data().size();
  }
  transfer->started = emscripten_get_now() / 1000.0;
  transfer->lastActivity = transfer->startedAt = Now();
  WebTransfer* raw = transfer.get();
  request.transfer_ = std::move(transfer);
  // The callbacks never run inside this call: they wait for the page's event loop.
  raw->fetch = emscripten_fetch(&attr, request.url_.c_str());
  if (!raw->fetch) {
    request.transfer_.reset();
    return "Cannot start the request";
  }
  return {};
}

void WebMulti::Impl::Record(emscripten_fetch_t* fetch, WebTransfer::Outcome outcome) {
  auto* request = static_cast<WebRequest*>(fetch->userData);
  if (!request || !request->transfer_ || request->transfer_->fetch != fetch) return;
  WebTransfer& t = *request->transfer_;
  t.outcome = outcome;
  t.status = fetch->status;
  if (OverLimit(*request, fetch->numBytes)) t.fault = WebTransfer::Fault::BodyLimit;
  try {
    t.statusText = fetch->statusText;
    if (t.fault == WebTransfer::Fault::None && fetch->data && fetch->numBytes > 0)
      t.body.assign(fetch->data, size_t(fetch->numBytes));
    t.loaded = t.body.size();
    ReadHeaders(fetch, t);
  } catch (...) {
    t.fault = WebTransfer::Fault::OutOfMemory;
  }
  // Done with the browser's side; the poll takes the rest from the transfer.
  fetch->userData = nullptr;
  t.fetch = nullptr;
  emscripten_fetch_close(fetch);
}

void WebMulti::Impl::ReadHeaders(emscripten_fetch_t* fetch, WebTransfer& t) {
  if (const size_t length = emscripten_fetch_get_response_headers_length(fetch); length > 0) {
    std::string raw(length + 1, '\0');
    emscripten_fetch_get_response_headers(fetch, raw.data(), raw.size());
    raw.resize(length);
    size_t at = 0;
    while (at < raw.size()) {
      size_t end = raw.find('\n', at);
      if (end == std::string::npos) end = raw.size();
      std::string_view line = Trim(std::string_view(raw).substr(at, end - at));
      if (const size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0)
        t.headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
      at = end + 1;
    }
  }
}

void WebMulti::Impl::OnSuccess(emscripten_fetch_t* fetch) { Record(fetch, WebTransfer::Outcome::Answered); }

// The browser reports HTTP errors here too (with their status) besides failed connections.
void WebMulti::Impl::OnError(emscripten_fetch_t* fetch) {
  Record(fetch, fetch->status >= 100 && fetch->status < 600 ? WebTransfer::Outcome::Answered
                                                             : WebTransfer::Outcome::Failed);
}

void WebMulti::Impl::OnProgress(emscripten_fetch_t* fetch) {
  auto* request = static_cast<WebRequest*>(fetch->userData);
  if (!request || !request->transfer_ || request->transfer_->fetch != fetch) return;
  WebTransfer& t = *request->transfer_;
  const uint64_t loaded = fetch->dataOffset + fetch->numBytes;
  if (loaded != t.loaded) t.gotBytes = true;
  t.loaded = loaded;
  t.total = fetch->totalBytes;
  request->downloadedBytes_ = loaded;
  // Stopped by the poll; the browser's redirects are behind it, so the length is the final answer's.
  if (OverLimit(*request, std::max<uint64_t>(loaded, t.total))) t.fault = WebTransfer::Fault::BodyLimit;
}

std::shared_ptr<WebRequest> WebMulti::Impl::Take(WebRequest& request) {
  const size_t index = request.listIndex_;
  std::shared_ptr<WebRequest> taken = std::move(running_[index]);
  if (index + 1 != running_.size()) {
    running_[index] = std::move(running_.back());
    running_[index]->listIndex_ = index;
  }
  running_.pop_back();
  request.listIndex_ = SIZE_MAX;
  return taken;
}

void WebMulti::Impl::FinishFailed(WebRequest& request, std::string error) {
  auto self = Take(request);
  request.transfer_.reset();
  request.FinishWithError(WebRequest::Result::ConnectionError, std::move(error));
  request.deliveryPending_ = true;
  ready_.push_back(std::move(self));
}

void WebMulti::Impl::Abort(WebRequest& request) { FinishFailed(request, std::string(kAborted)); }

void WebMulti::Impl::FinishFault(WebRequest& request) {
  const WebTransfer& t = *request.transfer_;
  request.responseCode_ = t.status;
  // What arrived is cut short: nothing of it is handed out as if it were the body.
  if (request.download_) request.download_->data_ = std::string();
  FinishFailed(request, t.fault == WebTransfer::Fault::BodyLimit
                            ? "the answer from " + request.url_ + " exceeds the limit of " +
                                  std::to_string(request.maxBodyBytes_) + " bytes"
                            : "out of memory receiving " + request.url_);
}

void WebMulti::Impl::Cancel(WebRequest& request) {
  auto self = Take(request);
  request.transfer_.reset();
  request.FinishWithError(WebRequest::Result::ConnectionError, std::string(kAborted));
  request.operation_.reset();  // never completed: nothing awaiting it runs
}

void WebMulti::Impl::CompleteDownload(WebRequest& request) {
  request.state_ = WebRequest::State::Done;
  DownloadHandler* handler = request.download_.get();
  std::string error;
  if (handler) {
    try {
      error = handler->CompleteContent();
    } catch (const std::exception& e) {
      error = e.what();
      if (error.empty()) error = "Cannot process the downloaded data";
    }
    handler->done_ = true;
  }
  if (error.empty()) {
    request.result_ = WebRequest::Result::Success;
  } else {
    request.result_ = WebRequest::Result::DataProcessingError;
    request.error_ = std::move(error);
  }
}

void WebMulti::Impl::Finish(WebRequest& request) {
  std::unique_ptr<WebTransfer> transfer = std::move(request.transfer_);
  auto self = Take(request);
  if (transfer->outcome == WebTransfer::Outcome::Failed) {
    const double elapsed = emscripten_get_now() / 1000.0 - transfer->started;
    const bool timedOut = request.timeout_ > 0 && elapsed >= request.timeout_ - 0.05;
    request.FinishWithError(WebRequest::Result::ConnectionError,
                            timedOut ? "Timeout was reached" : "Couldn't connect to server");
  } else {
    const long status = transfer->status;
    request.responseCode_ = status;
    request.responseHeaders_ = std::move(transfer->headers);
    request.downloadedBytes_ = transfer->body.size();
    request.uploadedBytes_ = request.upload_ ? request.upload_->data().size() : 0;
    request.reason_ = transfer->statusText;
    if (request.download_) request.download_->data_ = std::move(transfer->body);
    if (status >= 400) {
      request.state_ = WebRequest::State::Done;
      request.result_ = WebRequest::Result::ProtocolError;
      std::string_view reason = request.reason_.empty() ? StandardReason(status) : std::string_view(request.reason_);
      request.error_ = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason);
      if (request.download_) request.download_->done_ = true;
    } else {
      CompleteDownload(request);
    }
  }
  request.deliveryPending_ = true;
  ready_.push_back(std::move(self));
}

void WebMulti::Impl::ReadFile(WebRequest& request) {
  auto self = Take(request);
  const std::string path = FilePathOf(request.url_);
  std::string bytes;
  if (!fs::IsFile(path) || !ReadWholeFile(path, bytes)) {
    request.FinishWithError(WebRequest::Result::ConnectionError, "Cannot read file: " + path);
  } else {
    request.responseCode_ = 200;
    request.downloadedBytes_ = bytes.size();
    if (request.download_) request.download_->data_ = std::move(bytes);
    CompleteDownload(request);
  }
  request.deliveryPending_ = true;
  ready_.push_back(std::move(self));
}

void WebMulti::Impl::CheckStalls() {
  const double now = Now();
  for (size_t i = 0; i < running_.size();) {
    WebRequest& request = *running_[i];
    WebTransfer* transfer = request.transfer_.get();
    if (!transfer || transfer->outcome != WebTransfer::Outcome::Running) {
      ++i;
      continue;
    }
    if (request.transferLimit_ > 0 && now - transfer->startedAt >= request.transferLimit_) {
      FinishFailed(request, "the transfer of " + request.url_ + " took longer than " +
                                SecondsOf(request.transferLimit_) + " s");
      continue;  // another request moved into place i
    }
    if (stallLimit_ <= 0) {
      ++i;
      continue;
    }
    if (transfer->gotBytes) {
      transfer->gotBytes = false;
      transfer->lastActivity = now;
    } else if (now - transfer->lastActivity >= stallLimit_) {
      FinishFailed(request, "no data for " + SecondsOf(stallLimit_) + " s from " + HostOfUrl(request.url_));
      continue;  // another request moved into place i
    }
    ++i;
  }
}

void WebMulti::Impl::Poll() {
  for (size_t i = 0; i < running_.size();) {
    WebRequest& request = *running_[i];
    if (request.owned_ && request.owner_ == nullptr) {
      Cancel(request);  // moves another request into place i
    } else if (!request.transfer_) {
      ReadFile(request);
    } else if (request.transfer_->fault != WebTransfer::Fault::None) {
      FinishFault(request);
    } else if (request.transfer_->outcome != WebTransfer::Outcome::Running) {
      Finish(request);
    } else {
      if (request.operation_) request.operation_->SetProgress(request.downloadProgress());
      ++i;
    }
  }
  CheckStalls();
  Deliver();
}

void WebMulti::Impl::Deliver() {
  if (ready_.empty()) return;
  std::vector<std::shared_ptr<WebRequest>> batch;
  batch.swap(ready_);
  for (auto& request : batch) {
    if (!request->deliveryPending_) continue;
    request->deliveryPending_ = false;
    auto operation = std::move(request->operation_);
    if (request->owned_ && request->owner_ == nullptr) continue;
    if (operation) operation->Complete();
  }
}

// ---- The transport's face ----

WebMulti& WebMulti::Instance() {
  static WebMulti multi;
  return multi;
}

void WebMulti::Start(std::shared_ptr<WebRequest> request) { Impl::Instance().Start(std::move(request)); }
void WebMulti::Abort(WebRequest& request) { Impl::Instance().Abort(request); }
void WebMulti::Poll() { Impl::Instance().Poll(); }
bool WebMulti::PumpUntilDone(WebRequest& request, double) {
  Impl::Instance().Poll();
  return request.isDone() && !request.deliveryPending_;
}
void WebMulti::Wait(double) {}
// The browser sends a request as soon as it is made.
void WebMulti::Push() {}
size_t WebMulti::runningCount() const { return Impl::Instance().runningCount(); }
size_t WebMulti::queuedCount() const { return 0; }
bool WebMulti::CloseIdleConnections() { return Impl::Instance().runningCount() == 0; }
long WebMulti::maxPerHost() const { return Impl::Instance().maxPerHost; }
long WebMulti::maxTotal() const { return Impl::Instance().maxTotal; }
void WebMulti::SetMaxPerHost(long count) { Impl::Instance().maxPerHost = std::max(count, 1L); }
void WebMulti::SetMaxTotal(long count) { Impl::Instance().maxTotal = std::max(count, 1L); }
double WebMulti::stallLimit() const { return Impl::Instance().stallLimit(); }
void WebMulti::SetStallLimit(double seconds) { Impl::Instance().SetStallLimit(seconds); }

}  // namespace detail

// ---- The parts of WebRequest that hold the transfer ----

WebRequest::WebRequest(Key, std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

WebRequest::~WebRequest() = default;

float WebRequest::downloadProgress() const {
  if (state_ == State::Done) return 1.0f;
  if (!transfer_ || transfer_->total == 0) return 0.0f;
  return std::min(1.0f, float(double(transfer_->loaded) / double(transfer_->total)));
}

uint64_t WebRequest::uploadedBytes() const { return uploadedBytes_; }

}  // namespace engine
