/*
 * Turns scene JSON into live object trees and writes live trees back as JSON. Parsing first checks
 * the structure of the whole document and throws on a fault, so building can read it without
 * repeating those checks. Building creates the trees below inactive roots and then reads the
 * configured fields, once the paths in references can be resolved; unknown types and bad field
 * values are logged and the rest goes on. The caller activates the roots last. Writing goes the
 * same way round: it gives each object and component a path before it writes any field.
 */
#include "engine/scene/SceneFile.h"

#include <tuple>
#include <utility>
#include <unordered_map>

#include "engine/json/Json.h"
#include "engine/log/Log.h"
#include "engine/object/Transform.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

namespace {

constexpr const char* kDefaultName = "GameObject";

// A function-local static exists by its first use, whatever the order of static initialisation.
// The resolver starts empty, and ResolveAsset tests for that before calling it.
AssetResolver& defaultAssets() {
  static AssetResolver resolver;
  return resolver;
}

// ---- checking the structure ----

class Checker {
 public:
  // Keeps a reference, so the origin string must outlive the checker.
  explicit Checker(const std::string& origin) : origin_(origin) {}

  // Checks an object and everything below it, throwing at the first fault. Keys that the checks do
  // not name are passed over without a message.
  void CheckObject(const json::Value& o, const std::string& where) {
    if (!o.isObject()) Fail(where, std::string("expected an object, got ") + json::TypeName(o.type()));
    Kind(o, where, "name", json::Type::String);
    Kind(o, where, "active", json::Type::Bool);
    Kind(o, where, "tag", json::Type::String);
    if (const json::Value* layer = o.Find("layer"); layer && !layer->isNull()) {
      try {
        // The result is dropped: the call is made for its exception, so that a number AsInt
        // refuses fails here, with its location, and not halfway through a build.
        layer->AsInt();
      } catch (const json::JsonError& e) {
        Fail(where, std::string("\"layer\": ") + e.what());
      }
    }
    // Taken after the check on "name". Messages from below then read like "objects[0]
    // 'Player'.components[2]".
    const std::string here = Where(o, where);
    if (const json::Value* t = o.Find("transform"); t && !t->isNull()) CheckTransform(*t, here);
    if (const json::Value* list = List(o, here, "components")) {
      for (size_t i = 0; i < list->size(); ++i)
        CheckComponent((*list)[i], here + ".components[" + std::to_string(i) + "]");
    }
    if (const json::Value* list = List(o, here, "children")) {
      for (size_t i = 0; i < list->size(); ++i)
        CheckObject((*list)[i], here + ".children[" + std::to_string(i) + "]");
    }
  }

  // Readable location: the object's name when it has one.
  static std::string Where(const json::Value& o, const std::string& where) {
    const json::Value& name = o["name"];
    return name.isString() ? where + " '" + name.AsString() + "'" : where;
  }

 private:
  [[noreturn]] void Fail(const std::string& where, const std::string& what) const {
    // The location is empty when the document itself is the one root object; the separator is then
    // left out.
    throw SceneError(origin_ + ": " + (where.empty() ? what : where + ": " + what));
  }

  // A missing key and an explicit null both count as not given. A present value of another type
  // throws.
  void Kind(const json::Value& o, const std::string& where, const char* key, json::Type type) const {
    const json::Value* v = o.Find(key);
    if (v && !v->isNull() && v->type() != type)
      Fail(where,
           std::string("\"") + key + "\" must be a " + json::TypeName(type) + ", not " + json::TypeName(v->type()));
  }

  const json::Value* List(const json::Value& o, const std::string& where, const char* key) const {
    const json::Value* v = o.Find(key);
    if (v == nullptr || v->isNull()) return nullptr;
    if (!v->isArray()) Fail(where, std::string("\"") + key + "\" must be an array, not " + json::TypeName(v->type()));
    return v;
  }

  // Makes the same conversion as the build and drops the result, so a malformed vector is reported
  // at load together with its location.
  template <class T>
  void CheckValue(const json::Value& o, const std::string& where, const char* key) const {
    const json::Value* v = o.Find(key);
    if (v == nullptr || v->isNull()) return;
    try {
      json::FromValue<T>(*v);
    } catch (const json::JsonError& e) {
      Fail(where, std::string("\"") + key + "\": " + e.what());
    }
  }

  void CheckTransform(const json::Value& t, const std::string& where) const {
    const std::string here = where + ".transform";
    if (!t.isObject()) Fail(here, std::string("expected an object, got ") + json::TypeName(t.type()));
    Kind(t, here, "type", json::Type::String);
    Kind(t, here, "fields", json::Type::Object);
    CheckValue<Vector3>(t, here, "position");
    // A "w" key marks a quaternion, and without it the value is read as Euler angles.
    // SetUpTransform decides by the same test, so the two must change together.
    if (t["rotation"].Contains("w")) CheckValue<Quaternion>(t, here, "rotation");
    else CheckValue<Vector3>(t, here, "rotation");
    CheckValue<Vector3>(t, here, "scale");
  }

  void CheckComponent(const json::Value& c, const std::string& where) const {
    if (!c.isObject()) Fail(where, std::string("expected an object, got ") + json::TypeName(c.type()));
    // The one key a component must have: Create reads it with AsString and no test of its own.
    if (!c["type"].isString()) Fail(where, "\"type\" (the component type name) must be a string");
    Kind(c, where, "enabled", json::Type::Bool);
    Kind(c, where, "fields", json::Type::Object);
  }

  const std::string& origin_;
};

// ---- building ----

struct Node {
  std::string name;  // as in the file (the suffix is not part of paths)
  Ref<GameObject> object;
  struct Part {
    const ComponentType* type;  // null for an unregistered Transform class
    Ref<Component> component;
    // Points into the SceneFile's JSON, which must stay alive and unchanged until ReadFields has
    // run.
    const json::Value* fields;  // the configured fields, or null
  };
  std::vector<Part> components;  // [0] is the Transform
  // In file order and under file names, so that paths are resolved against the file and not
  // against the live hierarchy.
  std::vector<Node> children;
};

// One path segment: a name and the index among same-named siblings ("Item[1]").
std::pair<std::string_view, size_t> SplitIndex(std::string_view segment) {
  // At least one digit must stand between the brackets; otherwise the whole segment is a name with
  // index 0. "Item[2]" gives "Item" and 2, while "Item[]" and "Item[a]" stay as they are.
  if (segment.size() >= 3 && segment.back() == ']') {
    size_t open = segment.rfind('[');
    if (open != std::string_view::npos && open + 1 < segment.size() - 1) {
      size_t index = 0;
      bool digits = true;
      for (size_t i = open + 1; i + 1 < segment.size(); ++i) {
        char c = segment[i];
        // The bound is tested before each further digit is added, so index ends at 1000000009 at
        // most and cannot overflow. A longer number makes the segment a plain name.
        if (c < '0' || c > '9' || index > 100000000) {
          digits = false;
          break;
        }
        index = index * 10 + static_cast<size_t>(c - '0');
      }
      if (digits) return {segment.substr(0, open), index};
    }
  }
  return {segment, 0};
}

class Builder;

class SceneReadContext final : public FieldReadContext {
 public:
  explicit SceneReadContext(const Builder& builder) : builder_(builder) {}
  Object* ResolveRef(const json::Value& value, const RefType& type) override;
  // A list keeps its other references: the bad element is null, reported after the field.
  bool SkipBadElement(size_t index, const json::JsonError& error) override {
    skipped_.push_back("[" + std::to_string(index) + "]: " + error.what());
    return true;
  }
  // Hands the notes over and leaves the list empty for the next field.
  std::vector<std::string> TakeSkipped() { return std::exchange(skipped_, {}); }

 private:
  const Builder& builder_;
  std::vector<std::string> skipped_;
};

// Serves a single Build call. It refers to the file and the options, and its nodes point into the
// file's JSON, so both must outlive it.
class Builder {
 public:
  Builder(const SceneFile& file, const SceneFile::BuildOptions& options)
      : file_(file), options_(options), assets_(options.assets ? &options.assets : &defaultAssets()) {}

  // The roots (inactive) and the active flag each is configured with.
  std::pair<std::vector<Ref<GameObject>>, std::vector<bool>> Run() {
    std::vector<Ref<GameObject>> roots;
    std::vector<bool> active;
    for (const json::Value& spec : file_.roots()) {
      roots_.push_back(Create(spec, nullptr, true));
      roots.push_back(roots_.back().object);
      // Kept aside because Create forces roots inactive; Activate applies it later. A root without
      // the flag counts as active.
      active.push_back(spec["active"].isBool() ? spec["active"].AsBool() : true);
    }
    SceneReadContext ctx(*this);
    // Begins only when all the roots exist, so that a field in the first root can refer to an
    // object in the last.
    for (Node& root : roots_) ReadFields(root, root.name, ctx);
    return {std::move(roots), std::move(active)};
  }

  Object* Resolve(const std::string& text, const RefType& type) const;
  Object* ResolveAsset(const std::string& path, const RefType& type) const {
    // An empty resolver, a null result and an asset of the wrong type all throw JsonError.
    // ReadFields logs it against the field or list element being read, so a bad asset does not
    // stop the build.
    if (!*assets_) throw json::JsonError("no asset resolver is installed for {\"asset\": \"" + path + "\"}");
    Object* asset = (*assets_)(path, type);
    if (asset == nullptr) throw json::JsonError("no " + type.name() + " asset '" + path + "'");
    if (!type.accepts(asset)) throw json::JsonError("the asset '" + path + "' is not a " + type.name());
    return asset;
  }

 private:
  // Creates one object with its transform, its components and then its children, and returns the
  // node that mirrors it. Configured fields are only noted here, since they may refer to objects
  // that do not exist yet.
  Node Create(const json::Value& spec, Transform* parent, bool isRoot) {
    Node node;
    node.name = spec["name"].isString() ? spec["name"].AsString() : kDefaultName;
    // Only the live object gets the suffix. With "(Clone)" the root "Door" is named "Door(Clone)",
    // yet "Door/Handle" still resolves, because paths are matched on node.name.
    GameObject* go = GameObject::Create(isRoot ? node.name + options_.rootNameSuffix : node.name);
    node.object = go;
    // A root stays inactive until Activate, so nothing below it wakes while the tree is incomplete.
    go->SetActive(isRoot ? false : (spec["active"].isBool() ? spec["active"].AsBool() : true));
    if (isRoot) {
      if (options_.parent) go->transform()->SetParent(options_.parent, false);
      else if (options_.scene.IsValid()) SceneRegistry::MoveGameObjectToScene(go, options_.scene);
    } else {
      // Attached before any component is added: with its own flag on, the child is still inactive
      // through its root, so AddTo does not wake anything.
      go->transform()->SetParent(parent, false);
    }
    if (spec["layer"].isNumber()) go->SetLayer(spec["layer"].AsInt());
    if (spec["tag"].isString()) go->SetTag(spec["tag"].AsString());

    // Where messages point: the object's path in the file.
    const std::string where = isRoot ? node.name : parentWhere_ + "/" + node.name;
    // Comes before the components so that the Transform takes slot 0 and a derived transform type
    // is in place when they are added.
    SetUpTransform(node, spec["transform"], where);

    for (const json::Value& c : spec["components"].items()) {
      const std::string& typeName = c["type"].AsString();
      const ComponentType* type = ComponentRegistry::Find(typeName);
      // A skipped component gets no part in the node, so a path that names it is reported when the
      // fields are read.
      if (type == nullptr) {
        Log::Error(file_.origin() + ": " + where + ": unknown component type '" + typeName +
                   "'; the component is skipped.");
        continue;
      }
      // Adding such a type here would replace the object's Transform after slot 0 had recorded the
      // earlier one.
      if (type->isTransform()) {
        Log::Error(file_.origin() + ": " + where + ": '" + typeName +
                   "' is a Transform type; it belongs in \"transform\" {\"type\": ...}. Skipped.");
        continue;
      }
      Component* component = type->AddTo(go);
      if (component == nullptr) continue;  // AddComponent logged why
      // Applied while the tree is still inactive, so the flag is in place before the behaviour can
      // wake.
      if (auto* b = dynamic_cast<Behaviour*>(component); b && c["enabled"].isBool())
        b->SetEnabled(c["enabled"].AsBool());
      node.components.push_back({type, component, c.Find("fields")});
    }

    // parentWhere_ works as a stack across the recursion. It must be put back afterwards, or the
    // next sibling would report its messages under this object's path.
    const std::string saved = parentWhere_;
    parentWhere_ = where;
    const auto& children = spec["children"].items();
    for (const json::Value& child : children) node.children.push_back(Create(child, go->transform(), false));
    parentWhere_ = saved;
    return node;
  }

  void SetUpTransform(Node& node, const json::Value& t, const std::string& where) {
    GameObject* go = node.object.get();
    const json::Value* fields = nullptr;
    if (t.isObject()) {
      if (t["type"].isString() && t["type"].AsString() != "Transform") {
        const std::string& typeName = t["type"].AsString();
        const ComponentType* type = ComponentRegistry::Find(typeName);
        if (type == nullptr || !type->isTransform())
          Log::Error(file_.origin() + ": " + where + ": '" + typeName +
                     (type ? "' is not a Transform type" : "' is not a registered Transform type") +
                     "; the object keeps a plain Transform.");
        else
          type->AddTo(go);
      }
      // Fetched after the type was added, since that may have replaced the Transform.
      Transform* tr = go->transform();
      if (const json::Value& p = t["position"]; p.isObject()) tr->SetLocalPosition(json::FromValue<Vector3>(p));
      if (const json::Value& r = t["rotation"]; r.isObject()) {
        if (r.Contains("w")) tr->SetLocalRotation(json::FromValue<Quaternion>(r));
        else tr->SetLocalEulerAngles(json::FromValue<Vector3>(r));
      }
      if (const json::Value& s = t["scale"]; s.isObject()) tr->SetLocalScale(json::FromValue<Vector3>(s));
      fields = t.Find("fields");
    }
    // The type is taken from the live transform and not from the file. When the type named in the
    // file was refused, the fields are thus matched against the plain Transform that the object
    // really has.
    node.components.push_back({ComponentRegistry::TypeOf(go->transform()), go->transform(), fields});
  }

  // The second pass: applies the noted fields, an object's own before those of its children. A
  // field that cannot be read is logged and the remaining ones are still tried.
  void ReadFields(Node& node, const std::string& where, SceneReadContext& ctx) {
    for (const Node::Part& part : node.components) {
      if (part.fields == nullptr || !part.fields->isObject() || part.fields->empty()) continue;
      Component* component = part.component.get();
      if (component == nullptr) continue;
      const std::string at = where + "#" + (part.type ? part.type->name() : component->typeName());
      if (part.type == nullptr) {
        Log::Error(file_.origin() + ": " + at + ": the class is not registered; its fields are not read.");
        continue;
      }
      const FieldTable& table = part.type->fields();
      // This loop only warns about unknown keys. Values are applied below in the order of the
      // field table, so the order of keys in the file has no effect.
      for (const json::Member& m : part.fields->members()) {
        if (table.Find(m.key) == nullptr)
          Log::Warning(file_.origin() + ": " + at + ": no configured field '" + m.key + "'; ignored.");
      }
      void* object = part.type->FieldObject(component);
      for (const auto& field : table.fields()) {
        const json::Value* member = part.fields->Find(field->name());
        if (member == nullptr) continue;
        (void)ctx.TakeSkipped();
        // The context was just emptied because a field that fails partway can leave notes behind,
        // which would be blamed on this one. The inner handler adds the field's name to the error
        // before the outer one logs it.
        try {
          try {
            field->Read(*member, object, ctx);
          } catch (const json::JsonError&) {
            field_detail::RethrowWithin(field->name());
          }
        } catch (const FieldError& e) {
          Log::Error(file_.origin() + ": " + at + "." + e.what() + "; the field keeps its default.");
          continue;
        }
        for (const std::string& skipped : ctx.TakeSkipped())
          Log::Error(file_.origin() + ": " + at + "." + field->name() + skipped + "; the element stays null.");
      }
    }
    for (Node& child : node.children) ReadFields(child, where + "/" + child.name, ctx);
  }

  const SceneFile& file_;
  const SceneFile::BuildOptions& options_;
  // Points at the resolver from the options or, when that is empty, at the shared default. The
  // pointer is not null, but the function behind it may still be empty.
  const AssetResolver* assets_;
  std::vector<Node> roots_;
  std::string parentWhere_;
};

Object* SceneReadContext::ResolveRef(const json::Value& value, const RefType& type) {
  // Null and an empty string both mean "no reference" and give null without an error. Other
  // strings are paths within the file, and an object with an "asset" string goes to the resolver.
  if (value.isNull()) return nullptr;
  if (value.isString()) return value.AsString().empty() ? nullptr : builder_.Resolve(value.AsString(), type);
  if (value.isObject() && value["asset"].isString()) return builder_.ResolveAsset(value["asset"].AsString(), type);
  field_detail::Mismatch("a path or {\"asset\": path}", value);
}

// Follows a path through the nodes and throws when it leads nowhere. "Player/Arm[1]#Weapon" splits
// at the last '#', takes the first root named Player, then its second child named Arm, then the
// first Weapon on that.
Object* Builder::Resolve(const std::string& text, const RefType& type) const {
  std::string_view path = text;
  std::string_view part;
  if (size_t hash = path.rfind('#'); hash != std::string_view::npos) {
    part = path.substr(hash + 1);
    path = path.substr(0, hash);
  }
  const std::vector<Node>* level = &roots_;
  const Node* node = nullptr;
  size_t start = 0;
  while (true) {
    size_t end = path.find('/', start);
    std::string_view segment = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    auto [name, index] = SplitIndex(segment);
    node = nullptr;
    size_t seen = 0;
    for (const Node& candidate : *level) {
      // The count rises only for matching names, since && stops before the increment otherwise.
      // Index 1 is therefore the second sibling of that name, whatever stands in between.
      if (candidate.name == name && seen++ == index) {
        node = &candidate;
        break;
      }
    }
    // An empty segment is refused outright, so "A//B" and a trailing slash are errors.
    if (node == nullptr || segment.empty()) throw json::JsonError("no object '" + std::string(path) + "' in the file");
    if (end == std::string_view::npos) break;
    level = &node->children;
    start = end + 1;
  }

  if (!part.empty()) {
    auto [typeName, index] = SplitIndex(part);
    const ComponentType* named = ComponentRegistry::Find(typeName);
    Component* found = nullptr;
    size_t seen = 0;
    // Components of exactly that registered type first, then of types derived from it.
    for (const Node::Part& p : node->components)
      if (p.component && p.type && p.type->name() == typeName && seen++ == index) found = p.component.get();
    // Counting starts again and includes the exact matches. With one component of the named type
    // and one derived from it, index 1 gives whichever of the two stands second on the object.
    if (found == nullptr && named != nullptr) {
      seen = 0;
      for (const Node::Part& p : node->components)
        if (p.component && named->IsInstance(p.component.get()) && seen++ == index) found = p.component.get();
    }
    if (found == nullptr) throw json::JsonError("'" + std::string(path) + "' has no component " + std::string(part));
    // A path that names a component does not fall back to another one that would fit the field.
    if (!type.accepts(found)) throw json::JsonError("'" + text + "' is not a " + type.name());
    return found;
  }
  GameObject* go = node->object.get();
  if (go == nullptr) throw json::JsonError("the object '" + text + "' is gone");
  // Without a '#', the object itself is preferred if the field accepts it. Otherwise the first
  // fitting component is taken, starting with the Transform in slot 0, so "Player" can fill a
  // Transform field.
  if (type.accepts(go)) return go;
  for (const Node::Part& p : node->components)
    if (p.component && type.accepts(p.component.get())) return p.component.get();
  throw json::JsonError("'" + text + "' has no " + type.name());
}

// ---- writing ----

class TreeWriter final : public FieldWriteContext {
 public:
  explicit TreeWriter(const SceneFile::AssetNamer& assets) : assets_(assets) {}

  json::Value Run(const std::vector<GameObject*>& roots) {
    // All the roots are indexed before the first is written, because a field may refer to an
    // object that is written later. Null roots are skipped in both steps.
    IndexLevel(roots, "");
    json::Value objects = json::Value::EmptyArray();
    for (GameObject* root : roots)
      if (root) objects.Push(WriteObject(root));
    json::Value document = json::Value::EmptyObject();
    document.Set("objects", std::move(objects));
    return document;
  }

  // The counterpart of ResolveRef: a target in the written trees becomes its path, another object
  // that the namer knows becomes {"asset": name}, and the rest becomes null.
  json::Value WriteRef(const Object* target, const RefType& type) override {
    if (target == nullptr) return json::Value();
    if (auto it = paths_.find(target); it != paths_.end()) return json::Value(it->second);
    // Objects and components outside the written trees are not offered to the namer, so they
    // cannot end up as assets.
    const bool sceneObject = dynamic_cast<const GameObject*>(target) || dynamic_cast<const Component*>(target);
    if (!sceneObject && assets_) {
      std::string name = assets_(target);
      if (!name.empty()) {
        json::Value asset = json::Value::EmptyObject();
        asset.Set("asset", std::move(name));
        return asset;
      }
    }
    Log::Warning("SceneFile::Write: a reference to " + type.name() + " '" + target->name() +
                 "' outside the written objects is written as null.");
    return json::Value();
  }

 private:
  // Index 0 is left out, which SplitIndex reads back as 0. Three siblings named Item are written
  // as "Item", "Item[1]" and "Item[2]".
  static std::string Indexed(const std::string& name, size_t index) {
    return index == 0 ? name : name + "[" + std::to_string(index) + "]";
  }

  void IndexLevel(const std::vector<GameObject*>& level, const std::string& prefix) {
    // A fresh count for each list of siblings, since Resolve also counts equal names within one
    // level only.
    std::unordered_map<std::string, size_t> seen;
    for (GameObject* go : level) {
      if (go == nullptr) continue;
      const std::string path = prefix + Indexed(go->name(), seen[go->name()]++);
      paths_[go] = path;
      std::unordered_map<std::string, size_t> types;
      for (Component* c : go->components()) {
        const ComponentType* type = ComponentRegistry::TypeOf(c);
        const std::string typeName = type ? type->name() : c->typeName();
        paths_[c] = path + "#" + Indexed(typeName, types[typeName]++);
      }
      std::vector<GameObject*> children;
      for (Transform* child : go->transform()->children()) children.push_back(child->gameObject());
      IndexLevel(children, path + "/");
    }
  }

  json::Value WriteObject(GameObject* go) {
    json::Value o = json::Value::EmptyObject();
    o.Set("name", go->name());
    // Default values are left out to keep the file short; Create takes a missing flag as active
    // and leaves the layer and tag untouched when their keys are absent.
    if (!go->activeSelf()) o.Set("active", false);
    if (go->layer() != 0) o.Set("layer", go->layer());
    if (go->tag() != "Untagged") o.Set("tag", go->tag());

    Transform* tr = go->transform();
    const ComponentType* trType = ComponentRegistry::TypeOf(tr);
    json::Value t = json::Value::EmptyObject();
    if (trType && trType->name() != "Transform") t.Set("type", trType->name());
    t.Set("position", json::ToValue(tr->localPosition()));
    // Written as Euler angles, so reading takes the branch without "w".
    t.Set("rotation", json::ToValue(tr->localEulerAngles()));
    t.Set("scale", json::ToValue(tr->localScale()));
    // Passing *this lets the field table call WriteRef for each reference it meets, which is why
    // the paths must be known by now.
    if (trType && !trType->fields().empty()) t.Set("fields", trType->fields().Write(trType->FieldObject(tr), *this));
    o.Set("transform", std::move(t));

    json::Value components = json::Value::EmptyArray();
    for (Component* c : go->components()) {
      // The Transform is already written under "transform", and Create would reject it in this
      // list.
      if (c == tr) continue;
      const ComponentType* type = ComponentRegistry::TypeOf(c);
      if (type == nullptr) {
        Log::Warning("SceneFile::Write: '" + go->name() + "' has a component of the unregistered class " +
                     c->typeName() + "; it is left out.");
        continue;
      }
      json::Value entry = json::Value::EmptyObject();
      entry.Set("type", type->name());
      if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->enabled()) entry.Set("enabled", false);
      if (!type->fields().empty()) entry.Set("fields", type->fields().Write(type->FieldObject(c), *this));
      components.Push(std::move(entry));
    }
    if (!components.empty()) o.Set("components", std::move(components));

    json::Value children = json::Value::EmptyArray();
    for (Transform* child : tr->children()) children.Push(WriteObject(child->gameObject()));
    if (!children.empty()) o.Set("children", std::move(children));
    return o;
  }

  const SceneFile::AssetNamer& assets_;
  // Filled before writing starts and keyed by address, so the trees must not change during Run.
  std::unordered_map<const Object*, std::string> paths_;
};

}  // namespace

// ---- SceneFile ----

SceneFile SceneFile::Parse(std::string_view text, std::string origin) {
  json::Value document;
  try {
    document = json::Parse(text);
  } catch (const json::JsonError& e) {
    // Callers thus get syntax errors and structural faults as the same exception type, with the
    // origin in front.
    throw SceneError(origin + ": " + e.what());
  }
  return FromValue(std::move(document), std::move(origin));
}

// Takes {"objects": [...]} as a list of roots, and any other object as the single root itself.
// Everything is checked before the roots are moved into the file, so a fault throws and no
// half-filled SceneFile is returned.
SceneFile SceneFile::FromValue(json::Value document, std::string origin) {
  SceneFile file;
  file.origin_ = std::move(origin);
  if (!document.isObject())
    throw SceneError(file.origin_ + ": expected a JSON object, got " + json::TypeName(document.type()));
  Checker check(file.origin_);
  if (const json::Value* objects = document.Find("objects")) {
    if (!objects->isArray())
      throw SceneError(file.origin_ + ": \"objects\" must be an array, not " + json::TypeName(objects->type()));
    for (size_t i = 0; i < objects->size(); ++i) check.CheckObject((*objects)[i], "objects[" + std::to_string(i) + "]");
    // The document was passed by value, so its items can be moved out and the JSON trees are not
    // copied.
    auto& members = document.MutableMembers();
    for (json::Member& m : members)
      if (m.key == "objects") file.roots_ = std::move(m.value.MutableItems());
  } else {
    check.CheckObject(document, "");
    file.roots_.push_back(std::move(document));
  }
  return file;
}

// Applies to later builds whose options bring no resolver of their own.
void SceneFile::SetAssetResolver(AssetResolver resolver) { defaultAssets() = std::move(resolver); }

// Must follow the field pass, so that components wake with their configured values. Each root is
// read through its Ref, because waking one root may destroy another.
void SceneFile::Built::Activate() {
  for (size_t i = 0; i < roots_.size(); ++i)
    if (GameObject* go = roots_[i].get()) go->SetActive(active_[i]);
}

json::Value SceneFile::Write(const std::vector<GameObject*>& roots, const AssetNamer& assets) {
  return TreeWriter(assets).Run(roots);
}

// The roots come back inactive until Activate is called. The file itself is only read, so it can
// be built any number of times.
SceneFile::Built SceneFile::Build(const BuildOptions& options) const {
  Built built;
  std::tie(built.roots_, built.active_) = Builder(*this, options).Run();
  return built;
}

}  // namespace engine
