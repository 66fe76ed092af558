#pragma once
// The program's sub-commands; each returns the process exit status.
#include <string>
#include <vector>

namespace vantaro::app {

int Run(const std::vector<std::string>& args);
int Exec(const std::vector<std::string>& args);
int Pack(const std::vector<std::string>& args);
int Sgp4(const std::vector<std::string>& args);

}  // namespace vantaro::app
