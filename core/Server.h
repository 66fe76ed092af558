#pragma once
// The server environments the HTTP client knows. Each has a fixed port; its host is a build
// setting (BuildSettings), never a literal in code.
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantaro {

enum class Server : int32_t {
  MITest = 1,
  Local = 2,
  Test = 3,
  Boss = 4,
  App = 5,
  LocalQuillo = 6,
  Orvia2 = 7,
  Orvia2Test = 8,
  Qudao = 9,
};

inline constexpr int kFirstServer = 1;
inline constexpr int kLastServer = 9;

// The environment of a number, or none outside 1..9.
std::optional<Server> ServerFromInt(int64_t value);
std::string_view ServerName(Server server);
int ServerPort(Server server);

}  // namespace vantaro
