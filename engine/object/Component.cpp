/*
 * Forwards a component's name, tag and look-ups to the GameObject it is attached to, with neutral
 * results while gameObject_ is null, and works out its type name from the registry hook or,
 * failing that, from the C++ class name.
 */
#include "engine/object/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/object/HierarchyVersion.h"
#include "engine/object/Transform.h"

namespace engine {

namespace detail {

// A static inside the function is built on first call, so hooks can be installed during static
// initialisation in any order.
ComponentTypeHooks& componentTypeHooks() {
  static ComponentTypeHooks hooks;
  return hooks;
}

}  // namespace detail

namespace {
const std::string kNoName;
}

Component::~Component() { detail::HierarchyChanged(); }

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const { return gameObject_ ? gameObject_->name() : kNoName; }

void Component::SetName(std::string name) {
  if (gameObject_) gameObject_->SetName(std::move(name));
}

const std::string& Component::tag() const {
  static const std::string kUntagged = "Untagged";
  return gameObject_ ? gameObject_->tag() : kUntagged;
}

bool Component::CompareTag(std::string_view tag) const { return gameObject_ && gameObject_->CompareTag(tag); }

Component* Component::GetComponent(std::string_view typeName) const {
  return gameObject_ ? gameObject_->GetComponent(typeName) : nullptr;
}

std::string Component::typeName() const {
  const std::type_info& type = typeid(*this);
  if (auto nameOf = detail::componentTypeHooks().nameOf) {
    if (const std::string* registered = nameOf(std::type_index(type))) return *registered;
  }
  // __cxa_demangle returns a malloc'd buffer, hence free as the deleter. On failure the raw type
  // name is used.
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  std::string full = status == 0 && demangled ? demangled.get() : type.name();
  // engine::Transform becomes Transform; a name without :: is kept whole.
  size_t colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace engine
