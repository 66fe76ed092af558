#pragma once
// Where the default face (WenQuanYi Micro Hei) is on this platform: a file path, empty when the
// platform has none.
#include <string>

namespace engine::detail {

std::string FindSystemFont();

}  // namespace engine::detail
