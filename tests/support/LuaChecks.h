#pragma once
// The helpers the Lua test scripts use: check(condition [, message]), near(a, b [, eps]) and
// expect_error(fragment, f, ...), which fails unless calling f raises an error containing fragment.
namespace testsupport {

inline constexpr const char* kLuaChecks = R"(
function check(condition, message)
  if not condition then error(message or 'check failed', 2) end
end
function near(a, b, eps) return math.abs(a - b) <= (eps or 1e-4) end
function expect_error(fragment, f, ...)
  local ok, err = pcall(f, ...)
  if ok then error("expected an error containing '" .. fragment .. "'", 2) end
  if not string.find(tostring(err), fragment, 1, true) then
    error("error '" .. tostring(err) .. "' does not contain '" .. fragment .. "'", 2)
  end
end
)";

}  // namespace testsupport
