// script/Convert.h on its own: pushing a C++ callback as a Lua function needs no other binding
// header (the machinery behind it comes with Convert.h).
#include "script/Convert.h"

#include <gtest/gtest.h>

#include <functional>

#include "script/State.h"

namespace {

TEST(ConvertAlone, PushesACallbackAsALuaFunction) {
  script::State state;
  lua_State* L = state.L();
  int calls = 0;
  std::function<void(int)> add = [&calls](int n) { calls += n; };
  script::Push(L, add);
  lua_setglobal(L, "add");
  state.DoString("add(2) add(3)");
  EXPECT_EQ(calls, 5);
}

}  // namespace
