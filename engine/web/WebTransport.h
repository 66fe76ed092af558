#pragma once
// The transport behind WebRequest (engine/web only): libcurl natively (WebTransport.cpp), the
// browser's fetch in the browser build (WebTransport_web.cpp). Each transport defines
// WebMulti::Impl and the parts of WebRequest that hold its transfer (constructor, destructor,
// progress); the text helpers both share are defined in WebRequest.cpp.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class WebRequest;

namespace detail {

inline constexpr std::string_view kAborted = "Request aborted";
// A body announced larger than this is not reserved up front (the header is the peer's word).
inline constexpr uint64_t kMaxReserve = 64ull << 20;

char Lower(char c);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
std::string_view Trim(std::string_view text);
// An absolute path or a file:// URL: read from the file system.
bool IsFileUrl(std::string_view url);
// "file:///a/b%20c" and "file://localhost/a" name "/a/b c" and "/a"; a plain path is taken as is.
std::string FilePathOf(std::string_view url);
std::string_view StandardReason(long code);
// Reads a file straight into the string a download handler keeps.
bool ReadWholeFile(const std::string& path, std::string& out);

// Friend of WebRequest; its Impl (a member) reaches the request's state through it.
class WebMulti {
 public:
  static WebMulti& Instance();
  void Start(std::shared_ptr<WebRequest> request);
  void Abort(WebRequest& request);
  void Poll();
  bool PumpUntilDone(WebRequest& request, double timeoutSeconds);
  void Wait(double maxSeconds);
  void Push();
  size_t runningCount() const;
  size_t queuedCount() const;
  bool CloseIdleConnections();
  long maxPerHost() const;
  long maxTotal() const;
  void SetMaxPerHost(long count);
  void SetMaxTotal(long count);
  double stallLimit() const;
  void SetStallLimit(double seconds);

  class Impl;
};

}  // namespace detail
}  // namespace engine
