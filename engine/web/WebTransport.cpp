// The libcurl transport behind WebRequest: one multi handle polled once per frame.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <unordered_map>

#include "engine/io/Files.h"
#include "engine/loop/Engine.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebTransport.h"

namespace engine {

namespace {

constexpr long kMaxRedirects = 32;
constexpr size_t kMaxPooledTransfers = 64;

}  // namespace

namespace detail {

// One easy handle with what it needs while it runs. Pooled: curl_easy_reset keeps nothing of the
// previous request except caches, and the multi handle owns the connections anyway.
struct WebTransfer {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  bool added = false;  // inside the multi handle
  // The stall watch: bytes seen since the last poll, when bytes last moved, and the upload count
  // then (curl sends the body itself, so uploads show only in its counter).
  bool gotBytes = false;
  double lastActivity = 0.0;
  curl_off_t lastUploaded = 0;
  double startedAt = 0.0;  // for the transfer limit
  int status = 0;          // of the answer whose headers are arriving
  // Why a body callback stopped the transfer (set inside libcurl's callbacks, which must neither
  // throw nor allocate for the report).
  enum class Fault : uint8_t { None, BodyLimit, OutOfMemory } fault = Fault::None;

  WebTransfer() : easy(curl_easy_init()) {}
  ~WebTransfer() {
    curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }
  WebTransfer(const WebTransfer&) = delete;
  WebTransfer& operator=(const WebTransfer&) = delete;
};

// Scheme, host and port of a URL as curl reads it (the port filled in from the scheme); empty
// parts when curl cannot read it.
struct UrlParts {
  std::string scheme, host, port;
};

UrlParts ParseUrl(const char* url) {
  UrlParts parts;
  CURLU* handle = curl_url();
  if (!handle) return parts;
  if (curl_url_set(handle, CURLUPART_URL, url, CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    auto get = [&](CURLUPart part, unsigned flags, std::string& out) {
      char* text = nullptr;
      if (curl_url_get(handle, part, &text, flags) == CURLUE_OK && text) out = text;
      curl_free(text);
    };
    get(CURLUPART_SCHEME, 0, parts.scheme);
    get(CURLUPART_HOST, 0, parts.host);
    get(CURLUPART_PORT, CURLU_DEFAULT_PORT, parts.port);
  }
  curl_url_cleanup(handle);
  return parts;
}

// What connections are counted by: "http://127.0.0.1:80". URLs curl cannot read share the key "",
// so they are capped together and fail in curl with its own error.
std::string HostKeyOf(const std::string& url) {
  const UrlParts parts = ParseUrl(url.c_str());
  if (parts.host.empty()) return {};
  std::string key;
  for (char c : parts.scheme) key.push_back(Lower(c));
  key += "://";
  for (char c : parts.host) key.push_back(Lower(c));
  return key + ':' + parts.port;
}

// "%g" without an exponent for the values people set: 120, 0.5, 2.25.
std::string SecondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.15g", seconds);
  return text;
}

class WebMulti::Impl {
 public:
  // Never destroyed: requests held in static storage may finish after other statics are gone.
  static Impl& Instance() {
    static Impl* instance = new Impl;
    return *instance;
  }

  void Start(std::shared_ptr<WebRequest> request);
  void Abort(WebRequest& request);
  void ReleaseTransfer(std::unique_ptr<WebTransfer> transfer);
  void Poll();
  bool PumpUntilDone(WebRequest& request, double timeoutSeconds);
  void Wait(double maxSeconds);
  void Push();
  size_t runningCount() const { return running_.size(); }
  size_t queuedCount() const { return queued_; }
  bool CloseIdleConnections();
  long maxPerHost() const { return maxPerHost_; }
  long maxTotal() const { return maxTotal_; }
  void SetMaxPerHost(long count) {
    maxPerHost_ = std::max(count, 1L);
    startPending_ = queued_ > 0;
  }
  void SetMaxTotal(long count) {
    maxTotal_ = std::max(count, 1L);
    // curl keeps idle connections beyond the transfers; it closes the oldest of them to stay
    // within this, so the descriptors in use are bounded as well.
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, maxTotal_);
    startPending_ = queued_ > 0;
  }
  double stallLimit() const { return stallLimit_; }
  void SetStallLimit(double seconds) { stallLimit_ = seconds > 0 && std::isfinite(seconds) ? seconds : 0.0; }

 private:
  // Alive while the engine keeps our frame hook; tells us when it drops it (engine gone).
  struct HookToken {
    explicit HookToken(Impl* multi) : multi(multi) {}
    ~HookToken() { multi->hooked_ = false; }
    Impl* multi;
  };

  // The transfers of one host and the requests waiting for one of its connections, in send order.
  // Entries of requests that ended while waiting are skipped when they come up.
  struct Host {
    long active = 0;
    std::deque<std::shared_ptr<WebRequest>> waiting;
  };

  Impl() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = NewMulti();
    running_.reserve(64);
    ready_.reserve(64);
  }

  CURLM* NewMulti() const {
    CURLM* multi = curl_multi_init();
    if (!multi) throw std::runtime_error("curl_multi_init failed");
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kMaxIdle);
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, maxTotal_);
    return multi;
  }
  void EnsureHooked();
  std::unique_ptr<WebTransfer> AcquireTransfer();
  // Applies the request's settings to its easy handle; an error text when that fails.
  std::string Configure(WebRequest& request, WebTransfer& transfer);
  // Gives a request a connection slot and starts its transfer; a failure finishes it.
  void Activate(WebRequest& request, Host& host);
  // Starts waiting requests, oldest first, while the caps allow.
  void StartQueued();
  // Takes a request out of the running list, its waiting place and its connection slot.
  std::shared_ptr<WebRequest> Take(WebRequest& request);
  void Finish(WebRequest& request, CURLcode code);
  void ReadFile(WebRequest& request);
  // A running request whose owner is gone: stopped, and nothing of it is delivered.
  void Cancel(WebRequest& request);
  // Ends the transfers on which nothing moved for the stall limit.
  void CheckStalls();
  void Stall(WebRequest& request);
  // The body is complete with a success status: let the handler process it.
  static void CompleteDownload(WebRequest& request);
  void Deliver();
  // Seconds on the current Engine's clock, else on the real one. When that source changes (a new
  // engine), the watch starts afresh, since the two clocks share no origin.
  double Now();

  // libcurl's callbacks: C frames are above them, so nothing may be thrown out of them.
  static size_t OnBody(char* data, size_t size, size_t count, void* user) noexcept;
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) noexcept;
  // One header line of the answer; false stops the transfer (its fault says why).
  static bool ReadHeader(WebRequest& request, std::string_view text);
  // Ends the transfers that ran past their transfer limit.
  void Overrun(WebRequest& request);

  CURLM* multi_ = nullptr;
  static constexpr long kMaxIdle = 64;  // connections kept open for reuse
  long maxPerHost_ = 8;
  long maxTotal_ = 64;
  double stallLimit_ = 120.0;
  bool hooked_ = false;
  bool startPending_ = false;  // a slot freed or a cap rose outside a poll
  const void* clockSource_ = nullptr;
  size_t transfers_ = 0;  // running requests that are inside the multi handle
  size_t queued_ = 0;     // running requests waiting for a connection
  uint64_t nextSequence_ = 0;
  std::vector<std::shared_ptr<WebRequest>> running_;  // each knows its place (listIndex_)
  std::vector<std::shared_ptr<WebRequest>> ready_;    // finished, operation to complete
  std::vector<std::unique_ptr<WebTransfer>> idle_;
  std::unordered_map<std::string, Host> hosts_;
};

bool WebMulti::Impl::CloseIdleConnections() {
  if (transfers_ > 0) return false;
  // The connection cache belongs to the multi handle: a fresh one starts with none.
  curl_multi_cleanup(multi_);
  multi_ = NewMulti();
  return true;
}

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
  const double now = engine ? engine->clock().Now()
                            : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (engine != clockSource_) {
    clockSource_ = engine;
    for (auto& request : running_)
      if (request->transfer_) request->transfer_->lastActivity = request->transfer_->startedAt = now;
  }
  return now;
}

std::unique_ptr<WebTransfer> WebMulti::Impl::AcquireTransfer() {
  if (!idle_.empty()) {
    auto transfer = std::move(idle_.back());
    idle_.pop_back();
    return transfer;
  }
  auto transfer = std::make_unique<WebTransfer>();
  if (!transfer->easy) return nullptr;
  return transfer;
}

void WebMulti::Impl::ReleaseTransfer(std::unique_ptr<WebTransfer> transfer) {
  if (!transfer) return;
  if (transfer->added) {
    curl_multi_remove_handle(multi_, transfer->easy);
    transfer->added = false;
    --transfers_;
  }
  curl_slist_free_all(transfer->headers);
  transfer->headers = nullptr;
  transfer->gotBytes = false;
  transfer->lastUploaded = 0;
  transfer->fault = WebTransfer::Fault::None;
  transfer->status = 0;
  if (idle_.size() >= kMaxPooledTransfers) return;
  curl_easy_reset(transfer->easy);
  idle_.push_back(std::move(transfer));
}

std::string WebMulti::Impl::Configure(WebRequest& request, WebTransfer& transfer) {
  CURL* easy = transfer.easy;
  WebRequest* self = &request;
  bool ok = curl_easy_setopt(easy, CURLOPT_URL, request.url_.c_str()) == CURLE_OK;
  curl_easy_setopt(easy, CURLOPT_PRIVATE, self);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebMulti::Impl::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, self);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebMulti::Impl::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, self);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  // Nothing but HTTP(S) from the network, also when a server redirects elsewhere.
  ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
       curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
  if (!ok) return "Cannot configure the request";
  if (request.timeout_ > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT, long(request.timeout_));

  const std::string& method = request.method_;
  const bool hasBody = request.upload_ != nullptr;
  static const char kEmpty[] = "";
  auto setBody = [&] {
    const auto* data = hasBody && !request.upload_->data().empty()
                           ? reinterpret_cast<const char*>(request.upload_->data().data())
                           : kEmpty;
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(hasBody ? request.upload_->data().size() : 0));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, data);
  };
  if (method == "POST") {
    setBody();
  } else if (method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (method == "GET" && !hasBody) {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else {
    // PUT, PATCH and any other method with a body send it as is; without a body PUT and PATCH
    // still say Content-Length: 0.
    if (hasBody || method == "PUT" || method == "PATCH") setBody();
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  bool hasContentType = false, hasExpect = false;
  for (const auto& [name, value] : request.requestHeaders_) {
    hasContentType = hasContentType || EqualsIgnoreCase(name, "Content-Type");
    hasExpect = hasExpect || EqualsIgnoreCase(name, "Expect");
    // "Name;" is curl's way to send a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    curl_slist* next = curl_slist_append(transfer.headers, line.c_str());
    if (!next) return "Out of memory";
    transfer.headers = next;
  }
  auto addLine = [&](const std::string& line) {
    curl_slist* next = curl_slist_append(transfer.headers, line.c_str());
    if (next) transfer.headers = next;
    return next != nullptr;
  };
  if (hasBody && !hasContentType) {
    if (!addLine("Content-Type: " + std::string(UploadHandlerRaw::kContentType))) return "Out of memory";
  }
  // No waiting for "100 Continue": servers that never send it would stall every upload.
  if (!hasExpect && !addLine("Expect:")) return "Out of memory";
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
  return {};
}

void WebMulti::Impl::Start(std::shared_ptr<WebRequest> request) {
  WebRequest& r = *request;
  r.listIndex_ = running_.size();
  running_.push_back(std::move(request));
  EnsureHooked();
  if (IsFileUrl(r.url_)) return;  // read at the next poll

  if (startPending_) StartQueued();  // older requests first, when an abort freed a connection
  r.hostKey_ = HostKeyOf(r.url_);
  Host& host = hosts_[r.hostKey_];
  // Behind requests already waiting for this host, or when a cap is reached, it waits its turn.
  if (host.waiting.empty() && host.active < maxPerHost_ && transfers_ < size_t(maxTotal_)) {
    Activate(r, host);
    return;
  }
  r.queued_ = true;
  r.sequence_ = nextSequence_++;
  ++queued_;
  host.waiting.push_back(running_[r.listIndex_]);
}

void WebMulti::Impl::Activate(WebRequest& r, Host& host) {
  auto transfer = AcquireTransfer();
  std::string error = transfer ? Configure(r, *transfer) : std::string("Out of memory");
  if (error.empty()) {
    if (curl_multi_add_handle(multi_, transfer->easy) == CURLM_OK) {
      transfer->added = true;
      transfer->lastActivity = transfer->startedAt = Now();
      ++transfers_;
      ++host.active;
      r.holdsSlot_ = true;
      r.transfer_ = std::move(transfer);
      return;
    }
    error = "Cannot start the request";
  }
  ReleaseTransfer(std::move(transfer));
  auto self = Take(r);
  r.FinishWithError(WebRequest::Result::ConnectionError, std::move(error));
  r.deliveryPending_ = true;
  ready_.push_back(std::move(self));
}

void WebMulti::Impl::StartQueued() {
  startPending_ = false;
  while (queued_ > 0 && transfers_ < size_t(maxTotal_)) {
    // The oldest waiting request among the hosts that have a connection to spare. Hosts are few
    // (the app talks to a handful), so a pass over them is cheaper than any index.
    Host* next = nullptr;
    for (auto it = hosts_.begin(); it != hosts_.end();) {
      Host& host = it->second;
      while (!host.waiting.empty() && !host.waiting.front()->queued_) host.waiting.pop_front();
      if (host.waiting.empty() && host.active == 0) {
        it = hosts_.erase(it);
        continue;
      }
      if (!host.waiting.empty() && host.active < maxPerHost_ &&
          (!next || host.waiting.front()->sequence_ < next->waiting.front()->sequence_))
        next = &host;
      ++it;
    }
    if (!next) break;
    std::shared_ptr<WebRequest> request = std::move(next->waiting.front());
    next->waiting.pop_front();
    request->queued_ = false;
    --queued_;
    Activate(*request, *next);
  }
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
  if (request.queued_) {
    request.queued_ = false;  // its entry is skipped when it comes up
    --queued_;
  }
  if (request.holdsSlot_) {
    request.holdsSlot_ = false;
    auto host = hosts_.find(request.hostKey_);
    if (host != hosts_.end()) {
      --host->second.active;
      if (host->second.active == 0 && host->second.waiting.empty()) hosts_.erase(host);
    }
    startPending_ = startPending_ || queued_ > 0;
  }
  return taken;
}

void WebMulti::Impl::Abort(WebRequest& request) {
  auto self = Take(request);
  ReleaseTransfer(std::move(request.transfer_));
  request.FinishWithError(WebRequest::Result::ConnectionError, std::string(kAborted));
  request.deliveryPending_ = true;
  ready_.push_back(std::move(self));
}

void WebMulti::Impl::Cancel(WebRequest& request) {
  auto self = Take(request);
  ReleaseTransfer(std::move(request.transfer_));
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

void WebMulti::Impl::Finish(WebRequest& request, CURLcode code) {
  auto self = Take(request);
  CURL* easy = request.transfer_->easy;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  curl_off_t uploaded = 0;
  curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  const WebTransfer::Fault fault = request.transfer_->fault;
  ReleaseTransfer(std::move(request.transfer_));
  request.responseCode_ = status;
  request.uploadedBytes_ = uint64_t(std::max<curl_off_t>(uploaded, 0));
  if (request.owner_ != nullptr || !request.owned_) {
    if (fault != WebTransfer::Fault::None) {
      // What arrived is cut short: drop it rather than hand out a part as if it were the body.
      if (request.download_) request.download_->data_ = std::string();
      request.FinishWithError(WebRequest::Result::ConnectionError,
                              fault == WebTransfer::Fault::BodyLimit
                                  ? "the answer from " + request.url_ + " exceeds the limit of " +
                                        std::to_string(request.maxBodyBytes_) + " bytes"
                                  : "out of memory receiving " + request.url_);
    } else if (code != CURLE_OK) {
      request.FinishWithError(WebRequest::Result::ConnectionError, curl_easy_strerror(code));
    } else if (status >= 400) {
      request.state_ = WebRequest::State::Done;
      request.result_ = WebRequest::Result::ProtocolError;
      std::string_view reason = request.reason_.empty() ? StandardReason(status) : std::string_view(request.reason_);
      request.error_ = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason);
      if (request.download_) request.download_->done_ = true;
    } else {
      CompleteDownload(request);
    }
    request.deliveryPending_ = true;
    ready_.push_back(std::move(self));
  } else {
    // The owner went away while the answer arrived; never decode or deliver for it.
    request.FinishWithError(WebRequest::Result::ConnectionError, std::string(kAborted));
    request.operation_.reset();
  }
}

void WebMulti::Impl::Stall(WebRequest& request) {
  auto self = Take(request);
  CURL* easy = request.transfer_->easy;
  char* effective = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);  // the host of the last redirect
  std::string host = ParseUrl(effective ? effective : request.url_.c_str()).host;
  if (host.empty()) host = request.url_;
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  ReleaseTransfer(std::move(request.transfer_));
  request.responseCode_ = status;
  request.FinishWithError(WebRequest::Result::ConnectionError,
                          "no data for " + SecondsText(stallLimit_) + " s from " + host);
  request.deliveryPending_ = true;
  ready_.push_back(std::move(self));
}

void WebMulti::Impl::Overrun(WebRequest& request) {
  auto self = Take(request);
  long status = 0;
  curl_easy_getinfo(request.transfer_->easy, CURLINFO_RESPONSE_CODE, &status);
  ReleaseTransfer(std::move(request.transfer_));
  request.responseCode_ = status;
  if (request.download_) request.download_->data_ = std::string();
  request.FinishWithError(WebRequest::Result::ConnectionError, "the transfer of " + request.url_ +
                                                                   " took longer than " +
                                                                   SecondsText(request.transferLimit_) + " s");
  request.deliveryPending_ = true;
  ready_.push_back(std::move(self));
}

void WebMulti::Impl::CheckStalls() {
  const double now = Now();
  for (size_t i = 0; i < running_.size();) {
    WebRequest& request = *running_[i];
    WebTransfer* transfer = request.transfer_.get();
    if (!transfer) {
      ++i;
      continue;
    }
    if (request.upload_) {
      curl_off_t uploaded = 0;
      curl_easy_getinfo(transfer->easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
      if (uploaded != transfer->lastUploaded) {
        transfer->lastUploaded = uploaded;
        transfer->gotBytes = true;
      }
    }
    if (request.transferLimit_ > 0 && now - transfer->startedAt >= request.transferLimit_) {
      Overrun(request);  // moves another request into place i
      continue;
    }
    if (transfer->gotBytes) {
      transfer->gotBytes = false;
      transfer->lastActivity = now;
    } else if (stallLimit_ > 0 && now - transfer->lastActivity >= stallLimit_) {
      Stall(request);  // moves another request into place i
      continue;
    }
    ++i;
  }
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

void WebMulti::Impl::Poll() {
  for (size_t i = 0; i < running_.size();) {
    WebRequest& request = *running_[i];
    if (request.owned_ && request.owner_ == nullptr) {
      Cancel(request);  // moves another request into place i
    } else if (request.queued_) {
      ++i;
    } else if (!request.transfer_) {
      ReadFile(request);
    } else {
      if (request.operation_) request.operation_->SetProgress(request.downloadProgress());
      ++i;
    }
  }
  if (startPending_) StartQueued();
  if (transfers_ > 0) {
    int stillRunning = 0;
    curl_multi_perform(multi_, &stillRunning);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      WebRequest* request = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
      if (request) Finish(*request, message->data.result);
    }
    // After the transfer step, so that bytes which were waiting in the socket count.
    CheckStalls();
  }
  if (startPending_) {
    // The connections freed in this poll go to waiting requests at once; their connects begin
    // now rather than a frame later.
    const size_t before = transfers_;
    StartQueued();
    int stillRunning = 0;
    if (transfers_ > before) curl_multi_perform(multi_, &stillRunning);
  }
  Deliver();
}

void WebMulti::Impl::Deliver() {
  if (ready_.empty()) return;
  // A callback may poll again (PumpUntilDone); it then delivers what finished in its own batch.
  std::vector<std::shared_ptr<WebRequest>> batch;
  batch.swap(ready_);
  for (auto& request : batch) {
    if (!request->deliveryPending_) continue;
    request->deliveryPending_ = false;
    auto operation = std::move(request->operation_);
    // An earlier callback of this batch may have destroyed the owner.
    if (request->owned_ && request->owner_ == nullptr) continue;
    if (operation) operation->Complete();
  }
  batch.clear();
  if (ready_.empty()) ready_.swap(batch);  // keep the capacity for the next frames
}

bool WebMulti::Impl::PumpUntilDone(WebRequest& request, double timeoutSeconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::max(timeoutSeconds, 0.0)));
  for (;;) {
    Poll();
    if (request.isDone() && !request.deliveryPending_) return true;
    if (request.state_ == WebRequest::State::Idle) return false;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    Wait(std::min(std::chrono::duration<double>(deadline - now).count(), 0.1));
  }
}

void WebMulti::Impl::Wait(double maxSeconds) {
  // File reads, deliveries and requests that may start are due at the next poll: nothing to
  // wait for then.
  const size_t fileReads = running_.size() - transfers_ - queued_;
  if (transfers_ == 0 || !ready_.empty() || fileReads > 0 || startPending_) return;
  const int ms = int(std::clamp(maxSeconds * 1000.0, 1.0, 3600000.0));
  curl_multi_poll(multi_, nullptr, 0, ms, nullptr);
}

void WebMulti::Impl::Push() {
  if (transfers_ == 0) return;
  int stillRunning = 0;
  curl_multi_perform(multi_, &stillRunning);
  // A transfer that ended in this step is finished now (Wait must not sleep on it) and
  // delivered at the next poll.
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    WebRequest* request = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
    if (request) Finish(*request, message->data.result);
  }
}

size_t WebMulti::Impl::OnBody(char* data, size_t size, size_t count, void* user) noexcept {
  auto* request = static_cast<WebRequest*>(user);
  WebTransfer& transfer = *request->transfer_;
  const size_t bytes = size * count;
  transfer.gotBytes = true;
  if (request->maxBodyBytes_ > 0 && request->downloadedBytes_ + bytes > request->maxBodyBytes_) {
    transfer.fault = WebTransfer::Fault::BodyLimit;
    return bytes == 0 ? 1 : 0;  // any count but `bytes` makes libcurl stop the transfer
  }
  request->downloadedBytes_ += bytes;
  if (DownloadHandler* handler = request->download_.get()) {
    try {
      std::string& buffer = handler->data_;
      const size_t needed = buffer.size() + bytes;
      if (needed > buffer.capacity() && handler->announced_ > buffer.capacity()) {
        // Grow toward the announced length, but never past four times what has really arrived:
        // an honest large answer ends in a buffer of its own size (no doubling past it), a lying
        // header costs little.
        const uint64_t target =
            std::min<uint64_t>(handler->announced_, std::max<uint64_t>(needed, 4 * uint64_t(buffer.size())));
        buffer.reserve(size_t(std::max<uint64_t>(target, needed)));
      }
      buffer.append(data, bytes);
    } catch (...) {
      transfer.fault = WebTransfer::Fault::OutOfMemory;
      return bytes == 0 ? 1 : 0;
    }
  }
  return bytes;
}

bool WebMulti::Impl::ReadHeader(WebRequest& r, std::string_view text) {
  WebRequest* request = &r;
  request->transfer_->gotBytes = true;
  const std::string_view line = Trim(text);
  if (line.starts_with("HTTP/")) {
    // A new answer (after a redirect or an interim 1xx): forget the previous one's headers.
    request->responseHeaders_.clear();
    request->reason_.clear();
    const size_t codeStart = line.find(' ');
    request->transfer_->status = 0;
    if (codeStart != std::string_view::npos) {
      for (size_t i = codeStart + 1; i < line.size() && i < codeStart + 4 && line[i] >= '0' && line[i] <= '9'; ++i)
        request->transfer_->status = request->transfer_->status * 10 + (line[i] - '0');
      const size_t reasonStart = line.find(' ', codeStart + 1);
      if (reasonStart != std::string_view::npos) request->reason_ = Trim(line.substr(reasonStart + 1));
    }
    if (request->download_) {
      request->download_->data_.clear();
      request->download_->announced_ = 0;
    }
    request->downloadedBytes_ = 0;
    return true;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return true;
  const std::string_view name = Trim(line.substr(0, colon));
  const std::string_view value = Trim(line.substr(colon + 1));
  request->responseHeaders_.emplace_back(std::string(name), std::string(value));
  if (EqualsIgnoreCase(name, "Content-Length")) {
    uint64_t length = 0;
    bool valid = !value.empty();
    for (char c : value) {
      if (c < '0' || c > '9' || length > (uint64_t(1) << 50)) {
        valid = false;
        break;
      }
      length = length * 10 + uint64_t(c - '0');
    }
    // Refused before a byte of the body arrives; a redirect's own body is never kept, and the
    // answer to HEAD has none.
    const bool redirect = request->transfer_->status >= 300 && request->transfer_->status < 400;
    const bool bodyless = redirect || request->method_ == "HEAD";
    if (valid && !bodyless && request->maxBodyBytes_ > 0 && length > request->maxBodyBytes_) {
      request->transfer_->fault = WebTransfer::Fault::BodyLimit;
      return false;
    }
    if (valid && request->download_) {
      request->download_->announced_ = length;
      // The header is the peer's word: only so much is reserved before the bytes arrive.
      request->download_->data_.reserve(size_t(std::min(length, kMaxReserve)));
    }
  }
  return true;
}

size_t WebMulti::Impl::OnHeader(char* data, size_t size, size_t count, void* user) noexcept {
  auto* request = static_cast<WebRequest*>(user);
  const size_t bytes = size * count;
  try {
    return ReadHeader(*request, std::string_view(data, bytes)) ? bytes : 0;
  } catch (...) {
    request->transfer_->fault = WebTransfer::Fault::OutOfMemory;
    return 0;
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
bool WebMulti::PumpUntilDone(WebRequest& request, double timeoutSeconds) {
  return Impl::Instance().PumpUntilDone(request, timeoutSeconds);
}
void WebMulti::Wait(double maxSeconds) { Impl::Instance().Wait(maxSeconds); }
void WebMulti::Push() { Impl::Instance().Push(); }
size_t WebMulti::runningCount() const { return Impl::Instance().runningCount(); }
size_t WebMulti::queuedCount() const { return Impl::Instance().queuedCount(); }
bool WebMulti::CloseIdleConnections() { return Impl::Instance().CloseIdleConnections(); }
long WebMulti::maxPerHost() const { return Impl::Instance().maxPerHost(); }
long WebMulti::maxTotal() const { return Impl::Instance().maxTotal(); }
void WebMulti::SetMaxPerHost(long count) { Impl::Instance().SetMaxPerHost(count); }
void WebMulti::SetMaxTotal(long count) { Impl::Instance().SetMaxTotal(count); }
double WebMulti::stallLimit() const { return Impl::Instance().stallLimit(); }
void WebMulti::SetStallLimit(double seconds) { Impl::Instance().SetStallLimit(seconds); }

}  // namespace detail

// ---- The parts of WebRequest that hold the transfer ----

WebRequest::WebRequest(Key, std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

WebRequest::~WebRequest() {
  // A running request is held by the machinery, so only an idle or finished one ends here, and
  // those hold no transfer; this only guards against a future path that keeps one.
  if (transfer_) detail::WebMulti::Impl::Instance().ReleaseTransfer(std::move(transfer_));
}

float WebRequest::downloadProgress() const {
  if (state_ == State::Done) return 1.0f;
  if (!transfer_) return 0.0f;
  curl_off_t total = -1;
  curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  if (total <= 0) return 0.0f;
  return std::min(1.0f, float(double(downloadedBytes_) / double(total)));
}

uint64_t WebRequest::uploadedBytes() const {
  if (!transfer_) return uploadedBytes_;
  curl_off_t uploaded = 0;
  curl_easy_getinfo(transfer_->easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  return uint64_t(std::max<curl_off_t>(uploaded, 0));
}

}  // namespace engine
