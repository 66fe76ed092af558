/*
 * Carries one request from sending to collection for an awaiting task. Send may start it early;
 * otherwise await_suspend does, and both leave the operation the task waits on. await_resume
 * copies the outcome out and disposes the request, and the destructor does so for a trip never
 * collected.
 */
#include "engine/web/WebRoundTrip.h"

#include <stdexcept>
#include <utility>

#include "engine/object/MonoBehaviour.h"

namespace engine {

WebRoundTrip::WebRoundTrip(std::shared_ptr<WebRequest> request) : request_(std::move(request)) {
  if (!request_) throw std::invalid_argument("WebRoundTrip: no request");
  if (!request_->isModifiable()) {
    request_.reset();  // someone else's request: never disposed by us
    throw std::logic_error("WebRoundTrip: the request was sent or disposed already");
  }
}

WebRoundTrip::~WebRoundTrip() {
  if (request_) request_->Dispose();
}

void WebRoundTrip::Send(Ref<Object> owner) {
  if (!request_ || operation_) return;
  // An owner set on the request beforehand wins over the one passed here.
  if (owner && !request_->owned_)
    operation_ = request_->SendWebRequest(std::move(owner));
  else
    operation_ = request_->SendWebRequest();
  WebRequests::Push();
}

void WebRoundTrip::await_suspend(Task::Handle waiting) {
  // Already started by Send: only wait, since a second SendWebRequest would throw
  // std::logic_error.
  if (operation_) {
    detail::SuspendOn(waiting, detail::Wait(detail::WaitKind::Operation, 0.0, {}, operation_));
    return;
  }
  Coroutine* coroutine = waiting.promise().coroutine;
  MonoBehaviour* behaviour = coroutine ? coroutine->owner() : nullptr;
  if (behaviour && !request_->owned_)
    operation_ = request_->SendWebRequest(Ref<Object>(static_cast<Object*>(behaviour)));
  else
    operation_ = request_->SendWebRequest();
  detail::SuspendOn(waiting, detail::Wait(detail::WaitKind::Operation, 0.0, {}, operation_));
}

WebResponse WebRoundTrip::await_resume() {
  WebResponse response;
  if (!request_) {
    response.error = "the request was already collected";
    return response;
  }
  response.result = request_->result();
  response.responseCode = request_->responseCode();
  response.error = request_->error();
  if (DownloadHandler* handler = request_->downloadHandler()) response.body = handler->TakeText();
  // The body is taken before this point because Dispose releases the handlers. Emptying request_
  // marks the trip collected, so the destructor skips it and await_ready returns true.
  std::shared_ptr<WebRequest> request = std::move(request_);
  operation_.reset();
  request->Dispose();
  return response;
}

}  // namespace engine
