#pragma once
// What the registrar records about each declaration beyond what calling it needs: the kinds, types
// and modules that describe the script surface to editors (script/Annotations.h). Kept per State in
// detail::StateData.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace script {
namespace detail {

struct ClassInfo;

// One form of a callable: its parameters' and results' type texts.
struct FormText {
  std::vector<std::string> params;
  std::vector<std::string> results;
};

// What kind of member a recorded entry is.
enum class MemberKind : uint8_t { Method, StaticMethod, Constructor, Operator, Property, StaticProperty, Function };

// A recorded declaration: the forms are made only when the surface is described (a function pointer
// per form costs nothing when a State is filled).
struct MemberRecord {
  const ClassInfo* owner = nullptr;  // null for global functions
  const char* name = nullptr;        // the member's own name ("LoadAssetBundle", "__add", "IsNull")
  MemberKind kind = MemberKind::Method;
  bool writable = false;              // properties
  std::vector<FormText (*)()> forms;  // callables: one per form; properties: one, its value type as result
  const char* module = nullptr;       // global functions: the module that bound it
};

struct EnumRecord {
  const char* name = nullptr;
  int typeId = 0;  // 0 when not known
  const char* module = nullptr;
  std::vector<std::pair<std::string, int64_t>> values;
};

// The records of one State.
struct SurfaceRecords {
  std::vector<MemberRecord> members;
  std::vector<EnumRecord> enums;
  std::vector<std::pair<const ClassInfo*, const char*>> classModules;  // class, module that bound it
  const char* module = "engine";  // the module being bound now (script::Bindings::RegisterAll)
};


}  // namespace detail
}  // namespace script
