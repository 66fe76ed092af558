/*
 * Stands in for the Android activity on a desktop: a call is kept in memory, written to the log
 * and appended to a file as a JSON record, and may then trigger a configured result message. A
 * method set to fail throws before any of this happens. The mutex guards the list of calls and the
 * table of failures; logging, file writing and sending the answer happen after it is released.
 */
#include "engine/platformsvc/Activity.h"

#include "engine/json/Value.h"
#include "engine/log/Log.h"
#include "engine/platformsvc/Desktop.h"
#include "engine/platformsvc/ResultMessages.h"

namespace engine::platformsvc {
namespace {

// Three bytes become four digits of six bits each, with '=' filling up the last group. The
// reserved size rounds up to whole groups: 4 bytes need (4 + 2) / 3 * 4 = 8 characters.
std::string Base64(const std::vector<int8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // The step through uint8_t turns -1 into 255; widened directly, its sign bits would spill over
  // the other bytes of the group.
  auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[k])); };
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += kDigits[v >> 6 & 63];
    out += kDigits[v & 63];
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    // A single leftover byte 77 gives the digits 19 and 16, so the text ends in "TQ==".
    const uint32_t v = byte(i) << 16 | (two ? byte(i + 1) << 8 : 0);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += two ? kDigits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

json::Value ArgRecord(const ActivityArg& arg) {
  if (auto* i = std::get_if<int32_t>(&arg)) return json::Value(*i);
  if (auto* b = std::get_if<bool>(&arg)) return json::Value(*b);
  if (auto* s = std::get_if<std::string>(&arg)) return json::Value(*s);
  const auto& bytes = std::get<std::vector<int8_t>>(arg);
  json::Value record = json::Value::EmptyObject();
  record.Set("bytes", json::Value(bytes.size()));
  record.Set("base64", json::Value(Base64(bytes)));
  return record;
}

std::string ArgText(const ActivityArg& arg) {
  if (auto* i = std::get_if<int32_t>(&arg)) return std::to_string(*i);
  if (auto* b = std::get_if<bool>(&arg)) return *b ? "true" : "false";
  // Dumping as JSON adds the quotes and escapes, so a line break in an argument cannot split the
  // log line.
  if (auto* s = std::get_if<std::string>(&arg)) return json::Value(*s).Dump();
  return "byte[" + std::to_string(std::get<std::vector<int8_t>>(arg).size()) + "]";
}

}  // namespace

std::string Describe(const ActivityCall& call) {
  std::string text = call.method + "(";
  for (size_t i = 0; i < call.args.size(); ++i) {
    if (i > 0) text += ", ";
    text += ArgText(call.args[i]);
  }
  return text + ")";
}

void DesktopActivity::Call(std::string_view method, std::vector<ActivityArg> args) {
  ActivityCall call{std::string(method), std::move(args)};
  {
    std::lock_guard lock(mutex_);
    // The lock guard releases the mutex when this throws, so a failing method does not block later
    // calls.
    if (auto it = failures_.find(method); it != failures_.end()) throw PlatformError(it->second);
    // Stored as a copy, because the log line and the record below still read `call` outside the
    // lock.
    calls_.push_back(call);
  }
  Log::Info("AndroidActivity." + Describe(call));
  json::Value record = json::Value::EmptyObject();
  record.Set("time", json::Value(UtcTimestamp()));
  record.Set("method", json::Value(call.method));
  json::Value& list = record.Set("args", json::Value::EmptyArray());
  for (const auto& arg : call.args) list.Push(ArgRecord(arg));
  AppendJsonLine(kRecordFile, record);

  // A configured answer comes back the way the platform's do: a message for the next frame.
  const json::Value& answer = DesktopConfig("activity")["answers"][method];
  // Without an object that names a method as a string, the call simply has no answer.
  if (answer.isObject() && answer["method"].isString()) {
    std::optional<std::string> text;
    // A missing text stays an empty optional, which keeps it distinct from a text that is present
    // but empty.
    if (answer.Contains("text")) text = answer["text"].ToText();
    const json::Value& to = answer["receiver"];
    ResultMessages::Send(to.isString() ? to.AsString() : std::string(kDefaultReceiver), answer["method"].AsString(),
                         std::move(text));
  }
}

std::vector<ActivityCall> DesktopActivity::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void DesktopActivity::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void DesktopActivity::SetFailure(std::string method, std::string message) {
  std::lock_guard lock(mutex_);
  // Erasing a method that has no failure set does nothing, so clearing twice is harmless.
  if (message.empty()) failures_.erase(method);
  else failures_[std::move(method)] = std::move(message);
}

}  // namespace engine::platformsvc
