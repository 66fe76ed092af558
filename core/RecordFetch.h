#pragma once
// The fetch that every manifest and the channel configuration go through (Loader, BundleLoader).
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/ResourceFiles.h"
#include "engine/json/Value.h"
#include "engine/log/Log.h"
#include "engine/task/Task.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRoundTrip.h"

namespace vantaro {

// GETs `path` (a URL or a packaged path, within the resource transfer limits), logging `startText`
// + path first unless it is empty, and parses the body with `parse`. A failed request, an empty
// body or one that `parse` throws on is logged as `failText` + ":" + path (information) and
// `failText` + the error (error), and goes to onError; a body is never taken for an empty record.
template <class Record, class Parse>
engine::Task FetchRecord(std::string path, std::string startText, std::string failText, Parse parse,
                         std::function<void(Record)> onComplete, std::function<void(const std::string&)> onError) {
  if (!startText.empty()) engine::Log::Info(startText + path);
  std::shared_ptr<engine::WebRequest> request = engine::WebRequest::Get(path);
  ResourceFiles::Limit(*request);
  engine::WebRoundTrip trip(std::move(request));
  engine::WebResponse response = co_await trip;
  std::string error = std::move(response.error);
  std::optional<Record> record;
  if (response.ok()) {
    try {
      if (response.body.empty()) throw engine::json::JsonError("the answer is empty");
      record = parse(response.body);
    } catch (const std::exception& e) {
      error = "invalid answer from " + path + ": " + e.what();
    }
  }
  if (!record) {
    engine::Log::Info(failText + ":" + path);
    engine::Log::Error(failText + error);
    if (onError) onError(error);
    co_return;
  }
  if (onComplete) onComplete(std::move(*record));
}

}  // namespace vantaro
