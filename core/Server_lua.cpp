/*
 * Publishes the Server enum to scripts under its enumerators' names. The list is written out by
 * hand, so a new environment must be added here too before scripts can see it.
 */
#include "core/Server.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterServerLua(script::State& state) {
  script::Enum<Server>(state, "Server",
                       {{"MITest", Server::MITest},
                        {"Local", Server::Local},
                        {"Test", Server::Test},
                        {"Boss", Server::Boss},
                        {"App", Server::App},
                        {"LocalQuillo", Server::LocalQuillo},
                        {"Orvia2", Server::Orvia2},
                        {"Orvia2Test", Server::Orvia2Test},
                        {"Qudao", Server::Qudao}});
}

}  // namespace vantaro
