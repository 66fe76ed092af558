/*
 * Turns server numbers into enum values and looks up their names and ports in one constant table.
 */
#include "core/Server.h"

#include <array>

namespace vantaro {
namespace {

struct ServerInfo {
  std::string_view name;
  int port;
};

// Must follow the enum's order: Info indexes by value minus kFirstServer, so Qudao, 9, reads slot
// 8. Info does not check the range; ServerFromInt does.
constexpr std::array<ServerInfo, kLastServer> kServers{{
    {"MITest", 8686},
    {"Local", 9901},
    {"Test", 8686},
    {"Boss", 8686},
    {"App", 8686},
    {"LocalQuillo", 9901},
    {"Orvia2", 9901},
    {"Orvia2Test", 9901},
    {"Qudao", 9901},
}};

const ServerInfo& Info(Server server) { return kServers[static_cast<int>(server) - kFirstServer]; }

}  // namespace

std::optional<Server> ServerFromInt(int64_t value) {
  if (value < kFirstServer || value > kLastServer) return std::nullopt;
  return static_cast<Server>(value);
}

std::string_view ServerName(Server server) { return Info(server).name; }
int ServerPort(Server server) { return Info(server).port; }

}  // namespace vantaro
