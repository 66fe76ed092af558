#pragma once
// The bound script surface of a State as annotation files for the Lua language server: one file
// per module ("engine", "core", ..., "app" for what the program binds itself), each a valid Lua
// chunk starting with "---@meta". Written from the binding's registry (the class tables and the
// records the registrar keeps), so the files list exactly what scripts can reach:
//   classes     ---@class Name : Base, then `Name = {}` (nested classes `Outer.Inner = {}`)
//   properties  ---@field name Type            (read-only ones say so after the type)
//   statics     ---@type Type, then `Name.member = nil`
//   methods     function Name:Method(a1, a2) end   with ---@param, ---@return and ---@overload
//   functions   function Name.Function(a1) end     (static) or function Global(a1) end
//   constructors ---@overload fun(...): Name on the class; operators ---@operator
//   enums       ---@enum Name, then `Name = { Value = 1, ... }`
// Parameters are named a1, a2, ... (the registry knows their types, not their names); members of
// hand-written functions take `...`.
#include <string>
#include <vector>

namespace script {

class State;

struct AnnotationFile {
  std::string module;
  std::string text;
};

std::vector<AnnotationFile> DescribeSurface(State& state);

}  // namespace script
