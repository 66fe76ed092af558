#pragma once
// Small helpers shared by the script tests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "script/Lua.h"

namespace scripttest {

// The error text of running `code`, or "" when it ran without error.
inline std::string ErrorOf(script::State& state, std::string_view code) {
  auto error = state.TryDoString(code);
  return error ? *error : std::string();
}

// Fails unless running `code` raises an error whose text contains `fragment`.
#define EXPECT_SCRIPT_ERROR(state, code, fragment)                                   \
  do {                                                                              \
    const std::string error_ = ::scripttest::ErrorOf((state), (code));              \
    EXPECT_TRUE(!error_.empty() && error_.find(fragment) != std::string::npos)       \
        << "code: " << (code) << "\nerror: " << (error_.empty() ? "<none>" : error_); \
  } while (0)

#define EXPECT_SCRIPT_OK(state, code)                                      \
  do {                                                                     \
    const std::string error_ = ::scripttest::ErrorOf((state), (code));    \
    EXPECT_TRUE(error_.empty()) << "code: " << (code) << "\nerror: " << error_; \
  } while (0)

}  // namespace scripttest
