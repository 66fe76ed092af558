#include "engine/web/WebRequest.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <unordered_map>

#include "engine/io/Files.h"
#include "engine/loop/Engine.h"

namespace engine {

namespace {

constexpr std::string_view kAborted = "Request aborted";
constexpr long kMaxRedirects = 32;
constexpr size_t kMaxPooledTransfers = 64;
// A body announced larger than this is not reserved up front (the header is the peer's word).
constexpr uint64_t kMaxReserve = 64ull << 20;

WebRequest::TextureDecoder g_textureDecoder = nullptr;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// RFC 9110 token: what header names and methods are made of.
bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
    if (!ok || c == '\0') return false;
  }
  return true;
}

bool IsFileUrl(std::string_view url) { return url.starts_with('/') || StartsWithIgnoreCase(url, "file://"); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "file:///a/b%20c" and "file://localhost/a" name "/a/b c" and "/a"; a plain path is taken as is.
std::string FilePathOf(std::string_view url) {
  if (url.starts_with('/')) return std::string(url);
  std::string_view rest = url.substr(7);
  if (StartsWithIgnoreCase(rest, "localhost/")) rest.remove_prefix(9);
  std::string path;
  path.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size()) {
      const int hi = HexValue(rest[i + 1]), lo = HexValue(rest[i + 2]);
      if (hi >= 0 && lo >= 0) {
        path.push_back(char(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    path.push_back(rest[i]);
  }
  return path;
}

std::string_view StandardReason(long code) {
  switch (code) {
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "Unknown HTTP Error";
  }
}

// Reads a file straight into the string a download handler keeps, so a packaged file is not
// copied on its way either.
bool ReadWholeFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const size_t expected = ::fstat(fd, &info) == 0 && info.st_size > 0 ? size_t(info.st_size) : 0;
  out.resize(expected);
  size_t used = 0;
  bool ok = true;
  for (;;) {
    ssize_t got;
    if (used < out.size()) {
      got = ::read(fd, out.data() + used, out.size() - used);
    } else {
      // At the expected end (or with no size known): see whether more follows before growing.
      char chunk[16 * 1024];
      got = ::read(fd, chunk, sizeof(chunk));
      if (got > 0) {
        out.resize(used);
        out.append(chunk, size_t(got));
        out.resize(std::max(out.size(), 2 * out.size()));
      }
    }
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    used += size_t(got);
  }
  ::close(fd);
  out.resize(used);
  return ok;
}

}  // namespace

// ---- The curl side ----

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

class WebMulti {
 public:
  // Never destroyed: requests held in static storage may finish after other statics are gone.
  static WebMulti& Instance() {
    static WebMulti* instance = new WebMulti;
    return *instance;
  }

  void Start(std::shared_ptr<WebRequest> request);
  void Abort(WebRequest& request);
  void ReleaseTransfer(std::unique_ptr<WebTransfer> transfer);
  void Poll();
  void Push();
  bool PumpUntilDone(WebRequest& request, double timeoutSeconds);
  void Wait(double maxSeconds);
  size_t runningCount() const { return running_.size(); }
  size_t queuedCount() const { return queued_; }
  void SetMaxIdleConnections(long count) {
    maxIdle_ = std::max(count, 1L);
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, maxIdle_);
  }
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
    explicit HookToken(WebMulti* multi) : multi(multi) {}
    ~HookToken() { multi->hooked_ = false; }
    WebMulti* multi;
  };

  // The transfers of one host and the requests waiting for one of its connections, in send order.
  // Entries of requests that ended while waiting are skipped when they come up.
  struct Host {
    long active = 0;
    std::deque<std::shared_ptr<WebRequest>> waiting;
  };

  WebMulti() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = NewMulti();
    running_.reserve(64);
    ready_.reserve(64);
  }

  CURLM* NewMulti() const {
    CURLM* multi = curl_multi_init();
    if (!multi) throw std::runtime_error("curl_multi_init failed");
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, maxIdle_);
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
  long maxIdle_ = 64;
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

bool WebMulti::CloseIdleConnections() {
  if (transfers_ > 0) return false;
  // The connection cache belongs to the multi handle: a fresh one starts with none.
  curl_multi_cleanup(multi_);
  multi_ = NewMulti();
  return true;
}

void WebMulti::EnsureHooked() {
  if (hooked_) return;
  Engine* engine = Engine::Current();
  if (!engine) return;
  auto token = std::make_shared<HookToken>(this);
  engine->AddFrameHook(FramePhase::Tasks, [token] { token->multi->Poll(); });
  hooked_ = true;
}

double WebMulti::Now() {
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

std::unique_ptr<WebTransfer> WebMulti::AcquireTransfer() {
  if (!idle_.empty()) {
    auto transfer = std::move(idle_.back());
    idle_.pop_back();
    return transfer;
  }
  auto transfer = std::make_unique<WebTransfer>();
  if (!transfer->easy) return nullptr;
  return transfer;
}

void WebMulti::ReleaseTransfer(std::unique_ptr<WebTransfer> transfer) {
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

std::string WebMulti::Configure(WebRequest& request, WebTransfer& transfer) {
  CURL* easy = transfer.easy;
  WebRequest* self = &request;
  bool ok = curl_easy_setopt(easy, CURLOPT_URL, request.url_.c_str()) == CURLE_OK;
  curl_easy_setopt(easy, CURLOPT_PRIVATE, self);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebMulti::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, self);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &WebMulti::OnHeader);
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
    const std::string& type = request.upload_->contentType();
    if (!addLine(type.empty() ? std::string("Content-Type:") : "Content-Type: " + type)) return "Out of memory";
  }
  // No waiting for "100 Continue": servers that never send it would stall every upload.
  if (!hasExpect && !addLine("Expect:")) return "Out of memory";
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headers);
  return {};
}

void WebMulti::Start(std::shared_ptr<WebRequest> request) {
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

void WebMulti::Activate(WebRequest& r, Host& host) {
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

void WebMulti::StartQueued() {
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

std::shared_ptr<WebRequest> WebMulti::Take(WebRequest& request) {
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

void WebMulti::Abort(WebRequest& request) {
  auto self = Take(request);
  ReleaseTransfer(std::move(request.transfer_));
  request.FinishWithError(WebRequest::Result::ConnectionError, std::string(kAborted));
  request.deliveryPending_ = true;
  ready_.push_back(std::move(self));
}

void WebMulti::Cancel(WebRequest& request) {
  auto self = Take(request);
  ReleaseTransfer(std::move(request.transfer_));
  request.FinishWithError(WebRequest::Result::ConnectionError, std::string(kAborted));
  request.operation_.reset();  // never completed: nothing awaiting it runs
}

void WebMulti::CompleteDownload(WebRequest& request) {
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

void WebMulti::Finish(WebRequest& request, CURLcode code) {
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

void WebMulti::Stall(WebRequest& request) {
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

void WebMulti::Overrun(WebRequest& request) {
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

void WebMulti::CheckStalls() {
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

void WebMulti::ReadFile(WebRequest& request) {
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

void WebMulti::Poll() {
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

void WebMulti::Deliver() {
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

bool WebMulti::PumpUntilDone(WebRequest& request, double timeoutSeconds) {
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

void WebMulti::Push() {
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

void WebMulti::Wait(double maxSeconds) {
  // File reads, deliveries and requests that may start are due at the next poll: nothing to
  // wait for then.
  const size_t fileReads = running_.size() - transfers_ - queued_;
  if (transfers_ == 0 || !ready_.empty() || fileReads > 0 || startPending_) return;
  const int ms = int(std::clamp(maxSeconds * 1000.0, 1.0, 3600000.0));
  curl_multi_poll(multi_, nullptr, 0, ms, nullptr);
}

size_t WebMulti::OnBody(char* data, size_t size, size_t count, void* user) noexcept {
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

bool WebMulti::ReadHeader(WebRequest& r, std::string_view text) {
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

size_t WebMulti::OnHeader(char* data, size_t size, size_t count, void* user) noexcept {
  auto* request = static_cast<WebRequest*>(user);
  const size_t bytes = size * count;
  try {
    return ReadHeader(*request, std::string_view(data, bytes)) ? bytes : 0;
  } catch (...) {
    request->transfer_->fault = WebTransfer::Fault::OutOfMemory;
    return 0;
  }
}

}  // namespace detail


// ---- Handlers ----

std::string DownloadHandlerTexture::CompleteContent() {
  WebRequest::TextureDecoder decoder = WebRequest::textureDecoder();
  if (!decoder) return "No texture decoder is registered";
  Object* texture = decoder(std::span<const uint8_t>(data()), readable_);
  if (!texture) return "Cannot decode the texture data";
  texture_ = Ref<Object>(texture);
  return {};
}

// ---- WebRequest ----

std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::string method) {
  auto request = std::make_shared<WebRequest>(Key{}, std::move(url), "GET");
  request->SetMethod(std::move(method));
  return request;
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  auto request = Create(std::move(url), "GET");
  request->download_ = std::make_unique<DownloadHandlerBuffer>();
  return request;
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url, bool readable) {
  auto request = Create(std::move(url), "GET");
  request->download_ = std::make_unique<DownloadHandlerTexture>(readable);
  return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<uint8_t> body) {
  auto request = Create(std::move(url), "POST");
  request->upload_ = std::make_unique<UploadHandlerRaw>(std::move(body));
  request->download_ = std::make_unique<DownloadHandlerBuffer>();
  return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string_view body) {
  return Post(std::move(url), std::vector<uint8_t>(body.begin(), body.end()));
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::vector<uint8_t> body) {
  auto request = Create(std::move(url), "PUT");
  request->upload_ = std::make_unique<UploadHandlerRaw>(std::move(body));
  request->download_ = std::make_unique<DownloadHandlerBuffer>();
  return request;
}

std::shared_ptr<WebRequest> WebRequest::Put(std::string url, std::string_view body) {
  return Put(std::move(url), std::vector<uint8_t>(body.begin(), body.end()));
}

WebRequest::WebRequest(Key, std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

WebRequest::~WebRequest() {
  // A running request is held by the machinery, so only an idle or finished one ends here, and
  // those hold no transfer; this only guards against a future path that keeps one.
  if (transfer_) detail::WebMulti::Instance().ReleaseTransfer(std::move(transfer_));
}

void WebRequest::RequireModifiable() const {
  if (disposed_) throw std::logic_error("WebRequest: used after Dispose");
  if (state_ != State::Idle) throw std::logic_error("WebRequest: cannot change a request once it has been sent");
}

void WebRequest::SetUrl(std::string url) {
  RequireModifiable();
  url_ = std::move(url);
}

void WebRequest::SetMethod(std::string method) {
  RequireModifiable();
  if (!IsToken(method)) throw std::invalid_argument("WebRequest: invalid method \"" + method + "\"");
  method_ = std::move(method);
}

void WebRequest::SetTimeout(int seconds) {
  RequireModifiable();
  timeout_ = std::max(seconds, 0);
}

void WebRequest::SetMaxBodyBytes(uint64_t bytes) {
  RequireModifiable();
  maxBodyBytes_ = bytes;
}

void WebRequest::SetTransferLimit(double seconds) {
  RequireModifiable();
  transferLimit_ = seconds > 0 && std::isfinite(seconds) ? seconds : 0.0;
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  RequireModifiable();
  if (!IsToken(name)) throw std::invalid_argument("WebRequest: invalid header name \"" + std::string(name) + "\"");
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    throw std::invalid_argument("WebRequest: header value of \"" + std::string(name) + "\" holds a line break");
  value = Trim(value);
  for (auto& [existing, text] : requestHeaders_) {
    if (EqualsIgnoreCase(existing, name)) {
      text = std::string(value);
      return;
    }
  }
  requestHeaders_.emplace_back(std::string(name), std::string(value));
}

std::string WebRequest::GetRequestHeader(std::string_view name) const {
  for (const auto& [existing, value] : requestHeaders_)
    if (EqualsIgnoreCase(existing, name)) return value;
  return {};
}

void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
  RequireModifiable();
  download_ = std::move(handler);
}

void WebRequest::SetUploadHandler(std::unique_ptr<UploadHandlerRaw> handler) {
  RequireModifiable();
  upload_ = std::move(handler);
}

void WebRequest::SetOwner(Ref<Object> owner) {
  owner_ = owner;
  owned_ = owner != nullptr;
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
  if (disposed_) throw std::logic_error("WebRequest: used after Dispose");
  if (state_ != State::Idle) throw std::logic_error("WebRequest: already sent");
  auto operation = std::make_shared<WebRequestAsyncOperation>(shared_from_this());
  operation_ = operation;
  state_ = State::Running;
  detail::WebMulti::Instance().Start(shared_from_this());
  return operation;
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest(Ref<Object> owner) {
  SetOwner(owner);
  return SendWebRequest();
}

void WebRequest::Abort() {
  if (state_ == State::Running) detail::WebMulti::Instance().Abort(*this);
}

void WebRequest::Dispose() {
  if (disposed_) return;
  Abort();
  disposed_ = true;
  download_.reset();
  upload_.reset();
  requestHeaders_.clear();
  requestHeaders_.shrink_to_fit();
}

void WebRequest::FinishWithError(Result result, std::string error) {
  state_ = State::Done;
  result_ = result;
  error_ = std::move(error);
}

float WebRequest::downloadProgress() const {
  if (state_ == State::Done) return 1.0f;
  if (!transfer_) return 0.0f;
  curl_off_t total = -1;
  curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
  if (total <= 0) return 0.0f;
  return std::min(1.0f, float(double(downloadedBytes_) / double(total)));
}

float WebRequest::uploadProgress() const {
  if (state_ == State::Done) return 1.0f;
  if (!transfer_ || !upload_ || upload_->data().empty()) return 0.0f;
  return std::min(1.0f, float(double(uploadedBytes()) / double(upload_->data().size())));
}

uint64_t WebRequest::uploadedBytes() const {
  if (!transfer_) return uploadedBytes_;
  curl_off_t uploaded = 0;
  curl_easy_getinfo(transfer_->easy, CURLINFO_SIZE_UPLOAD_T, &uploaded);
  return uint64_t(std::max<curl_off_t>(uploaded, 0));
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
  std::string joined;
  bool found = false;
  for (const auto& [existing, value] : responseHeaders_) {
    if (!EqualsIgnoreCase(existing, name)) continue;
    if (found) joined += ", ";
    joined += value;
    found = true;
  }
  return joined;
}

void WebRequest::SetTextureDecoder(TextureDecoder decoder) { g_textureDecoder = decoder; }
WebRequest::TextureDecoder WebRequest::textureDecoder() { return g_textureDecoder; }

// ---- WebRequests ----

void WebRequests::Poll() { detail::WebMulti::Instance().Poll(); }

bool WebRequests::PumpUntilDone(WebRequest& request, double timeoutSeconds) {
  return detail::WebMulti::Instance().PumpUntilDone(request, timeoutSeconds);
}

void WebRequests::Wait(double maxSeconds) { detail::WebMulti::Instance().Wait(maxSeconds); }
void WebRequests::Push() { detail::WebMulti::Instance().Push(); }

size_t WebRequests::runningCount() { return detail::WebMulti::Instance().runningCount(); }

size_t WebRequests::queuedCount() { return detail::WebMulti::Instance().queuedCount(); }

void WebRequests::SetMaxConnectionsPerHost(long count) { detail::WebMulti::Instance().SetMaxPerHost(count); }

long WebRequests::maxConnectionsPerHost() { return detail::WebMulti::Instance().maxPerHost(); }

void WebRequests::SetMaxConnections(long count) { detail::WebMulti::Instance().SetMaxTotal(count); }

long WebRequests::maxConnections() { return detail::WebMulti::Instance().maxTotal(); }

void WebRequests::SetStallLimit(double seconds) { detail::WebMulti::Instance().SetStallLimit(seconds); }

double WebRequests::stallLimit() { return detail::WebMulti::Instance().stallLimit(); }

void WebRequests::SetMaxIdleConnections(long count) { detail::WebMulti::Instance().SetMaxIdleConnections(count); }

bool WebRequests::CloseIdleConnections() { return detail::WebMulti::Instance().CloseIdleConnections(); }

}  // namespace engine
