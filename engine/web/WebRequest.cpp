/*
 * Builds, configures and starts web requests, and supplies the text and file helpers they need.
 * The factories make an Idle request and attach its handlers; the setters for url, method,
 * headers, limits and handlers work until SendWebRequest marks it Running and passes it to the
 * shared WebMulti. FinishWithError records a failed end, and Dispose aborts a running transfer and
 * drops the handlers. WebRequests forwards to the same WebMulti, so its calls concern the requests
 * as a group.
 */
#include "engine/web/WebRequest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/web/WebTransport.h"

namespace engine {

namespace {

// One decoder for the whole program. It has to be set before a texture download completes; while
// it is null, CompleteContent returns an error.
WebRequest::TextureDecoder g_textureDecoder = nullptr;

}  // namespace

namespace detail {

// Folds ASCII letters alone, so unlike tolower the result does not depend on the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Besides settling unequal lengths early, this keeps b[i] in range in the loop.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Returns a view into the caller's text, which must outlive it. Line ends are stripped at the back
// but not at the front.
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
    // strchr also finds the zero that ends its set, so '\0' would count as allowed here; the next
    // test rejects it.
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
    if (!ok || c == '\0') return false;
  }
  return true;
}

bool IsFileUrl(std::string_view url) { return url.starts_with('/') || StartsWithIgnoreCase(url, "file://"); }

// Gives 0 to 15, or -1 for a character that is not a hex digit: 'B' is 11.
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
  // Takes off 9 of the 10 matched characters, so the slash stays and the path remains absolute.
  if (StartsWithIgnoreCase(rest, "localhost/")) rest.remove_prefix(9);
  std::string path;
  path.reserve(rest.size());
  for (size_t i = 0; i < rest.size(); ++i) {
    // For "%20" hi is 2 and lo is 0, giving 32, a space. A percent sign without two hex digits
    // after it, as in "50%", is kept as it stands.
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

// Covers error codes; others, 200 included, get the default text. The views point to literals, so
// they stay valid.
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
  // The size is a hint. It is 0 when fstat fails or reports none, and the loop then finds the
  // length by reading.
  const size_t expected = ::fstat(fd, &info) == 0 && info.st_size > 0 ? size_t(info.st_size) : 0;
  out.resize(expected);
  size_t used = 0;
  bool ok = true;
  for (;;) {
    ssize_t got;
    // A file of 100 bytes is read straight into out; the next read goes to the chunk, returns 0
    // and ends the loop without out having grown.
    if (used < out.size()) {
      got = ::read(fd, out.data() + used, out.size() - used);
    } else {
      // At the expected end (or with no size known): see whether more follows before growing.
      char chunk[16 * 1024];
      got = ::read(fd, chunk, sizeof(chunk));
      if (got > 0) {
        out.resize(used);
        out.append(chunk, size_t(got));
        // Doubling lets later reads go directly into out again. With 100 bytes expected and 50
        // more found, out holds 150 and grows to 300, while used becomes 150 below.
        out.resize(std::max(out.size(), 2 * out.size()));
      }
    }
    if (got == 0) break;
    if (got < 0) {
      // A signal interrupted the read before it delivered data, so it is tried again.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    used += size_t(got);
  }
  ::close(fd);
  // Cuts off the part not filled. After a read error out keeps what was read so far, and the
  // result is false.
  out.resize(used);
  return ok;
}

}  // namespace detail

// ---- Handlers ----

std::string DownloadHandlerTexture::CompleteContent() {
  // An empty result means success; other text is the error.
  WebRequest::TextureDecoder decoder = WebRequest::textureDecoder();
  if (!decoder) return "No texture decoder is registered";
  Object* texture = decoder(std::span<const uint8_t>(data()), readable_);
  if (!texture) return "Cannot decode the texture data";
  texture_ = Ref<Object>(texture);
  return {};
}

// ---- WebRequest ----

std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::string method) {
  // The fixed "GET" is a placeholder until SetMethod has checked the caller's method. An invalid
  // one throws, and the caller gets no request.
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
  // The bytes are copied unchanged, with no terminator added.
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

// Keeps a request from changing under a running transfer. Nothing here sets the state back to
// Idle, so a request can be sent once.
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
  if (!detail::IsToken(method)) throw std::invalid_argument("WebRequest: invalid method \"" + method + "\"");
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
  // Zero, negative numbers, NaN and infinity are stored as 0.0; 2.5 stays 2.5.
  transferLimit_ = seconds > 0 && std::isfinite(seconds) ? seconds : 0.0;
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  RequireModifiable();
  if (!detail::IsToken(name)) throw std::invalid_argument("WebRequest: invalid header name \"" + std::string(name) + "\"");
  // The length 3 is needed because the set contains a zero, which would otherwise end it. The test
  // runs before Trim, so a line break at the end is refused and not quietly removed.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    throw std::invalid_argument("WebRequest: header value of \"" + std::string(name) + "\" holds a line break");
  value = detail::Trim(value);
  // A name already present in any case keeps its spelling and place: "accept" set after "Accept"
  // changes the value of "Accept".
  for (auto& [existing, text] : requestHeaders_) {
    if (detail::EqualsIgnoreCase(existing, name)) {
      text = std::string(value);
      return;
    }
  }
  requestHeaders_.emplace_back(std::string(name), std::string(value));
}

std::string WebRequest::GetRequestHeader(std::string_view name) const {
  for (const auto& [existing, value] : requestHeaders_)
    if (detail::EqualsIgnoreCase(existing, name)) return value;
  return {};
}

void WebRequest::SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
  RequireModifiable();
  // The request owns the handler. The previous one is destroyed, and null leaves none.
  download_ = std::move(handler);
}

void WebRequest::SetUploadHandler(std::unique_ptr<UploadHandlerRaw> handler) {
  RequireModifiable();
  upload_ = std::move(handler);
}

void WebRequest::SetOwner(Ref<Object> owner) {
  owner_ = owner;
  // Remembers that an owner was given, so one destroyed later can be told from none at all.
  owned_ = owner != nullptr;
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest() {
  if (disposed_) throw std::logic_error("WebRequest: used after Dispose");
  if (state_ != State::Idle) throw std::logic_error("WebRequest: already sent");
  auto operation = std::make_shared<WebRequestAsyncOperation>(shared_from_this());
  operation_ = operation;
  // Has to precede Start: set afterwards, it would overwrite Done if the request ended within that
  // call.
  state_ = State::Running;
  detail::WebMulti::Instance().Start(shared_from_this());
  return operation;
}

std::shared_ptr<WebRequestAsyncOperation> WebRequest::SendWebRequest(Ref<Object> owner) {
  SetOwner(owner);
  return SendWebRequest();
}

void WebRequest::Abort() {
  // Does nothing before sending or after the end, so Dispose can call it in either state.
  if (state_ == State::Running) detail::WebMulti::Instance().Abort(*this);
}

void WebRequest::Dispose() {
  if (disposed_) return;
  // Comes before the handlers are released, so the transfer is stopped while they still exist.
  Abort();
  disposed_ = true;
  download_.reset();
  upload_.reset();
  requestHeaders_.clear();
  // clear() alone keeps the vector's capacity.
  requestHeaders_.shrink_to_fit();
}

void WebRequest::FinishWithError(Result result, std::string error) {
  state_ = State::Done;
  result_ = result;
  error_ = std::move(error);
}

float WebRequest::uploadProgress() const {
  // Done counts as 1 after a failure too. Otherwise 256 of 1024 bytes gives 0.25, and no transfer
  // or no body gives 0.
  if (state_ == State::Done) return 1.0f;
  if (!transfer_ || !upload_ || upload_->data().empty()) return 0.0f;
  return std::min(1.0f, float(double(uploadedBytes()) / double(upload_->data().size())));
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
  std::string joined;
  bool found = false;
  for (const auto& [existing, value] : responseHeaders_) {
    if (!detail::EqualsIgnoreCase(existing, name)) continue;
    // Values "a" and "b" give "a, b". The flag is used instead of joined.empty() so that an empty
    // first value still gets its separator.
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

// The limit is kept in the shared WebMulti and not in a single request.
void WebRequests::SetMaxConnectionsPerHost(long count) { detail::WebMulti::Instance().SetMaxPerHost(count); }

long WebRequests::maxConnectionsPerHost() { return detail::WebMulti::Instance().maxPerHost(); }

void WebRequests::SetMaxConnections(long count) { detail::WebMulti::Instance().SetMaxTotal(count); }

long WebRequests::maxConnections() { return detail::WebMulti::Instance().maxTotal(); }

void WebRequests::SetStallLimit(double seconds) { detail::WebMulti::Instance().SetStallLimit(seconds); }

double WebRequests::stallLimit() { return detail::WebMulti::Instance().stallLimit(); }

bool WebRequests::CloseIdleConnections() { return detail::WebMulti::Instance().CloseIdleConnections(); }

}  // namespace engine
