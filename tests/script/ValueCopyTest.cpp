// Plain values from one Lua state into another, as exec's App.Call and the live reload's saved
// state carry them.
#include "script/ValueCopy.h"

#include <gtest/gtest.h>

#include "script/Lua.h"
#include "script/LuaApi.h"

namespace {

TEST(ValueCopy, CopiesPlainValuesWithTheirNumberKinds) {
  script::State from, to;
  // The doubled backslash leaves a \0 escape for Lua to read, so the string is three bytes with a
  // zero in the middle. A copy that stopped at the zero would lose the 'b'.
  from.DoString("v = {1, 2.0, 'a\\0b', true, k = {deep = {math.huge, -0.5}}, [3.5] = false, [10] = 'ten'}");
  lua_getglobal(from.L(), "v");
  const int fromTop = lua_gettop(from.L());
  script::CopyValue(from.L(), -1, to.L());
  // The source stack must be unchanged, while the copy is left on top of the target's stack for
  // lua_setglobal to take.
  EXPECT_EQ(lua_gettop(from.L()), fromTop);
  lua_setglobal(to.L(), "v");
  EXPECT_TRUE(script::Eval<bool>(to,
                                 "return math.type(v[1]) == 'integer' and math.type(v[2]) == 'float' and v[3] == 'a\\0b'"
                                 " and v[4] == true and v.k.deep[1] == math.huge and v.k.deep[2] == -0.5"
                                 " and v[3.5] == false and v[10] == 'ten'"));
  lua_pop(from.L(), 1);
}

TEST(ValueCopy, RefusesWhatBelongsToItsStateAndLeavesBothStacks) {
  script::State from, to;
  // `loop` contains itself, so only the depth limit ends its copy; `deep` is exactly three tables,
  // one inside the other.
  from.DoString("loop = {} loop.self = loop  deep = {{{}}}");
  struct Case {
    const char* code;
    int maxDepth;
    const char* what;
  } cases[] = {
      {"return print", 16, "a function"},
      {"return {1, {x = coroutine.create(print)}}", 16, "a thread"},
      {"return io.stdout", 16, "a userdata"},
      {"return loop", 16, "a table nested too deeply"},
      {"return deep", 2, "a table nested too deeply"},
  };
  for (const Case& c : cases) {
    // Leaves the chunk's result on top of the stack, which is the value CopyValue reads at -1.
    // lua_settop clears it before the next case.
    luaL_dostring(from.L(), c.code);
    const int fromTop = lua_gettop(from.L()), toTop = lua_gettop(to.L());
    try {
      script::CopyValue(from.L(), -1, to.L(), c.maxDepth);
      ADD_FAILURE() << c.code << " was copied";
    } catch (const script::CopyError& e) {
      EXPECT_STREQ(e.what(), c.what) << c.code;
    }
    EXPECT_EQ(lua_gettop(from.L()), fromTop) << c.code;
    // In the thread case the refusal comes from inside a nested table, when part of the copy may
    // already be built; none of it may stay on the target's stack.
    EXPECT_EQ(lua_gettop(to.L()), toTop) << c.code;
    lua_settop(from.L(), 0);
  }
  // Three levels fit in three.
  lua_getglobal(from.L(), "deep");
  EXPECT_NO_THROW(script::CopyValue(from.L(), -1, to.L(), 3));
}

}  // namespace
