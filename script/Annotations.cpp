/*
 * Renders what a script state has bound as Lua annotation text, grouped by module. DescribeSurface
 * builds a Writer over the state, and Write picks the output for each class, enum and free
 * function. Most member names of a class come from its live registry tables, while signatures come
 * from the binding records, so a table entry without a record still appears, typed any. Signatures
 * carry numeric placeholders that Resolve turns into class and enum names. The Lua tables are only
 * read, and the stack ends at the height it started.
 */
#include "script/Annotations.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "script/Lua.h"

namespace script {
namespace annotations {
namespace {

using detail::ClassInfo;
using detail::FormText;
using detail::MemberKind;
using detail::MemberRecord;
using detail::StateData;

// Tells whether a name may follow a dot or stand bare in a table: ASCII letters, digits and
// underscores, no leading digit, no reserved word. So x1 passes, while 1x, end and the empty
// string do not.
bool IsIdentifier(const std::string& name) {
  static const std::set<std::string> kKeywords = {"and",  "break", "do",     "else", "elseif", "end",   "false", "for",
                                                  "function", "goto", "if", "in",   "local",  "nil",   "not",   "or",
                                                  "repeat", "return", "then", "true", "until", "while"};
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  for (char c : name)
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return kKeywords.count(name) == 0;
}

// "Name.member" where member is an identifier, else Name["member"].
std::string Path(const std::string& owner, const std::string& member) {
  if (IsIdentifier(member)) return owner + "." + member;
  // Quotes and backslashes must be escaped or they would end or alter the literal: a member a"b
  // becomes Name["a\"b"].
  std::string quoted;
  for (char c : member) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return owner + "[\"" + quoted + "\"]";
}

// Works on a borrowed lua_State and its binding data, both of which must outlive it. Enum names
// are indexed once, in the constructor, so enums bound later would be unknown to Resolve.
class Writer {
 public:
  explicit Writer(lua_State* L) : L_(L), data_(detail::Data(L)) {
    for (const auto& record : data_.surface.enums)
      if (record.typeId != 0) enumNames_[record.typeId] = record.name;
  }

  // "@17;" -> the bound class, "#9;" -> the enum; unbound ones as "any" and "integer".
  std::string Resolve(const std::string& text) const {
    std::string out;
    // A marker with no semicolon after it is copied as plain text. Otherwise a number must follow
    // the marker, since std::stoi throws on text that does not start with one. If slot 17 holds a
    // class Foo, "@17;[]" gives "Foo[]".
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      const size_t end = text.find(';', i);
      if ((c != '@' && c != '#') || end == std::string::npos) {
        out += c;
        continue;
      }
      const int id = std::stoi(text.substr(i + 1, end - i - 1));
      if (c == '@') {
        // A negative id wraps to a huge index here, fails the bounds test and so ends up as any.
        const auto index = static_cast<size_t>(id);
        const ClassInfo* cls = index < data_.byTypeId.size() ? data_.byTypeId[index] : nullptr;
        out += cls != nullptr ? cls->name : "any";
      } else {
        auto it = enumNames_.find(id);
        out += it != enumNames_.end() ? it->second : "integer";
      }
      i = end;
    }
    return out;
  }

  std::string Results(const FormText& form) const {
    std::string out;
    for (size_t i = 0; i < form.results.size(); ++i) out += (i ? ", " : "") + Resolve(form.results[i]);
    return out;
  }

  // fun(self: X, a1: T): R
  std::string FunType(const FormText& form, const std::string& self) const {
    std::string out = "fun(";
    bool first = true;
    if (!self.empty()) {
      out += "self: " + self;
      first = false;
    }
    for (size_t i = 0; i < form.params.size(); ++i) {
      out += (first ? "" : ", ") + std::string("a") + std::to_string(i + 1) + ": " + Resolve(form.params[i]);
      first = false;
    }
    out += ")";
    if (!form.results.empty()) out += ": " + Results(form);
    return out;
  }

  // The annotation lines and the definition of a function member.
  void Function(std::string& out, const std::string& head, const std::string& self, const MemberRecord* record) const {
    // Each entry of forms is a function that builds one signature. The first gives the param and
    // return lines and the definition, the others become overload lines; with no record or no
    // forms the member is described as taking any arguments.
    std::vector<FormText> forms;
    if (record != nullptr)
      for (auto make : record->forms) forms.push_back(make());
    std::string params;
    if (forms.empty()) {
      out += "---@param ... any\n";
      params = "...";
    } else {
      const FormText& main = forms.front();
      for (size_t i = 0; i < main.params.size(); ++i) {
        const std::string name = "a" + std::to_string(i + 1);
        out += "---@param " + name + " " + Resolve(main.params[i]) + "\n";
        params += (i ? ", " : "") + name;
      }
      for (const std::string& result : main.results) out += "---@return " + Resolve(result) + "\n";
      for (size_t i = 1; i < forms.size(); ++i) out += "---@overload " + FunType(forms[i], self) + "\n";
    }
    if (head.find('[') == std::string::npos) {
      out += "function " + head + "(" + params + ") end\n\n";
    } else {  // Name["odd name"] cannot follow `function`
      // A colon definition supplies self by itself, but an assigned function does not, so it has
      // to lead the parameter list: "a1, a2" becomes "self, a1, a2".
      if (!self.empty()) params = params.empty() ? "self" : "self, " + params;
      out += head + " = function(" + params + ") end\n\n";
    }
  }

  std::vector<AnnotationFile> Write() {
    std::vector<AnnotationFile> files;
    // Finds the module's text or starts it with its header. The returned reference is good only
    // until the next call, because adding a file can reallocate the vector.
    auto file = [&](const char* module) -> std::string& {
      for (AnnotationFile& existing : files)
        if (existing.module == module) return existing.text;
      files.push_back(AnnotationFile{module, "---@meta\n-- The script surface bound by the module '" + std::string(module) +
                                                 "' (written by `vantaro api`).\n\n"});
      return files.back().text;
    };
    std::map<const ClassInfo*, const char*> modules;
    for (const auto& [cls, module] : data_.surface.classModules) modules[cls] = module;
    std::map<std::pair<const ClassInfo*, std::string>, const MemberRecord*> records;
    for (const MemberRecord& record : data_.surface.members) {
      records.emplace(std::make_pair(record.owner, std::string(record.name)), &record);
    }
    // Classes and global functions in binding order; enums after the classes of their module.
    for (const ClassInfo& cls : data_.classes) {
      auto it = modules.find(&cls);
      WriteClass(file(it != modules.end() ? it->second : "app"), cls, records);
    }
    for (const auto& record : data_.surface.enums) {
      std::string& out = file(record.module);
      out += "---@enum " + std::string(record.name) + "\n" + record.name + " = {\n";
      for (const auto& [key, value] : record.values) out += "  " + (IsIdentifier(key) ? key : "[\"" + key + "\"]") + " = " + std::to_string(value) + ",\n";
      out += "}\n\n";
    }
    for (const MemberRecord& record : data_.surface.members)
      if (record.kind == MemberKind::Function) Function(file(record.module ? record.module : "app"), record.name, "", &record);
    return files;
  }

 private:
  // The names in the registry table `ref`, without what it inherits.
  std::vector<std::string> OwnNames(int ref) const {
    std::vector<std::string> names;
    lua_rawgeti(L_, LUA_REGISTRYINDEX, ref);
    lua_pushnil(L_);
    while (lua_next(L_, -2) != 0) {
      // lua_tostring would convert a numeric key in place and confuse lua_next, so string keys
      // alone are read. Popping just the value leaves the key for the next step.
      if (lua_type(L_, -2) == LUA_TSTRING) names.emplace_back(lua_tostring(L_, -2));
      lua_pop(L_, 1);
    }
    lua_pop(L_, 1);
    return names;
  }

  bool Has(int ref, const std::string& name) const {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, ref);
    lua_pushlstring(L_, name.data(), name.size());
    const bool has = lua_rawget(L_, -2) != LUA_TNIL;
    lua_pop(L_, 2);
    return has;
  }

  // Orders names as the class declared them (records), the rest after them by name.
  std::vector<std::string> Ordered(const ClassInfo& cls, std::vector<std::string> names) const {
    // lua_next gives no fixed order, so sorting is what keeps the output stable. Names without a
    // record rank as SIZE_MAX: with b and a recorded in that order, d, a, c, b comes out as b, a,
    // c, d.
    std::map<std::string, size_t> position;
    for (size_t i = 0; i < data_.surface.members.size(); ++i)
      if (data_.surface.members[i].owner == &cls) position.emplace(data_.surface.members[i].name, i);
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
      auto pa = position.find(a), pb = position.find(b);
      const size_t ia = pa == position.end() ? SIZE_MAX : pa->second, ib = pb == position.end() ? SIZE_MAX : pb->second;
      return ia != ib ? ia < ib : a < b;
    });
    return names;
  }

  // A nested class can sit among its outer class's statics, yet it is bound under its full dotted
  // name and gets its own WriteClass pass; this test keeps it from also being printed as a
  // function.
  bool IsNestedClass(const ClassInfo& cls, const std::string& member) const {
    const std::string full = std::string(cls.name) + "." + member;
    for (const ClassInfo& other : data_.classes)
      if (full == other.name) return true;
    return false;
  }

  void WriteClass(std::string& out, const ClassInfo& cls,
                  const std::map<std::pair<const ClassInfo*, std::string>, const MemberRecord*>& records) {
    const std::string name = cls.name;
    auto record = [&](const std::string& member) -> const MemberRecord* {
      auto it = records.find({&cls, member});
      return it != records.end() ? it->second : nullptr;
    };
    // A property's record describes its getter, so the type is the first result of the first form;
    // without one it is any.
    auto valueType = [&](const std::string& member) {
      const MemberRecord* r = record(member);
      if (r == nullptr || r->forms.empty()) return std::string("any");
      const FormText form = r->forms.front()();
      return form.results.empty() ? std::string("any") : Resolve(form.results.front());
    };

    out += "---@class " + name;
    if (cls.base != nullptr) out += " : " + std::string(cls.base->name);
    out += "\n";
    for (const std::string& field : Ordered(cls, OwnNames(cls.getters))) {
      out += "---@field " + (IsIdentifier(field) ? field : "[\"" + field + "\"]") + " " + valueType(field);
      if (!Has(cls.setters, field)) out += " read-only";
      out += "\n";
    }
    if (const MemberRecord* ctor = record("__call"))
      for (auto make : ctor->forms) {
        // FunType prints no result once the list is empty, so the class name added below is the
        // sole one: a form taking a number yields "fun(a1: number): Foo" for class Foo.
        FormText form = make();
        form.results.clear();  // a constructor gives the instance (never nil)
        out += "---@overload " + FunType(form, "") + ": " + name + "\n";
      }
    for (const MemberRecord& r : data_.surface.members) {
      if (r.owner != &cls || r.kind != MemberKind::Operator) continue;
      static const std::map<std::string, std::string> kOperators = {
          {"__add", "add"}, {"__sub", "sub"}, {"__mul", "mul"},   {"__div", "div"},       {"__mod", "mod"},
          {"__pow", "pow"}, {"__unm", "unm"}, {"__idiv", "idiv"}, {"__concat", "concat"}, {"__len", "len"}};
      auto op = kOperators.find(r.name);
      if (op == kOperators.end()) continue;
      for (auto make : r.forms) {
        const FormText form = make();
        const std::string result = form.results.empty() ? "nil" : Resolve(form.results.front());
        // The annotation speaks of the instance on the left; forms with it on the right only
        // (number * Vector3) have no annotation.
        if (form.params.empty() || Resolve(form.params[0]) != name) continue;
        // The right operand is the second parameter: __mul on (Foo, number) giving Foo is written
        // "mul(number): Foo", while a one-parameter __unm is written "unm: Foo".
        if (form.params.size() >= 2) out += "---@operator " + op->second + "(" + Resolve(form.params[1]) + "): " + result + "\n";
        else out += "---@operator " + op->second + ": " + result + "\n";
      }
    }
    // The annotation lines above attach to the statement that follows them, so this must come
    // directly after them and before the members.
    out += name + " = {}\n\n";

    for (const std::string& member : Ordered(cls, OwnNames(cls.staticGetters))) {
      if (!Has(cls.staticSetters, member)) out += "-- read-only\n";
      out += "---@type " + valueType(member) + "\n" + Path(name, member) + " = nil\n\n";
    }
    for (const std::string& member : Ordered(cls, OwnNames(cls.statics))) {
      if (IsNestedClass(cls, member)) continue;
      Function(out, Path(name, member), "", record(member));
    }
    for (const std::string& member : Ordered(cls, OwnNames(cls.methods))) {
      const std::string head = IsIdentifier(member) ? name + ":" + member : Path(name, member);
      Function(out, head, name, record(member));
    }
    // What a program put into the class table itself (hand-written functions and values).
    lua_rawgeti(L_, LUA_REGISTRYINDEX, cls.classTable);
    std::vector<std::pair<std::string, int>> raw;
    lua_pushnil(L_);
    while (lua_next(L_, -2) != 0) {
      if (lua_type(L_, -2) == LUA_TSTRING) raw.emplace_back(lua_tostring(L_, -2), lua_type(L_, -1));
      lua_pop(L_, 1);
    }
    lua_pop(L_, 1);
    std::sort(raw.begin(), raw.end());
    for (const auto& [member, type] : raw) {
      // No record is passed, so such a function is shown with a variadic any parameter and without
      // self.
      if (type == LUA_TFUNCTION) Function(out, Path(name, member), "", nullptr);
      else out += "---@type any\n" + Path(name, member) + " = nil\n\n";
    }
  }

  lua_State* L_;
  StateData& data_;
  std::map<int, const char*> enumNames_;
};

}  // namespace
}  // namespace annotations

// The Writer lives only for this call because it borrows the state's data; the lua_State is
// obtained through CheckOpen before anything reads it.
std::vector<AnnotationFile> DescribeSurface(State& state) {
  lua_State* L = detail::CheckOpen(state);
  annotations::Writer writer(L);
  return writer.Write();
}

}  // namespace script
