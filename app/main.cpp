// The vantaro program: the app and its tools, one sub-command each (app/Commands.cpp).
#include <string>
#include <vector>

#include "app/Commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return vantaro::app::Main(args);
}
