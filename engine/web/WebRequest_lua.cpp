// Web requests for scripts: made, sent and read as in the usual engines, and awaitable from a
// coroutine (`coroutine.yield(request:SendWebRequest())`).
#include <optional>
#include <string>
#include <string_view>

#include "engine/task/AsyncOperation.h"
#include "engine/web/WebRequest.h"
#include "script/Lua.h"

namespace script::detail {

// Exposes web requests to Lua: the outcome enum, the awaitable operation and the request itself. A
// script makes a request with Get, Post or Put, adjusts and sends it, and yields on the returned
// operation before reading the outcome. Sending from a script passes no owner, so destroying the
// behaviour that started it does not cancel the request; Abort or Dispose does.
void RegisterWeb(State& s) {
  using engine::WebRequest;
  using engine::WebRequestAsyncOperation;
  Enum<WebRequest::Result>(s, "WebRequestResult",
                           {{"InProgress", WebRequest::Result::InProgress},
                            {"Success", WebRequest::Result::Success},
                            {"ConnectionError", WebRequest::Result::ConnectionError},
                            {"ProtocolError", WebRequest::Result::ProtocolError},
                            {"DataProcessingError", WebRequest::Result::DataProcessingError}});
  Class<WebRequestAsyncOperation>(s, "WebRequestAsyncOperation")
      .Base<engine::AsyncOperation>()
      .Property("webRequest", &WebRequestAsyncOperation::webRequest);
  // url and method have only a getter, so the factory call settles both. timeout is writable until
  // the send, after which SetTimeout throws std::logic_error.
  Class<WebRequest>(s, "WebRequest")
      .StaticMethod("Get", [](std::string url) { return WebRequest::Get(std::move(url)); })
      .StaticMethod("Post", [](std::string url, std::string_view body) { return WebRequest::Post(std::move(url), body); })
      .StaticMethod("Put", [](std::string url, std::string_view body) { return WebRequest::Put(std::move(url), body); })
      .Property("url", &WebRequest::url)
      .Property("method", &WebRequest::method)
      .Property("timeout", &WebRequest::timeout, &WebRequest::SetTimeout)
      .Property("isDone", &WebRequest::isDone)
      .Property("result", &WebRequest::result)
      .Property("responseCode", &WebRequest::responseCode)
      .Property("error", &WebRequest::error)
      .Property("downloadProgress", &WebRequest::downloadProgress)
      // The answer's body as text (nil without a download handler).
      .Property("text",
                [](const WebRequest& r) -> std::optional<std::string> {
                  // text() copies the body and leaves it in the handler, so repeated reads agree;
                  // TakeText would empty it after the first.
                  if (const engine::DownloadHandler* handler = r.downloadHandler()) return handler->text();
                  // Dispose releases the handler, so a disposed request also reads as nil.
                  return std::nullopt;
                })
      .Method("SetRequestHeader", &WebRequest::SetRequestHeader)
      .Method("SendWebRequest", [](WebRequest& r) { return r.SendWebRequest(); })
      .Method("Abort", &WebRequest::Abort)
      .Method("Dispose", &WebRequest::Dispose);
}

}  // namespace script::detail
