// The render layer as scripts see it: Screen, LayerMask, Ray, Bounds, Camera, Mesh, MeshFilter,
// Renderer and MeshRenderer. Registering it also registers the render components by name, so
// scripts can add them with AddComponent("Camera").
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/render/Bounds.h"
#include "engine/render/Camera.h"
#include "engine/render/LayerMask.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Ray.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/asset/Resources.h"
#include "script/Lua.h"

namespace script::detail {

namespace {

using engine::Bounds;
using engine::Camera;
using engine::CameraClearFlags;
using engine::LayerMask;
using engine::Material;
using engine::Mesh;
using engine::MeshFilter;
using engine::MeshRenderer;
using engine::Ray;
using engine::Rect;
using engine::Renderer;
using engine::Screen;
using engine::Vector2;
using engine::Vector3;

// LayerMask.GetMask("UI", "Water") or LayerMask.GetMask({"UI", "Water"}). Hand-written for the
// variable argument list; nothing with a destructor is alive where it may raise an error.
int GetMask(lua_State* L) {
  // Unsigned, so that setting bit 31 for the last layer is a well-defined shift.
  unsigned mask = 0;
  auto add = [&mask](lua_State* state, int index) {
    size_t length = 0;
    // Raises a Lua error for anything but a string or a number, leaving this function at once;
    // that is why only plain values are alive here.
    const char* text = luaL_checklstring(state, index, &length);
    const int layer = LayerMask::NameToLayer(std::string_view(text, length));
    // An unknown name gives -1, which must not reach the shift. Layers 4 and 5 together give 16 |
    // 32 = 48, and a repeated name changes nothing.
    if (layer >= 0) mask |= 1u << layer;
  };
  // Read once before the loop, because the table branch pushes elements and moves the top.
  const int top = lua_gettop(L);
  for (int i = 1; i <= top; ++i) {
    if (lua_istable(L, i)) {
      const lua_Integer n = luaL_len(L, i);
      for (lua_Integer k = 1; k <= n; ++k) {
        lua_geti(L, i, k);
        // The element just pushed is on top of the stack. It is popped only after add has finished
        // with its text, since Lua guarantees the pointer only while the string is on the stack;
        // popping each one also keeps long tables from filling the stack.
        add(L, lua_gettop(L));
        lua_pop(L, 1);
      }
    } else {
      add(L, i);
    }
  }
  // Goes through int first so the result has the sign of the engine's int masks: layer 31 alone
  // gives -2147483648, not 2147483648, and all 32 layers give -1, the same as kAllLayers.
  lua_pushinteger(L, static_cast<lua_Integer>(static_cast<int>(mask)));
  return 1;
}

// An empty type for the script class to hang on; its properties and SetResolution go to the static
// functions of engine::Screen.
struct ScreenClass {};

void BindScreen(State& s) {
  // Width, height and safeArea get no setter, so scripts change the size through SetResolution
  // only. Its optional third argument is accepted and ignored.
  Class<ScreenClass>(s, "Screen")
      .StaticProperty("width", &Screen::width)
      .StaticProperty("height", &Screen::height)
      .StaticProperty("safeArea", &Screen::safeArea)
      .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout)
      .StaticMethod("SetResolution", [](int width, int height, std::optional<bool>) {
        // Checked before the call, so a zero or negative size leaves the current resolution as it
        // was.
        if (width <= 0 || height <= 0) throw Error("Screen.SetResolution: the size must be positive");
        Screen::SetResolution(width, height);
      });
  Class<engine::SleepTimeout>(s, "SleepTimeout")
      .StaticProperty("NeverSleep", [] { return engine::SleepTimeout::NeverSleep; })
      .StaticProperty("SystemSetting", [] { return engine::SleepTimeout::SystemSetting; });
}

void BindLayers(State& s) {
  // Without an argument the mask is 0, no layers. GetMask is bound raw because it reads its
  // variable arguments from the Lua stack itself.
  Class<LayerMask>(s, "LayerMask")
      .Constructor(Ctor<LayerMask>(), Ctor<LayerMask, int>())
      .Field("value", &LayerMask::value)
      .StaticMethod("NameToLayer", [](std::string_view name) { return LayerMask::NameToLayer(name); })
      .StaticMethod("LayerToName", &LayerMask::LayerToName)
      .RawStaticMethod("GetMask", &GetMask);
}

void BindRayAndBounds(State& s) {
  // The direction is a property, not a field, so that each write passes through SetDirection and
  // is normalised: assigning (0, 0, 2) stores (0, 0, 1). GetPoint relies on this for its argument
  // to be a distance.
  Class<Ray>(s, "Ray")
      .Constructor(Ctor<Ray>(), Ctor<Ray, const Vector3&, const Vector3&>())
      .Field("origin", &Ray::origin)
      .Property("direction", [](const Ray& r) { return r.direction; }, &Ray::SetDirection)
      .Method("GetPoint", &Ray::GetPoint)
      .Method("ToString", &Ray::ToString)
      .Operator(Op::ToString, [](const Ray& r) { return r.ToString(); });

  // Only center and extents are stored; size, min and max are computed from them. The constructor
  // takes the full size, not the extents. Setting min keeps max in place and so moves the centre:
  // for x from -1 to 1, setting min to -3 gives extents 2 and centre -1.
  Class<Bounds>(s, "Bounds")
      .Constructor(Ctor<Bounds>(), Ctor<Bounds, const Vector3&, const Vector3&>())
      .Field("center", &Bounds::center)
      .Field("extents", &Bounds::extents)
      .Property("size", &Bounds::size, &Bounds::SetSize)
      .Property("min", &Bounds::min, &Bounds::SetMin)
      .Property("max", &Bounds::max, &Bounds::SetMax)
      .Method("SetMinMax", &Bounds::SetMinMax)
      .Method("Encapsulate", [](Bounds& b, const Vector3& p) { b.Encapsulate(p); },
              [](Bounds& b, const Bounds& other) { b.Encapsulate(other); })
      .Method("Expand", [](Bounds& b, float amount) { b.Expand(amount); },
              [](Bounds& b, const Vector3& amount) { b.Expand(amount); })
      .Method("Contains", &Bounds::Contains)
      .Method("Intersects", &Bounds::Intersects)
      // (hit, distance): the distance is 0 when the ray misses.
      .Method("IntersectRay", [](const Bounds& b, const Ray& ray) {
        const std::optional<float> d = b.IntersectRay(ray);
        // Lua gets two results. A distance of 0 also comes from a ray starting inside the box, so
        // callers have to test the first result to tell a hit from a miss.
        return std::tuple<bool, float>(d.has_value(), d.value_or(0.0f));
      })
      .Method("ClosestPoint", &Bounds::ClosestPoint)
      .Method("SqrDistance", &Bounds::SqrDistance)
      .Method("ToString", &Bounds::ToString)
      .Operator(Op::ToString, [](const Bounds& b) { return b.ToString(); })
      .Operator(Op::Eq, [](const Bounds& a, const Bounds& b) { return a == b; });
}

void BindCamera(State& s) {
  // SolidColor is reachable under two names, "SolidColor" and "Color", with the same value.
  Enum<CameraClearFlags>(s, "CameraClearFlags",
                         {{"Skybox", CameraClearFlags::Skybox},
                          {"SolidColor", CameraClearFlags::SolidColor},
                          {"Color", CameraClearFlags::SolidColor},
                          {"Depth", CameraClearFlags::Depth},
                          {"Nothing", CameraClearFlags::Nothing}});
  // The fields are written straight into the camera, while the properties go through its methods.
  // Reading aspect gives the viewport's ratio until a script assigns one; from then on that value
  // stays until ResetAspect. The ray methods also take a Vector2, passed on with z = 0, which
  // makes no difference because they ignore z.
  Class<Camera>(s, "Camera")
      .Base<engine::Behaviour>()
      .StaticProperty("main", &Camera::main)
      .StaticProperty("allCameras", &Camera::allCameras)
      .StaticProperty("allCamerasCount", &Camera::allCamerasCount)
      .Field("orthographic", &Camera::orthographic)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("depth", &Camera::depth)
      .Field("rect", &Camera::rect)
      .Field("cullingMask", &Camera::cullingMask)
      .Field("clearFlags", &Camera::clearFlags)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Property("targetTexture", &Camera::targetTexture,
                [](Camera& c, engine::RenderTexture* texture) { c.SetTargetTexture(texture); })
      .Property("aspect", &Camera::aspect, &Camera::SetAspect)
      .Method("ResetAspect", &Camera::ResetAspect)
      .Property("pixelRect", &Camera::pixelRect, &Camera::SetPixelRect)
      .Property("pixelWidth", &Camera::pixelWidth)
      .Property("pixelHeight", &Camera::pixelHeight)
      .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
      .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
      .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
      .Method("ViewportToWorldPoint", &Camera::ViewportToWorldPoint)
      .Method("ScreenToViewportPoint", &Camera::ScreenToViewportPoint)
      .Method("ViewportToScreenPoint", &Camera::ViewportToScreenPoint)
      .Method("ScreenPointToRay", [](const Camera& c, const Vector3& p) { return c.ScreenPointToRay(p); },
              [](const Camera& c, const Vector2& p) { return c.ScreenPointToRay(Vector3(p.x, p.y, 0.0f)); })
      .Method("ViewportPointToRay", [](const Camera& c, const Vector3& p) { return c.ViewportPointToRay(p); },
              [](const Camera& c, const Vector2& p) { return c.ViewportPointToRay(Vector3(p.x, p.y, 0.0f)); });
}

void BindMeshes(State& s) {
  // The getters' lambdas return by value, so scripts work on copies: changing an element of a
  // fetched vertex list, or the size of fetched bounds, leaves the mesh alone until the value is
  // assigned back. Assign vertices first when filling a mesh, because normals need one entry per
  // vertex and triangles may only name existing vertices. Clear ignores its optional argument.
  Class<Mesh>(s, "Mesh")
      .Base<engine::Object>()
      .HoldWhileReferenced(&engine::Resources::Hold, &engine::Resources::Release)
      .Constructor([] { return engine::New<Mesh>(); })
      .Property("vertices", [](const Mesh& m) { return m.vertices(); },
                [](Mesh& m, std::vector<Vector3> v) { m.SetVertices(std::move(v)); })
      .Property("normals", [](const Mesh& m) { return m.normals(); },
                [](Mesh& m, std::vector<Vector3> v) { m.SetNormals(std::move(v)); })
      .Property("uv", [](const Mesh& m) { return m.uv(); }, [](Mesh& m, std::vector<Vector2> v) { m.SetUV(std::move(v)); })
      .Property("triangles", [](const Mesh& m) { return m.triangles(); },
                [](Mesh& m, std::vector<int> v) { m.SetTriangles(std::move(v)); })
      .Property("bounds", [](const Mesh& m) { return m.bounds(); }, &Mesh::SetBounds)
      .Property("vertexCount", &Mesh::vertexCount)
      .Method("RecalculateBounds", &Mesh::RecalculateBounds)
      .Method("RecalculateNormals", &Mesh::RecalculateNormals)
      .Method("Clear", [](Mesh& m, std::optional<bool>) { m.Clear(); });

  // Reading mesh can create this filter's own copy, hence the non-const reference; reading
  // sharedMesh doesn't. Assigning either one sets the shared mesh and drops the filter's reference
  // to its copy.
  Class<MeshFilter>(s, "MeshFilter")
      .Base<engine::Component>()
      .Property("sharedMesh", &MeshFilter::sharedMesh, [](MeshFilter& f, Mesh* mesh) { f.SetSharedMesh(mesh); })
      .Property("mesh", [](MeshFilter& f) { return f.mesh(); }, [](MeshFilter& f, Mesh* mesh) { f.SetMesh(mesh); });

  // Without a constructor here, scripts get renderers only from elsewhere, such as from an object.
  // bounds is virtual, so a MeshRenderer answers with its mesh's box even through this binding.
  // Reading material or materials makes this renderer's own copies, so a script that only looks
  // should read the shared ones; assigning to either sets the shared ones.
  Class<Renderer>(s, "Renderer")
      .Base<engine::Behaviour>()
      .Property("bounds", &Renderer::bounds)
      .Property("sharedMaterial", &Renderer::sharedMaterial, [](Renderer& r, Material* m) { r.SetSharedMaterial(m); })
      .Property("sharedMaterials", &Renderer::sharedMaterials, &Renderer::SetSharedMaterials)
      .Property("material", [](Renderer& r) { return r.material(); }, [](Renderer& r, Material* m) { r.SetMaterial(m); })
      .Property("materials", [](Renderer& r) { return r.materials(); }, &Renderer::SetMaterials)
      .Field("sortingOrder", &Renderer::sortingOrder)
      .Field("sortingLayerName", &Renderer::sortingLayerName);

  // Adds nothing of its own, but needs Renderer bound just above as its base.
  Class<MeshRenderer>(s, "MeshRenderer").Base<Renderer>();
}

}  // namespace

// Binds the value types first, then the classes whose methods use them: Camera returns rays and
// Renderer returns bounds.
void RegisterRender(State& state) {
  BindScreen(state);
  BindLayers(state);
  BindRayAndBounds(state);
  BindCamera(state);
  BindMeshes(state);
}

}  // namespace script::detail
