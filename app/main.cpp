// The vantaro program: the app and its tools, one sub-command each.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/Commands.h"

namespace {

// Goes to stderr even when help was asked for, so stdout carries only the output of commands.
void Usage() {
  std::fprintf(stderr,
               "usage: vantaro <command> [options]\n"
               "  run [--data DIR] [--persistent DIR] [--frames N | --seconds S]   run the app\n"
               "  exec SCRIPT.lua                                                  run a script on the engine\n"
               "  pack SRC OUT                                                     build bundles and Version.txt\n");
}

}  // namespace

// Picks the sub-command by its first argument and returns that command's result as the exit code.
// A missing or unknown command gives 2, a request for help 0.
int main(int argc, char** argv) {
  if (argc < 2) {
    Usage();
    return 2;
  }
  std::string command = argv[1];
  // The check above guarantees argc is at least 2; at exactly 2 the range is empty and the command
  // gets no arguments.
  std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "run") return vantaro::app::Run(args);
  if (command == "exec") return vantaro::app::Exec(args);
  if (command == "pack") return vantaro::app::Pack(args);
  if (command == "sgp4") return vantaro::app::Sgp4(args);
  if (command == "-h" || command == "--help" || command == "help") {
    Usage();
    return 0;
  }
  std::fprintf(stderr, "vantaro: unknown command '%s'\n", command.c_str());
  Usage();
  return 2;
}
