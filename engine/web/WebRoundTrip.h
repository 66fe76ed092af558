#pragma once
// WebRoundTrip: the one way a task fetches something. It sends a request, waits for it across
// frames, hands back what came of it and disposes the request, in every case.
//
//   engine::Task Loader::Fetch(std::string url) {
//     auto trip = engine::WebRoundTrip(engine::WebRequest::Get(url));  // a named local (GCC 12)
//     engine::WebResponse response = co_await trip;
//     if (!response.ok()) { onError(response.error); co_return; }
//     onLoad(std::move(response.body));   // the buffer the transfer filled, never copied
//   }
//
// The trip takes the request over when it is made (std::logic_error for one already sent or
// disposed, std::invalid_argument for none) and sends it when awaited, bound to the behaviour the
// awaiting task runs on unless the request has an owner already: destroying that behaviour
// cancels it silently, as for SendWebRequest(owner). A trip that ends before its request has
// been collected (the task was stopped, or the trip was never awaited) aborts and disposes the
// request, so no transfer outlives the task that wanted it.
//
// Keep the trip in a named local and await that: GCC 12 can destroy a temporary of an awaited
// expression twice, and this one owns a request.
#include <memory>
#include <string>

#include "engine/task/Task.h"
#include "engine/web/WebRequest.h"

namespace engine {

// What a request came to: copied out of it before it is disposed.
struct WebResponse {
  WebRequest::Result result = WebRequest::Result::InProgress;
  // The HTTP status of the final answer (200 for a file read), 0 when there was none.
  long responseCode = 0;
  // "" unless the request failed ("HTTP/1.1 404 Not Found", "Couldn't connect to server", ...).
  std::string error;
  // The answer's body, also for an error status; empty without a download handler.
  std::string body;

  bool ok() const { return result == WebRequest::Result::Success; }
};

class WebRoundTrip {
 public:
  explicit WebRoundTrip(std::shared_ptr<WebRequest> request);
  ~WebRoundTrip();
  WebRoundTrip(const WebRoundTrip&) = delete;
  WebRoundTrip& operator=(const WebRoundTrip&) = delete;

  // The request while the trip holds it (to set headers or a time-out before awaiting, or to read
  // progress while it runs); null once collected.
  WebRequest* request() const { return request_.get(); }

  // Sends the request now, bound to `owner` as an awaiting task would bind it, and lets it go out
  // at once (WebRequests::Push): a task can fetch ahead, do other work or wait frames, and await
  // the trip later. Does nothing once sent or collected.
  void Send(Ref<Object> owner);

  bool await_ready() const noexcept { return request_ == nullptr || (operation_ && operation_->isDone()); }
  void await_suspend(Task::Handle waiting);
  // Collects the outcome and disposes the request. Awaiting a trip again does not wait and gives
  // an InProgress response with the error "the request was already collected".
  WebResponse await_resume();

 private:
  std::shared_ptr<WebRequest> request_;
  std::shared_ptr<WebRequestAsyncOperation> operation_;
};

}  // namespace engine
