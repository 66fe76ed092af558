#pragma once
// WebRequest: one HTTP(S) request or packaged-file read, created per use and held by shared_ptr.
//
//   auto request = WebRequest::Get(url);
//   request->SetTimeout(10);
//   auto sending = request->SendWebRequest(this);  // `this`: the owning behaviour
//   co_await sending;                              // awaited as a named value
//   if (request->result() == WebRequest::Result::Success) Use(request->downloadHandler()->TakeText());
//
// Tasks that only want the outcome use WebRoundTrip (WebRoundTrip.h), which also disposes the
// request in every case.
//
// Transfers run in one shared libcurl multi handle that the engine polls once per frame, at the
// start of the Tasks phase, without ever blocking the loop; completion callbacks and the tasks
// awaiting a request therefore run on the main thread in that frame. Connections are kept alive
// and reused between requests to the same host. HTTPS verifies the peer against the system's CA
// certificates; verification cannot be switched off. Only http:// and https:// go to the network
// (also across redirects, which are followed up to 32 times).
//
// Connections are capped per host (scheme, name and port of the URL as sent) and in total
// (WebRequests::SetMaxConnectionsPerHost, SetMaxConnections): a request sent beyond a cap waits,
// in send order, and starts when a poll finds a connection free, so a burst of requests never runs
// out of file descriptors. A request's time-out and stall watch count from that start.
//
// A transfer that neither receives nor sends a byte for the stall limit (WebRequests::
// SetStallLimit, 120 s by default) ends as a ConnectionError "no data for 120 s from <host>": a
// dead peer ends, a slow answer that keeps sending never does. The watch reads the current
// Engine's clock (the real clock without one), so tests move it with their manual clock.
//
// Two limits bound what one request may take, for answers from servers that must not hold the app
// (resource files): SetMaxBodyBytes (the body stops there, also when the answer announces more)
// and SetTransferLimit (seconds from the start of the transfer to its end, on the same clock as
// the stall watch, so a server that drips bytes cannot hold it for ever). Crossing either ends
// the request as a ConnectionError naming its URL: "the answer from <url> exceeds the limit of
// N bytes", "the transfer of <url> took longer than S s". Both are off by default. Running out
// of memory while the body arrives ends it the same way ("out of memory receiving <url>"); no
// exception ever crosses libcurl.
//
// A URL that is an absolute path ("/data/app/RES/Version.txt") or starts with "file://" is read
// from the file system instead: it completes at the next poll with response code 200 and the
// file's bytes, or, when the file cannot be read, with a ConnectionError "Cannot read file: <path>"
// and response code 0.
//
// Outcomes (result()): Success; ConnectionError (no connection, time-out, stall, TLS failure,
// abort, unreadable file) with the transport's own error text ("Couldn't connect to server", "Timeout
// was reached", "Request aborted"); ProtocolError for an HTTP status of 400 or more, with the
// error "HTTP/1.1 404 Not Found" (the reason phrase as the server sent it, else the standard one)
// and the body still available; DataProcessingError when the download handler cannot use the body
// (a texture that does not decode).
//
// A request bound to an owner object (SendWebRequest(owner) or SetOwner) is cancelled as soon as a
// poll finds the owner destroyed: the transfer stops and nothing of it runs any more, neither the
// completion callbacks nor the tasks awaiting its operation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object/Object.h"
#include "engine/object/Ref.h"
#include "engine/task/AsyncOperation.h"

namespace engine {

namespace detail {
class WebMulti;
struct WebTransfer;
}  // namespace detail

class WebRequest;
class WebRoundTrip;

// Receives the response body. The base keeps the bytes in memory.
class DownloadHandler {
 public:
  DownloadHandler() = default;
  virtual ~DownloadHandler() = default;
  DownloadHandler(const DownloadHandler&) = delete;
  DownloadHandler& operator=(const DownloadHandler&) = delete;

  std::span<const uint8_t> data() const {
    return {reinterpret_cast<const uint8_t*>(data_.data()), data_.size()};
  }
  // The body as text (UTF-8, bytes unchanged): a copy.
  std::string text() const { return data_; }
  // Moves the body out without copying it (large answers reach their reader in the buffer the
  // transfer filled); the handler is empty afterwards.
  std::string TakeText() { return std::exchange(data_, std::string()); }
  // Whether the whole body has arrived and was processed.
  bool isDone() const { return done_; }

 protected:
  // Runs on the main thread once the body has arrived with a success status. A non-empty result
  // is an error text and makes the request a DataProcessingError.
  virtual std::string CompleteContent() { return {}; }

 private:
  friend class WebRequest;
  friend class detail::WebMulti;
  std::string data_;
  uint64_t announced_ = 0;  // Content-Length of the answer, 0 when it gave none
  bool done_ = false;
};

// Buffers the body: bytes and text.
class DownloadHandlerBuffer final : public DownloadHandler {};

// Buffers the body and decodes it into a texture when the request succeeds. The decoding is done
// by the function the texture facility registers (WebRequest::SetTextureDecoder), which keeps this
// library free of any image code. The texture belongs to the caller (destroy it when done).
class DownloadHandlerTexture final : public DownloadHandler {
 public:
  explicit DownloadHandlerTexture(bool readable = true) : readable_(readable) {}
  // The decoded texture; null before completion, after a failed decode or once destroyed.
  Object* texture() const { return texture_.get(); }

 protected:
  std::string CompleteContent() override;

 private:
  bool readable_;
  Ref<Object> texture_;
};

// The request body, sent as is, as "application/octet-stream" unless the request sets a
// "Content-Type" header itself.
class UploadHandlerRaw {
 public:
  static constexpr std::string_view kContentType = "application/octet-stream";

  explicit UploadHandlerRaw(std::vector<uint8_t> data) : data_(std::move(data)) {}
  explicit UploadHandlerRaw(std::string_view text) : data_(text.begin(), text.end()) {}

  const std::vector<uint8_t>& data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
};

// The awaitable a sent request gives: done (progress 1) when the request has finished; its
// progress follows the download while it runs.
class WebRequestAsyncOperation final : public AsyncOperation {
 public:
  explicit WebRequestAsyncOperation(std::shared_ptr<WebRequest> request) : request_(std::move(request)) {}
  const std::shared_ptr<WebRequest>& webRequest() const { return request_; }

 private:
  std::shared_ptr<WebRequest> request_;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
  struct Key {
    explicit Key() = default;
  };

 public:
  enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

  // Turns downloaded bytes into a texture Object (null when they do not decode).
  using TextureDecoder = Object* (*)(std::span<const uint8_t> bytes, bool readable);

  // A request with the given method and no handlers: the body of the answer is counted, not kept.
  static std::shared_ptr<WebRequest> Create(std::string url, std::string method = "GET");
  // GET with a buffer download handler.
  static std::shared_ptr<WebRequest> Get(std::string url);
  // GET with a texture download handler.
  static std::shared_ptr<WebRequest> GetTexture(std::string url, bool readable = true);
  // POST of raw bytes (content type "application/octet-stream") with a buffer download handler.
  static std::shared_ptr<WebRequest> Post(std::string url, std::vector<uint8_t> body);
  static std::shared_ptr<WebRequest> Post(std::string url, std::string_view body);
  // PUT of raw bytes with a buffer download handler.
  static std::shared_ptr<WebRequest> Put(std::string url, std::vector<uint8_t> body);
  static std::shared_ptr<WebRequest> Put(std::string url, std::string_view body);

  WebRequest(Key, std::string url, std::string method);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Settings: only before SendWebRequest (std::logic_error afterwards).
  const std::string& url() const { return url_; }
  void SetUrl(std::string url);
  const std::string& method() const { return method_; }
  // Any HTTP method token ("GET", "POST", "PUT", "DELETE", ...); std::invalid_argument otherwise.
  void SetMethod(std::string method);
  // Whole seconds from the start of the transfer; 0 (or less) means none.
  int timeout() const { return timeout_; }
  void SetTimeout(int seconds);
  // Replaces an earlier value of the same header (names compare case-insensitively). Names must
  // be header tokens and values must not hold line breaks (std::invalid_argument otherwise).
  void SetRequestHeader(std::string_view name, std::string_view value);
  // The value set for `name`, or "".
  std::string GetRequestHeader(std::string_view name) const;
  DownloadHandler* downloadHandler() const { return download_.get(); }
  void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler);
  UploadHandlerRaw* uploadHandler() const { return upload_.get(); }
  void SetUploadHandler(std::unique_ptr<UploadHandlerRaw> handler);
  // Largest body accepted from the network, in bytes; 0 means none. See the limits above.
  uint64_t maxBodyBytes() const { return maxBodyBytes_; }
  void SetMaxBodyBytes(uint64_t bytes);
  // Longest a network transfer may take, in seconds from its start; 0 (or less) means none.
  double transferLimit() const { return transferLimit_; }
  void SetTransferLimit(double seconds);
  // Cancels the request silently once `owner` is destroyed. A null Ref means no owner.
  void SetOwner(Ref<Object> owner);

  // Starts the request. Throws std::logic_error when it was sent before or disposed.
  std::shared_ptr<WebRequestAsyncOperation> SendWebRequest();
  std::shared_ptr<WebRequestAsyncOperation> SendWebRequest(Ref<Object> owner);
  // Stops a running request: it is done at once as a ConnectionError "Request aborted"; its
  // operation completes at the next poll. Does nothing to a request that is not running.
  void Abort();
  // Aborts a running request (returning its curl handle) and releases the handlers. Idempotent.
  // Curl handles are held only while a request runs, so a finished request holds none and its
  // destructor has nothing of curl left to release.
  void Dispose();

  bool isDone() const { return state_ == State::Done; }
  bool isModifiable() const { return state_ == State::Idle && !disposed_; }
  Result result() const { return result_; }
  // The HTTP status of the final answer (200 for a file read), 0 when there was none.
  long responseCode() const { return responseCode_; }
  // "" unless the request failed.
  const std::string& error() const { return error_; }
  // 0 to 1 (1 once done); 0 while the body's size is unknown.
  float downloadProgress() const;
  float uploadProgress() const;
  uint64_t downloadedBytes() const { return downloadedBytes_; }
  uint64_t uploadedBytes() const;
  // The value of a response header (case-insensitive name; repeated headers joined by ", "),
  // or "" when absent.
  std::string GetResponseHeader(std::string_view name) const;

  // Registered by the texture facility; DownloadHandlerTexture uses it.
  static void SetTextureDecoder(TextureDecoder decoder);
  static TextureDecoder textureDecoder();

 private:
  friend class detail::WebMulti;
  friend class WebRoundTrip;
  enum class State : uint8_t { Idle, Running, Done };

  void RequireModifiable() const;
  // Sets the final state of a request that failed before or without an HTTP answer.
  void FinishWithError(Result result, std::string error);

  std::string url_;
  std::string method_;
  int timeout_ = 0;
  uint64_t maxBodyBytes_ = 0;
  double transferLimit_ = 0.0;
  std::vector<std::pair<std::string, std::string>> requestHeaders_;
  std::unique_ptr<DownloadHandler> download_;
  std::unique_ptr<UploadHandlerRaw> upload_;
  Ref<Object> owner_;
  bool owned_ = false;  // an owner was given (owner_ reads null once it is destroyed)

  State state_ = State::Idle;
  bool disposed_ = false;
  bool deliveryPending_ = false;  // finished, operation not yet completed
  Result result_ = Result::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string reason_;  // reason phrase of the final status line
  std::vector<std::pair<std::string, std::string>> responseHeaders_;
  uint64_t downloadedBytes_ = 0;
  uint64_t uploadedBytes_ = 0;
  std::unique_ptr<detail::WebTransfer> transfer_;  // the curl side, only while it transfers
  std::shared_ptr<WebRequestAsyncOperation> operation_;  // only while running or pending delivery
  size_t listIndex_ = SIZE_MAX;  // place in the machinery's list of running requests
  std::string hostKey_;          // "scheme://host:port", what the connection caps count by
  uint64_t sequence_ = 0;        // send order, for starting waiting requests fairly
  bool queued_ = false;          // waiting for a connection
  bool holdsSlot_ = false;       // counted against the connection caps
};

// The shared machinery behind every WebRequest. The current Engine polls it in a Tasks-phase hook
// (registered on the first send, again for each new Engine); without an Engine, call Poll or
// PumpUntilDone. File reads happen inside the poll (packaged files are small and local).
class WebRequests {
 public:
  // One non-blocking step: advances every transfer, finishes what is done and runs the completion
  // callbacks. The engine's frame hook calls it; tests and tools may call it directly.
  static void Poll();
  // Polls, waiting for network activity in between, until `request` is done and its operation
  // completed, or until `timeoutSeconds` of real time have passed. Whether it is done. For
  // synchronous tools and tests only: the frame path never waits.
  static bool PumpUntilDone(WebRequest& request, double timeoutSeconds);
  // Blocks until some transfer has network activity or `maxSeconds` of real time have passed; at
  // once when nothing waits on the network. For loops with nothing else to do (tests, tools); the
  // frame path never calls it.
  static void Wait(double maxSeconds);
  // One transfer step that finishes and delivers nothing: requests sent since the last poll go out
  // now instead of at the next one. For a task that fetches ahead and then waits a frame, so that
  // the answer travels during the wait.
  static void Push();
  // Requests sent and not yet finished.
  static size_t runningCount();
  // Requests sent and waiting for a connection (counted in runningCount too).
  static size_t queuedCount();
  // Connections open at once to one host (default 8) and in all (default 64); at least 1. A raised
  // cap lets waiting requests start at the next poll; a lowered one lets running transfers end.
  static void SetMaxConnectionsPerHost(long count);
  static long maxConnectionsPerHost();
  static void SetMaxConnections(long count);
  static long maxConnections();
  // Seconds without a byte in either direction after which a transfer ends as stalled (default
  // 120); 0 or less switches the watch off. Applies to running transfers at once.
  static void SetStallLimit(double seconds);
  static double stallLimit();
  // Closes the connections kept for reuse (on a network change, before a server goes away).
  // Only when no transfer is running; whether it closed them.
  static bool CloseIdleConnections();
};

}  // namespace engine
