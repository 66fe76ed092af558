#pragma once
// The program's sub-commands. Each is one entry of Commands() (app/Commands.cpp): its operands,
// its options and the function that runs it and returns the exit status.
#include <span>
#include <string>
#include <vector>

#include "app/Options.h"

namespace vantaro::app {

int Run(const ParsedArgs& args);
int Exec(const ParsedArgs& args);
int Serve(const ParsedArgs& args);
int Pack(const std::vector<std::string>& args);
int Sgp4(const std::string& path, const std::string& opsmode);

const std::vector<CommandSpec>& Commands();

// The whole program: picks the sub-command, parses its options and runs it. Usage errors exit 2,
// failures 1 with one line naming the cause; no exception leaves it.
int Main(std::span<const std::string> args);

}  // namespace vantaro::app
