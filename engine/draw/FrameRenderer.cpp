#include "engine/draw/FrameRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/asset/GpuDraw.h"
#include "engine/asset/Graphics.h"
#include "engine/asset/Material.h"
#include "engine/asset/RenderTexture.h"
#include "engine/asset/Sprite.h"
#include "engine/asset/Texture2D.h"
#include "engine/draw/Polylines.h"
#include "engine/draw/TextDraw.h"
#include "engine/gpu/Gl.h"
#include "engine/gpu/GlObjects.h"
#include "engine/effects/UIMirror.h"
#include "engine/gpu/GlContext.h"
#include "engine/lines/Polyline.h"
#include "engine/lines/UILine.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"
#include "engine/object/HierarchyVersion.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

bool g_batching = true;
bool g_fullWalk = false;  // the older way of finding what to draw, for comparisons
// Set to zero at the start of Render, then raised by one for each mesh and each streamed vertex
// list, across all cameras and overlays.
int g_drawCalls = 0;

// ---- meshes ----

struct GpuMesh {
  // Reads as null once the mesh is destroyed, which is how PruneMeshes finds buffers to free.
  Ref<Mesh> mesh;
  // The mesh version the buffers hold; Upload sends the data again when the mesh reports another
  // one.
  uint64_t version = ~uint64_t(0);
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
};

// Keyed by the mesh's instance id. The map is allocated once and never deleted, so no destructor
// runs for it at exit. References to its entries survive later insertions, so the one Upload
// returns stays valid until that entry is erased.
std::unordered_map<int, GpuMesh>& MeshCache() {
  static auto* cache = new std::unordered_map<int, GpuMesh>;
  return *cache;
}

void FreeMesh(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
  gpu::GlObjects::Freed(3);
}

// Drops the buffers of destroyed meshes.
void PruneMeshes() {
  auto& cache = MeshCache();
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.mesh.get() == nullptr) {
      FreeMesh(it->second);
      // erase returns the following entry, so the loop must not advance again on this branch.
      it = cache.erase(it);
    } else {
      ++it;
    }
  }
}

const GpuMesh& Upload(const Mesh& mesh) {
  GpuMesh& m = MeshCache()[mesh.GetInstanceID()];
  if (m.vao != 0 && m.version == mesh.version()) return m;
  if (m.vao == 0) {
    m.mesh = Ref<Mesh>(const_cast<Mesh*>(&mesh));
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    gpu::GlObjects::Made(3);
  }
  const auto& vertices = mesh.vertices();
  const auto& uv = mesh.uv();
  std::vector<float> data;
  data.reserve(vertices.size() * 5);
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vector2 t = i < uv.size() ? uv[i] : Vector2(0, 0);
    data.insert(data.end(), {vertices[i].x, vertices[i].y, vertices[i].z, t.x, t.y});
  }
  std::vector<uint32_t> indices(mesh.triangles().begin(), mesh.triangles().end());
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(gpu::kPositionSlot);
  glVertexAttribPointer(gpu::kPositionSlot, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
  glEnableVertexAttribArray(gpu::kUvSlot);
  glVertexAttribPointer(gpu::kUvSlot, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<void*>(12));
  glBindVertexArray(0);
  m.version = mesh.version();
  m.count = GLsizei(indices.size());
  return m;
}

// ---- streamed quads and strips (UI, lines) ----

struct Vertex {
  // Field order and sizes must match the offsets in Stream: position at byte 0, texture
  // coordinates at 16, colour at 24. The w component lets polylines pass clip-space points, while
  // UI quads use 1.
  float x, y, z, w;
  float u, v;
  uint8_t r, g, b, a;
};

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.7 gives 255.
uint8_t Byte(float f) { return uint8_t(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); }

// A scissor box in target pixels, measured from the lower left as GL does. With `on` false nothing
// is clipped; with `on` true and a zero size nothing is drawn, so the two must not be confused.
struct Clip {
  bool on = false;
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Clip&) const = default;
};

// Collects triangles that share a material, texture and clip and draws them in one call.
class Batcher {
 public:
  void Begin(const Matrix4x4& mvp) {
    mvp_ = mvp;
    vertices_.clear();
  }
  void Quad(const Material* material, const Texture* texture, const Clip& clip, const Vertex (&q)[4]) {
    if (!vertices_.empty() && (material != material_ || texture != texture_ || !(clip == clip_))) Flush();
    material_ = material;
    texture_ = texture;
    clip_ = clip;
    // Two triangles: 0 1 2, 0 2 3.
    vertices_.insert(vertices_.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
  }
  // Ends a graphic: without batching each graphic is its own call.
  void EndGraphic() {
    if (!g_batching) Flush();
  }
  void Flush() {
    if (vertices_.empty()) return;
    Submit(material_, texture_, clip_, mvp_, [&] { Stream(vertices_, GL_TRIANGLES); });
    vertices_.clear();
  }

  // Binds what a run of triangles needs (the material's program, uniforms, blending, the clip)
  // and calls `draw`, which counts the draw call.
  template <class Draw>
  static void Submit(const Material* material, const Texture* texture, const Clip& clip, const Matrix4x4& mvp,
                     Draw&& draw) {
    std::string shader = material ? material->shaderName() : "UI/Default";
    const gpu::Program* program = gpu_draw::ProgramFor(shader, 0);
    if (program == nullptr) {
      shader = "UI/Default";
      program = gpu_draw::ProgramFor(shader, 0);
    }
    if (program == nullptr) return;
    gpu_draw::Overrides o;
    o.overrideMain = true;
    o.mainTexture = texture;
    gpu_draw::BindUniforms(*program, material, mvp, o);
    gpu_draw::SetBlend(ShaderRegistry::Find(shader)->passes[0].blend);
    if (clip.on) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(clip.x, clip.y, std::max(0, clip.w), std::max(0, clip.h));
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    draw();
  }

  static void SetAttributes() {
    glEnableVertexAttribArray(gpu::kPositionSlot);
    glVertexAttribPointer(gpu::kPositionSlot, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    glEnableVertexAttribArray(gpu::kUvSlot);
    glVertexAttribPointer(gpu::kUvSlot, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(16));
    glEnableVertexAttribArray(gpu::kColorSlot);
    glVertexAttribPointer(gpu::kColorSlot, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(24));
  }

  static void Stream(const std::vector<Vertex>& vertices, GLenum mode) {
    static GLuint vao = 0, vbo = 0;
    if (vao == 0) {
      glGenVertexArrays(1, &vao);
      glGenBuffers(1, &vbo);
      gpu::GlObjects::Made(2);
      glBindVertexArray(vao);
      glBindBuffer(GL_ARRAY_BUFFER, vbo);
      SetAttributes();
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, GLsizei(vertices.size()));
    glBindVertexArray(0);
    ++g_drawCalls;
  }

 private:
  Matrix4x4 mvp_;
  std::vector<Vertex> vertices_;
  const Material* material_ = nullptr;
  const Texture* texture_ = nullptr;
  Clip clip_;
};

// ---- one camera's view ----

struct View {
  Matrix4x4 viewProjection;
  Rect pixels;  // the viewport in target pixels
};

// The screen-pixel box a rectangle covers (its corners in the world), for clipping.
Clip ClipOf(const std::array<Vector3, 4>& worldCorners, const View& view) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const Vector3& corner : worldCorners) {
    Vector4 c = view.viewProjection * Vector4(corner.x, corner.y, corner.z, 1);
    if (c.w <= 0) continue;
    float sx = view.pixels.x + (c.x / c.w * 0.5f + 0.5f) * view.pixels.width;
    float sy = view.pixels.y + (c.y / c.w * 0.5f + 0.5f) * view.pixels.height;
    x0 = std::min(x0, sx), y0 = std::min(y0, sy), x1 = std::max(x1, sx), y1 = std::max(y1, sy);
  }
  if (x0 > x1) return {true, 0, 0, 0, 0};
  int ix0 = int(std::lround(x0)), iy0 = int(std::lround(y0));
  return {true, ix0, iy0, int(std::lround(x1)) - ix0, int(std::lround(y1)) - iy0};
}

// RectTransform::GetWorldCorners for a rectangle and matrix already at hand.
std::array<Vector3, 4> WorldCorners(const Rect& r, const Matrix4x4& toWorld) {
  return {toWorld.MultiplyPoint3x4(Vector3(r.xMin(), r.yMin(), 0.0f)),
          toWorld.MultiplyPoint3x4(Vector3(r.xMin(), r.yMax(), 0.0f)),
          toWorld.MultiplyPoint3x4(Vector3(r.xMax(), r.yMax(), 0.0f)),
          toWorld.MultiplyPoint3x4(Vector3(r.xMax(), r.yMin(), 0.0f))};
}

// An unclipped side leaves the other unchanged. Otherwise the overlap is kept: x 0 with width 100
// and x 80 with width 50 give x 80 with width 20. Boxes that don't meet get size zero and stay on.
Clip Intersect(const Clip& a, const Clip& b) {
  if (!a.on) return b;
  if (!b.on) return a;
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

enum class GraphicKind : uint8_t { Image, RawImage, Line, Text, Other };

GraphicKind KindOf(Graphic& graphic) {
  if (dynamic_cast<Image*>(&graphic)) return GraphicKind::Image;
  if (dynamic_cast<RawImage*>(&graphic)) return GraphicKind::RawImage;
  if (dynamic_cast<UILine*>(&graphic)) return GraphicKind::Line;
  if (dynamic_cast<Text*>(&graphic)) return GraphicKind::Text;
  return GraphicKind::Other;
}

// What the walk over a canvas needs to know of its objects, found once and kept while the
// hierarchy version stays the same (so while no component, parent or sibling order changed):
// the objects depth first, each with its rectangle, canvas groups, first mask, first mirror and
// graphics. Activity, enabled flags, alphas, positions and sizes are read every frame.
struct KeptNode {
  GameObject* object;
  Transform* transform;
  RectTransform* rect;  // null when the object's transform is not a RectTransform
  const RectMask2D* mask;
  const UIMirror* mirror;
  uint32_t parent;  // node index; the canvas's own node has none
  uint32_t end;     // one past the last node below it
  uint32_t groupsBegin, groupsEnd;
  uint32_t graphicsBegin, graphicsEnd;
};

struct KeptGraphic {
  Graphic* graphic;
  GraphicKind kind;
  int id;  // the graphic's instance id, to take its kept quads over when the list is made again
};

// Everything a graphic's quads are made from, compared bit for bit with what made the kept
// quads (so any change, even -0 for 0, makes them again). Four-byte members only: no padding.
struct GraphicKey {
  float toWorld[16];
  float rect[4];
  float color[4];
  int32_t mirrored, ownMirror, kind;
  int32_t textureId, textureWidth, textureHeight;
  int32_t spriteId, imageType;
  float uv[4];
};

// A graphic's quads in world space, four vertices each, kept until its key changes.
struct KeptQuads {
  bool valid = false;
  GraphicKey key;
  std::shared_ptr<const void> layout;  // a text's layout (held, so its address is not reused)
  const Texture* texture = nullptr;    // what the quads sample this frame
  std::vector<Vertex> vertices;
  uint32_t firstQuad = 0;  // where they sit in the canvas's vertex buffer
};

// A run of quads drawn by one call.
struct KeptRun {
  const Material* material;
  const Texture* texture;
  Clip clip;
  uint32_t firstQuad, quads;
  bool operator==(const KeptRun&) const = default;
};

struct KeptCanvas {
  uint64_t version = 0;
  uint64_t usedInRender = 0;
  std::vector<KeptNode> nodes;
  std::vector<const CanvasGroup*> groups;
  std::vector<KeptGraphic> graphics;
  std::vector<KeptQuads> quads;  // one per graphic
  // What the buffer holds: the quads of these graphics, in this order.
  std::vector<uint32_t> drawn;
  std::vector<Vertex> vertices;
  bool uploaded = false;
  GLuint vao = 0, vbo = 0;
};

void FreeKeptBuffers(KeptCanvas& kept) {
  if (kept.vao == 0 || !gpu::GlContext::alive()) return;
  glDeleteVertexArrays(1, &kept.vao);
  glDeleteBuffers(1, &kept.vbo);
  gpu::GlObjects::Freed(2);
  kept.vao = kept.vbo = 0;
}

// Indices of quads (0 1 2, 0 2 3 each: the triangles the streamed path sends) for `quads` quads
// at least, into the element buffer of the bound vertex array.
void EnsureQuadIndices(uint32_t quads) {
  static GLuint ibo = 0;
  static uint32_t capacity = 0;
  if (ibo == 0) {
    glGenBuffers(1, &ibo);
    gpu::GlObjects::Made(1);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  if (quads <= capacity) return;
  capacity = std::max(quads, std::max(capacity * 2, 1024u));
  std::vector<uint32_t> indices(size_t(capacity) * 6);
  for (uint32_t q = 0; q < capacity; ++q) {
    const uint32_t v = q * 4;
    uint32_t* i = &indices[size_t(q) * 6];
    i[0] = v, i[1] = v + 1, i[2] = v + 2, i[3] = v, i[4] = v + 2, i[5] = v + 3;
  }
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
}

constexpr uint32_t kNoNode = UINT32_MAX;
int g_keptBuilds = 0;

void KeepNodes(KeptCanvas& kept, Transform* t, uint32_t parent) {
  const uint32_t index = uint32_t(kept.nodes.size());
  GameObject* object = t->gameObject();
  KeptNode node{object, t, dynamic_cast<RectTransform*>(t), nullptr, nullptr, parent, 0, 0, 0, 0, 0};
  node.groupsBegin = uint32_t(kept.groups.size());
  node.graphicsBegin = uint32_t(kept.graphics.size());
  for (Component* c : object->components()) {
    if (auto* group = dynamic_cast<CanvasGroup*>(c)) kept.groups.push_back(group);
    if (auto* mask = dynamic_cast<RectMask2D*>(c); mask && node.mask == nullptr) node.mask = mask;
    if (auto* mirror = dynamic_cast<UIMirror*>(c); mirror && node.mirror == nullptr) node.mirror = mirror;
    if (auto* graphic = dynamic_cast<Graphic*>(c)) kept.graphics.push_back({graphic, KindOf(*graphic), graphic->GetInstanceID()});
  }
  node.groupsEnd = uint32_t(kept.groups.size());
  node.graphicsEnd = uint32_t(kept.graphics.size());
  kept.nodes.push_back(node);
  for (Transform* child : t->children()) KeepNodes(kept, child, index);
  kept.nodes[index].end = uint32_t(kept.nodes.size());
}

std::unordered_map<int, KeptCanvas>& KeptCanvases() {
  static auto* kept = new std::unordered_map<int, KeptCanvas>;
  return *kept;
}
uint64_t g_renderSerial = 0;

KeptCanvas& KeptFor(Canvas& canvas) {
  KeptCanvas& kept = KeptCanvases()[canvas.GetInstanceID()];
  kept.usedInRender = g_renderSerial;
  if (kept.version != HierarchyVersion()) {
    // The quads of graphics still there are taken over: a structural change elsewhere does not
    // make every graphic's quads again. (A mismatch could only cost time: the key decides.)
    std::vector<KeptGraphic> oldGraphics;
    oldGraphics.swap(kept.graphics);
    std::vector<KeptQuads> oldQuads;
    oldQuads.swap(kept.quads);
    kept.nodes.clear();
    kept.groups.clear();
    KeepNodes(kept, canvas.transform(), kNoNode);
    kept.quads.assign(kept.graphics.size(), KeptQuads{});
    std::unordered_map<int, uint32_t> oldAt;
    oldAt.reserve(oldGraphics.size());
    for (uint32_t j = 0; j < oldQuads.size(); ++j) oldAt.emplace(oldGraphics[j].id, j);
    for (uint32_t i = 0; i < kept.graphics.size(); ++i)
      if (auto it = oldAt.find(kept.graphics[i].id); it != oldAt.end()) kept.quads[i] = std::move(oldQuads[it->second]);
    kept.drawn.clear();
    kept.uploaded = false;
    kept.version = HierarchyVersion();
    ++g_keptBuilds;
  }
  return kept;
}

class CanvasDrawer {
 public:
  CanvasDrawer(Batcher& batcher) : batcher_(batcher) {}

  void Draw(Canvas& canvas, const View& view) {
    view_ = view;
    if (g_fullWalk) {
      Walk(canvas.transform(), 1.0f, Clip{});
    } else {
      KeptCanvas& kept = KeptFor(canvas);
      DrawKept(kept);
      DrawKeptQuads(kept);
    }
  }

 private:
  // The full walk: every object's components looked at by type, each rectangle and matrix found
  // through its parents.
  void Walk(Transform* t, float alpha, Clip clip) {
    GameObject* object = t->gameObject();
    if (!object->activeInHierarchy()) return;
    for (Component* c : object->components()) {
      if (auto* group = dynamic_cast<CanvasGroup*>(c); group && group->enabled())
        alpha = group->ignoreParentGroups ? group->alpha : alpha * group->alpha;
    }
    auto* rect = dynamic_cast<RectTransform*>(t);
    if (auto* mask = object->GetComponent<RectMask2D>(); mask && mask->enabled() && rect)
      clip = Intersect(clip, ClipOf(rect->GetWorldCorners(), view_));
    if (rect && alpha > 0) {
      for (Component* c : object->components()) {
        auto* graphic = dynamic_cast<Graphic*>(c);
        // (the alpha test of DrawGraphic first, so that hidden graphics cost what they did)
        if (graphic && graphic->enabled() && !(graphic->color.a * alpha <= 0))
          DrawGraphic(*graphic, KindOf(*graphic), rect->rect(), rect->localToWorldMatrix(),
                      graphic->gameObject()->GetComponent<UIMirror>(), alpha, clip);
      }
    }
    for (Transform* child : t->children()) Walk(child, alpha, clip);
  }

  // The same walk over the kept nodes: rectangles and matrices are carried down from the parent
  // (the same arithmetic as asking each transform), inactive subtrees skipped whole.
  struct NodeState {
    Matrix4x4 toWorld;
    Rect rect;  // zero for a transform that is not a RectTransform, as parentRect() reads it
    float alpha;
    Clip clip;
  };

  void DrawKept(KeptCanvas& kept) {
    states_.resize(kept.nodes.size());
    drawn_.clear();
    runs_.clear();
    changed_.clear();
    quadCount_ = 0;
    sameLayout_ = kept.uploaded;
    for (uint32_t i = 0; i < kept.nodes.size();) {
      const KeptNode& node = kept.nodes[i];
      if (!node.object->activeInHierarchy()) {
        i = node.end;
        continue;
      }
      NodeState& s = states_[i];
      if (node.parent == kNoNode) {
        s.alpha = 1.0f;
        s.clip = Clip{};
        s.toWorld = node.transform->localToWorldMatrix();
        s.rect = node.rect ? node.rect->rect() : Rect();
      } else {
        const NodeState& p = states_[node.parent];
        s.alpha = p.alpha;
        s.clip = p.clip;
        const Transform& t = *node.transform;
        s.toWorld = p.toWorld * Matrix4x4::TRS(t.localPosition(), t.localRotation(), t.localScale());
        s.rect = node.rect ? node.rect->RectFor(p.rect.size()) : Rect();
      }
      for (uint32_t g = node.groupsBegin; g < node.groupsEnd; ++g) {
        const CanvasGroup* group = kept.groups[g];
        if (group->enabled()) s.alpha = group->ignoreParentGroups ? group->alpha : s.alpha * group->alpha;
      }
      if (node.mask && node.mask->enabled() && node.rect)
        s.clip = Intersect(s.clip, ClipOf(WorldCorners(s.rect, s.toWorld), view_));
      if (node.rect && s.alpha > 0) {
        for (uint32_t g = node.graphicsBegin; g < node.graphicsEnd; ++g) {
          const KeptGraphic& kg = kept.graphics[g];
          if (kg.graphic->enabled()) Collect(kept, g, s, node.mirror);
        }
      }
      ++i;
    }
  }

  // A drawn graphic of the kept path: its quads made again only when what they are made from
  // changed, and its place in this frame's runs.
  void Collect(KeptCanvas& kept, uint32_t g, const NodeState& s, const UIMirror* effect) {
    const KeptGraphic& kg = kept.graphics[g];
    Graphic& graphic = *kg.graphic;
    Color color = graphic.color;
    color.a *= s.alpha;
    if (color.a <= 0) return;
    const Material* material = graphic.material.get();
    GraphicKey key;
    std::memset(&key, 0, sizeof key);
    std::memcpy(key.toWorld, s.toWorld.data, sizeof key.toWorld);
    key.rect[0] = s.rect.x, key.rect[1] = s.rect.y, key.rect[2] = s.rect.width, key.rect[3] = s.rect.height;
    key.color[0] = color.r, key.color[1] = color.g, key.color[2] = color.b, key.color[3] = color.a;
    key.mirrored = effect && effect->horizontal;
    key.ownMirror = graphic.mirrorHorizontal;
    key.kind = int32_t(kg.kind);
    const Texture* texture = nullptr;
    text_draw::Prepared prepared;
    bool keepable = true;
    if (kg.kind == GraphicKind::Image) {
      auto* image = static_cast<Image*>(&graphic);
      const Sprite* sprite = image->sprite.get();
      texture = sprite ? sprite->texture() : nullptr;
      key.spriteId = sprite ? sprite->GetInstanceID() : 0;
      key.imageType = int32_t(image->type);
    } else if (kg.kind == GraphicKind::RawImage) {
      auto* raw = static_cast<RawImage*>(&graphic);
      texture = raw->texture.get();
      if (texture == nullptr && material) texture = material->mainTexture();
      const Rect& uv = raw->uvRect;
      key.uv[0] = uv.x, key.uv[1] = uv.y, key.uv[2] = uv.width, key.uv[3] = uv.height;
    } else if (kg.kind == GraphicKind::Text) {
      prepared = text_draw::Prepare(*static_cast<Text*>(&graphic), s.rect, color);
      texture = prepared.atlas;
    } else {
      keepable = false;  // lines and others: made every frame
    }
    if (texture) {
      key.textureId = texture->GetInstanceID();
      key.textureWidth = texture->width();
      key.textureHeight = texture->height();
    }
    KeptQuads& kq = kept.quads[g];
    const uint32_t oldQuads = uint32_t(kq.vertices.size() / 4);
    if (!(keepable && kq.valid && std::memcmp(&key, &kq.key, sizeof key) == 0 && kq.layout == prepared.layout)) {
      kq.vertices.clear();
      Generate(graphic, kg.kind, s.rect, s.toWorld, effect, color, kg.kind == GraphicKind::Text ? &prepared : nullptr,
               [&](const Texture*, const Vertex(&q)[4]) { kq.vertices.insert(kq.vertices.end(), q, q + 4); });
      kq.valid = keepable;
      kq.key = key;
      kq.layout = std::move(prepared.layout);
      changed_.push_back(g);
      if (uint32_t(kq.vertices.size() / 4) != oldQuads) sameLayout_ = false;
    }
    kq.texture = texture;
    const uint32_t n = uint32_t(kq.vertices.size() / 4);
    if (kq.firstQuad != quadCount_) sameLayout_ = false;
    kq.firstQuad = quadCount_;
    drawn_.push_back(g);
    if (n == 0) return;
    // Runs split where the streamed path's batcher flushes: another material, texture or clip,
    // or every graphic without batching.
    if (g_batching && !runs_.empty() && runs_.back().material == material && runs_.back().texture == texture &&
        runs_.back().clip == s.clip) {
      runs_.back().quads += n;
    } else {
      runs_.push_back({material, texture, s.clip, quadCount_, n});
    }
    quadCount_ += n;
  }

  // Brings the canvas's vertex buffer up to date (the changed graphics' quads only while every
  // graphic keeps its place) and draws this frame's runs from it.
  void DrawKeptQuads(KeptCanvas& kept) {
    if (kept.vao == 0) {
      glGenVertexArrays(1, &kept.vao);
      glGenBuffers(1, &kept.vbo);
      gpu::GlObjects::Made(2);
      glBindVertexArray(kept.vao);
      glBindBuffer(GL_ARRAY_BUFFER, kept.vbo);
      Batcher::SetAttributes();
      kept.uploaded = false;
    }
    glBindVertexArray(kept.vao);
    glBindBuffer(GL_ARRAY_BUFFER, kept.vbo);
    if (!(sameLayout_ && drawn_ == kept.drawn)) {
      kept.vertices.clear();
      kept.vertices.reserve(size_t(quadCount_) * 4);
      for (uint32_t g : drawn_) {
        const std::vector<Vertex>& v = kept.quads[g].vertices;
        kept.vertices.insert(kept.vertices.end(), v.begin(), v.end());
      }
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(kept.vertices.size() * sizeof(Vertex)), kept.vertices.data(),
                   GL_DYNAMIC_DRAW);
      kept.drawn.swap(drawn_);
      kept.uploaded = true;
    } else {
      for (uint32_t g : changed_) {
        const KeptQuads& kq = kept.quads[g];
        if (kq.vertices.empty()) continue;
        const size_t at = size_t(kq.firstQuad) * 4;
        std::copy(kq.vertices.begin(), kq.vertices.end(), kept.vertices.begin() + ptrdiff_t(at));
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr(at * sizeof(Vertex)), GLsizeiptr(kq.vertices.size() * sizeof(Vertex)),
                        kq.vertices.data());
      }
    }
    EnsureQuadIndices(quadCount_);
    for (const KeptRun& run : runs_) {
      Batcher::Submit(run.material, run.texture, run.clip, view_.viewProjection, [&] {
        glBindVertexArray(kept.vao);
        glDrawElements(GL_TRIANGLES, GLsizei(run.quads) * 6, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(uintptr_t(run.firstQuad) * 6 * sizeof(uint32_t)));
        ++g_drawCalls;
      });
    }
    glBindVertexArray(0);
  }

  void DrawGraphic(Graphic& graphic, GraphicKind kind, const Rect& r, const Matrix4x4& toWorld,
                   const UIMirror* effect, float alpha, const Clip& clip) {
    Color color = graphic.color;
    color.a *= alpha;
    if (color.a <= 0) return;
    const Material* material = graphic.material.get();
    Generate(graphic, kind, r, toWorld, effect, color, nullptr,
             [&](const Texture* texture, const Vertex(&q)[4]) { batcher_.Quad(material, texture, clip, q); });
    batcher_.EndGraphic();
  }

  // The quads of one graphic in world space, each handed to `sink(texture, quad)`. A text's
  // layout is looked up unless `text` brings it prepared.
  template <class Sink>
  static void Generate(Graphic& graphic, GraphicKind kind, const Rect& r, const Matrix4x4& toWorld,
                       const UIMirror* effect, const Color& color, const text_draw::Prepared* text, Sink&& sink) {
    const Material* material = graphic.material.get();
    // A graphic's own flag flips it within its rectangle; a mirror effect on the object flips it
    // about the pivot (the origin of the rectangle's space).
    const bool mirrored = graphic.mirrorHorizontal || (effect && effect->horizontal);
    const float mirrorSum = graphic.mirrorHorizontal ? r.xMin() + r.xMax() : 0.0f;
    auto emit = [&](const Texture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                    float v1, const Color* tint = nullptr, float shearBottom = 0, float shearTop = 0) {
      Vertex q[4];
      const float xs[4] = {x0 + shearBottom, x0 + shearTop, x1 + shearTop, x1 + shearBottom}, ys[4] = {y0, y1, y1, y0};
      const float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v1, v0};
      for (int i = 0; i < 4; ++i) {
        float x = mirrored ? mirrorSum - xs[i] : xs[i];
        Vector3 p = toWorld.MultiplyPoint3x4(Vector3(x, ys[i], 0));
        const Color& c = tint ? *tint : color;
        q[i] = {p.x, p.y, p.z, 1, us[i], vs[i], Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
      }
      sink(texture, q);
    };
    if (kind == GraphicKind::Image) {
      auto* image = static_cast<Image*>(&graphic);
      Sprite* sprite = image->sprite.get();
      Texture2D* texture = sprite ? sprite->texture() : nullptr;
      if (texture == nullptr) {
        emit(nullptr, r.xMin(), r.yMin(), r.xMax(), r.yMax(), 0, 0, 1, 1);
      } else if (image->type == Image::Type::Sliced && sprite->border() != Vector4()) {
        Sliced(*sprite, r, emit);
      } else {
        Rect uv = sprite->uvRect();
        emit(texture, r.xMin(), r.yMin(), r.xMax(), r.yMax(), uv.xMin(), uv.yMin(), uv.xMax(), uv.yMax());
      }
    } else if (kind == GraphicKind::RawImage) {
      auto* raw = static_cast<RawImage*>(&graphic);
      const Rect uv = raw->uvRect;
      const Texture* texture = raw->texture.get();
      if (texture == nullptr && material) texture = material->mainTexture();
      emit(texture, r.xMin(), r.yMin(), r.xMax(), r.yMax(), uv.xMin(), uv.yMin(), uv.xMax(), uv.yMax());
    } else if (kind == GraphicKind::Line) {
      auto* uiLine = static_cast<UILine*>(&graphic);
      // Each segment a quad of the line's width, in the rectangle's plane.
      Polyline& line = uiLine->line();
      if (line.active) {
        const float half = line.lineWidth * 0.5f;
        for (const LineSegment& seg : line.DrawnSegments()) {
          const float dx = seg.end.x - seg.start.x, dy = seg.end.y - seg.start.y;
          const float len = std::sqrt(dx * dx + dy * dy);
          if (len < 1e-6f) continue;
          const float nx = -dy / len * half, ny = dx / len * half;
          const float xs[4] = {seg.start.x - nx, seg.start.x + nx, seg.end.x + nx, seg.end.x - nx};
          const float ys[4] = {seg.start.y - ny, seg.start.y + ny, seg.end.y + ny, seg.end.y - ny};
          Color c = seg.color;
          c.a *= color.a;
          Vertex q[4];
          for (int i = 0; i < 4; ++i) {
            const Vector3 p = toWorld.MultiplyPoint3x4(Vector3(xs[i], ys[i], 0));
            q[i] = {p.x, p.y, p.z, 1, 0, 0, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
          }
          sink(nullptr, q);
        }
      }
    } else if (kind == GraphicKind::Text) {
      auto glyph = [&](const Texture* atlas, const text_draw::GlyphQuad& g) {
        emit(atlas, g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1, &g.color, g.shearBottom, g.shearTop);
      };
      if (text)
        text_draw::Emit(*text, r, glyph);
      else
        text_draw::Emit(*static_cast<Text*>(&graphic), r, color, glyph);
    }
  }

  // Nine quads: corners keep their size, edges stretch one way, the centre both. Borders are
  // sprite pixels at 100 pixels per unit, shrunk together when the rectangle is too small.
  template <class Emit>
  static void Sliced(const Sprite& sprite, const Rect& r, Emit& emit) {
    const Texture2D* texture = sprite.texture();
    const Rect px = sprite.rect();
    const Vector4 b = sprite.border();  // left, bottom, right, top
    // Converts border pixels to rectangle units: at 200 pixels per unit the factor is 0.5, so a
    // border of 20 pixels is drawn 10 wide. The texture coordinates below use the unscaled
    // borders, since they address the sprite's pixels.
    const float k = Sprite::kDefaultPixelsPerUnit / sprite.pixelsPerUnit();
    float l = b.x * k, bo = b.y * k, ri = b.z * k, to = b.w * k;
    // Both borders shrink by the same factor so they just meet. Borders of 30 and 10 in a width of
    // 20 become 15 and 5, which leaves no middle column.
    if (l + ri > r.width && l + ri > 0) {
      float s = r.width / (l + ri);
      l *= s, ri *= s;
    }
    if (bo + to > r.height && bo + to > 0) {
      float s = r.height / (bo + to);
      bo *= s, to *= s;
    }
    const float tw = float(texture->width()), th = float(texture->height());
    const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - ri, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bo, r.yMax() - to, r.yMax()};
    const float us[4] = {px.xMin() / tw, (px.xMin() + b.x) / tw, (px.xMax() - b.z) / tw, px.xMax() / tw};
    const float vs[4] = {px.yMin() / th, (px.yMin() + b.y) / th, (px.yMax() - b.w) / th, px.yMax() / th};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j])
          emit(texture, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1]);
  }

  Batcher& batcher_;
  View view_;
  // Kept across frames so that drawing allocates nothing once warm.
  static inline std::vector<NodeState>& states_ = *new std::vector<NodeState>;
  // This frame's kept drawing: graphics drawn (in order), runs, graphics whose quads were made
  // again, quads so far, and whether every graphic keeps its place in the canvas's buffer.
  static inline std::vector<uint32_t>& drawn_ = *new std::vector<uint32_t>;
  static inline std::vector<KeptRun>& runs_ = *new std::vector<KeptRun>;
  static inline std::vector<uint32_t>& changed_ = *new std::vector<uint32_t>;
  uint32_t quadCount_ = 0;
  bool sameLayout_ = false;
};

// ---- polylines ----

void DrawPolylines(const std::vector<LineStrip>& lines, PolylineSpace space, const Camera& camera, const View& view) {
  // Segments of all matching lines are gathered here as clip-space triangles and drawn in one
  // call, which is why an identity matrix is bound at the end.
  std::vector<Vertex> triangles;
  for (const LineStrip& line : lines) {
    if (line.space != space || line.points.size() < 2) continue;
    if (space == PolylineSpace::World && !(camera.cullingMask & (1 << line.layer))) continue;
    const size_t n = line.points.size();
    // A loop has one more segment, from the last point back to the first; the modulo below wraps
    // the index for it.
    const size_t segments = line.loop ? n : n - 1;
    for (size_t s = 0; s < segments; ++s) {
      const Vector3& a = line.points[s];
      const Vector3& b = line.points[(s + 1) % n];
      Vector4 ca, cb;
      if (space == PolylineSpace::World) {
        ca = view.viewProjection * Vector4(a.x, a.y, a.z, 1);
        cb = view.viewProjection * Vector4(b.x, b.y, b.z, 1);
        // A segment with either end behind the camera is left out whole, not cut at the camera
        // plane.
        if (ca.w <= 1e-6f || cb.w <= 1e-6f) continue;  // behind the camera
      } else {
        auto ndc = [&](const Vector3& p) {
          // Maps screen pixels to -1..1 within the viewport: with the viewport at x 100 and 200
          // wide, pixel 200 lands on 0.
          return Vector4((p.x - view.pixels.x) / view.pixels.width * 2 - 1, (p.y - view.pixels.y) / view.pixels.height * 2 - 1, 0, 1);
        };
        ca = ndc(a), cb = ndc(b);
      }
      // The segment's normal in pixels, half the width long, back in clip units at each end.
      float dx = (cb.x / cb.w - ca.x / ca.w) * view.pixels.width;
      float dy = (cb.y / cb.w - ca.y / ca.w) * view.pixels.height;
      float len = std::sqrt(dx * dx + dy * dy);
      if (len < 1e-6f) continue;
      // Half the width in pixels, times 2 / viewport size, is the offset in normalised units. A
      // horizontal line of width 4 in a viewport 800 high gets 0.005, which is 2 pixels to each
      // side.
      float nx = -dy / len * line.width * 0.5f * 2.0f / view.pixels.width;
      float ny = dx / len * line.width * 0.5f * 2.0f / view.pixels.height;
      // Colours go by segment; when there are fewer colours than segments, the last one serves for
      // the rest.
      Color c = line.colors.empty() ? Color::white() : line.colors[std::min(s, line.colors.size() - 1)];
      if (line.colors.size() == 1) c = line.colors[0];
      auto v = [&](const Vector4& p, float sign) {
        // The offset is multiplied by w to cancel the later perspective divide, so the line is
        // equally wide in pixels at any distance.
        return Vertex{p.x + sign * nx * p.w, p.y + sign * ny * p.w, p.z, p.w, 0, 0, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
      };
      Vertex a0 = v(ca, 1), a1 = v(ca, -1), b0 = v(cb, 1), b1 = v(cb, -1);
      triangles.insert(triangles.end(), {a0, a1, b1, a0, b1, b0});
    }
  }
  if (triangles.empty()) return;
  const gpu::Program* program = gpu_draw::ProgramFor("UI/Default", 0);
  if (program == nullptr) return;
  gpu_draw::Overrides o;
  o.overrideMain = true;
  gpu_draw::BindUniforms(*program, nullptr, Matrix4x4::identity(), o);
  gpu_draw::SetBlend(BlendMode::Alpha);
  Batcher::Stream(triangles, GL_TRIANGLES);
}

// The 3D lines of the line components: for their camera (every camera while none is set), as
// strips of contiguous segments with a colour each.
void AddSceneLines(const Camera& camera, std::vector<LineStrip>& out) {
  const Camera* only = Polyline::camera3D();
  if (only != nullptr && only != &camera) return;
  for (Polyline* line : Polyline::All()) {
    if (line->is2D() || !line->active) continue;
    const std::vector<LineSegment>& segments = line->DrawnSegments();
    LineStrip* strip = nullptr;
    for (size_t i = 0; i < segments.size(); ++i) {
      const LineSegment& seg = segments[i];
      // Begins a new strip at the first segment and wherever a segment doesn't start at the
      // previous end. Segments A-B, B-C, D-E make two strips. Each strip has one more point than
      // colours, so the colour index matches the segment index. The pointer into `out` is renewed
      // each time `out` grows.
      if (strip == nullptr || !(strip->points.back() == seg.start)) {
        strip = &out.emplace_back();
        strip->width = line->lineWidth;
        strip->layer = line->layer;
        strip->points.push_back(seg.start);
      }
      strip->points.push_back(seg.end);
      strip->colors.push_back(seg.color);
    }
  }
}

// ---- the frame ----

// The live mesh renderers in scene walk order (the order a search of the scenes finds them in),
// sorted again only when the hierarchy version changes; inactive ones keep their place and are
// skipped where drawn.
const std::vector<MeshRenderer*>& MeshRenderersInWalkOrder() {
  static auto* sorted = new std::vector<MeshRenderer*>;
  static uint64_t version = 0;
  if (version == HierarchyVersion()) return *sorted;
  struct Keyed {
    std::vector<uint32_t> path;
    MeshRenderer* renderer;
  };
  std::vector<Keyed> keyed;
  for (MeshRenderer* renderer : MeshRenderer::All()) {
    GameObject* object = renderer->gameObject();
    if (object == nullptr) continue;
    std::vector<uint32_t> path = detail::WalkPath(object);
    if (path.empty()) continue;
    const auto& components = object->components();
    path.push_back(uint32_t(std::find(components.begin(), components.end(), renderer) - components.begin()));
    keyed.push_back({std::move(path), renderer});
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.path < b.path; });
  sorted->clear();
  for (const Keyed& k : keyed) sorted->push_back(k.renderer);
  version = HierarchyVersion();
  return *sorted;
}

void DrawMeshes(const Camera& camera, const View& view) {
  struct Item {
    int queue;
    const MeshRenderer* renderer;
    const Mesh* mesh;
  };
  std::vector<Item> items;
  for (MeshRenderer* renderer :
       g_fullWalk ? Object::FindObjectsOfType<MeshRenderer>() : MeshRenderersInWalkOrder()) {
    if (!renderer->isActiveAndEnabled() || !(camera.cullingMask & (1 << renderer->gameObject()->layer()))) continue;
    auto* filter = renderer->gameObject()->GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->sharedMesh() : nullptr;
    if (mesh == nullptr || mesh->triangles().empty()) continue;
    Material* material = renderer->sharedMaterial();
    items.push_back({material ? material->renderQueue() : 2000, renderer, mesh});
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.queue < b.queue; });
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  for (const Item& item : items) {
    const Material* material = item.renderer->sharedMaterial();
    const std::string shader = material ? material->shaderName() : "Unlit/Texture";
    const gpu::Program* program = gpu_draw::ProgramFor(shader, 0);
    if (program == nullptr) continue;
    const GpuMesh& gpuMesh = Upload(*item.mesh);
    const Matrix4x4 mvp = view.viewProjection * item.renderer->transform()->localToWorldMatrix();
    gpu_draw::BindUniforms(*program, material, mvp, {});
    const BlendMode blend = ShaderRegistry::Find(shader)->passes[0].blend;
    gpu_draw::SetBlend(blend);
    glDepthMask(blend == BlendMode::Off ? GL_TRUE : GL_FALSE);
    glBindVertexArray(gpuMesh.vao);
    glVertexAttrib4f(gpu::kColorSlot, 1, 1, 1, 1);
    glDrawElements(GL_TRIANGLES, gpuMesh.count, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    ++g_drawCalls;
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
}

// With a null camera this picks the camera-space canvases that have no camera set, which
// RenderOverlays takes over.
bool CameraCanvas(const Canvas& canvas, const Camera* camera) {
  return canvas.renderMode == RenderMode::ScreenSpaceCamera && canvas.worldCamera.get() == camera;
}

std::vector<Canvas*> RootCanvases() {
  std::vector<Canvas*> canvases;
  for (Canvas* c : Canvas::allCanvases())
    if (c->isRootCanvas()) canvases.push_back(c);
  // Lower sorting orders are drawn first and end up underneath; equal ones keep their listed
  // order.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return canvases;
}

void RenderCamera(Camera& camera, const std::vector<Canvas*>& canvases) {
  RenderTexture* target = camera.targetTexture();
  RenderTexture* to = target ? target : Graphics::screenBuffer();
  if (!to->BeginDraw()) return;
  const Rect px = camera.pixelRect();
  View view{camera.projectionMatrix() * camera.worldToCameraMatrix(), px};
  glViewport(GLint(px.x), GLint(px.y), GLsizei(px.width), GLsizei(px.height));
  // glClear ignores the viewport but obeys the scissor box, so the box keeps a camera covering
  // part of the target from wiping the rest.
  glEnable(GL_SCISSOR_TEST);
  glScissor(GLint(px.x), GLint(px.y), GLsizei(px.width), GLsizei(px.height));
  if (camera.clearFlags == CameraClearFlags::Skybox || camera.clearFlags == CameraClearFlags::SolidColor) {
    Color bg = camera.backgroundColor;
    // The screen shows no alpha: what is cleared there is opaque.
    glClearColor(bg.r, bg.g, bg.b, target ? bg.a : 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (camera.clearFlags == CameraClearFlags::Depth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_SCISSOR_TEST);
  DrawMeshes(camera, view);
  std::vector<LineStrip> lines = Polylines::Collect(camera);
  AddSceneLines(camera, lines);
  // World lines are hidden by nearer meshes but write no depth. Screen lines follow with the depth
  // test off and so lie above both.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  DrawPolylines(lines, PolylineSpace::World, camera, view);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  DrawPolylines(lines, PolylineSpace::Screen, camera, view);
  Batcher batcher;
  CanvasDrawer drawer(batcher);
  for (Canvas* canvas : canvases) {
    if (!CameraCanvas(*canvas, &camera) || !(camera.cullingMask & (1 << canvas->gameObject()->layer()))) continue;
    batcher.Begin(view.viewProjection);
    drawer.Draw(*canvas, view);
    // Each canvas is flushed on its own, since the next Begin would discard its waiting quads.
    batcher.Flush();
  }
  glDisable(GL_SCISSOR_TEST);
  to->EndDraw();
}

// Overlay canvases (and camera canvases without a camera) in screen pixels over the screen.
void RenderOverlays(const std::vector<Canvas*>& canvases) {
  RenderTexture* screen = Graphics::screenBuffer();
  bool any = false;
  for (Canvas* c : canvases)
    any = any || c->renderMode == RenderMode::ScreenSpaceOverlay || CameraCanvas(*c, nullptr);
  if (!any || !screen->BeginDraw()) return;
  const float w = float(screen->width()), h = float(screen->height());
  Matrix4x4 pixels = Matrix4x4::identity();
  // Maps pixels to clip space as x × 2 / w - 1: on a screen 800 wide, 0 becomes -1, 400 becomes 0
  // and 800 becomes 1. Depth is flattened to zero, so z offsets in an overlay have no effect.
  pixels(0, 0) = 2 / w, pixels(1, 1) = 2 / h, pixels(2, 2) = 0;
  pixels(0, 3) = -1, pixels(1, 3) = -1;
  View view{pixels, Rect(0, 0, w, h)};
  Batcher batcher;
  CanvasDrawer drawer(batcher);
  for (Canvas* canvas : canvases) {
    if (canvas->renderMode != RenderMode::ScreenSpaceOverlay && !CameraCanvas(*canvas, nullptr)) continue;
    batcher.Begin(pixels);
    drawer.Draw(*canvas, view);
    batcher.Flush();
  }
  glDisable(GL_SCISSOR_TEST);
  screen->EndDraw();
}

}  // namespace

namespace {
int64_t g_drawnFrame = -1;  // the frame the screen was last drawn in
}  // namespace

void FrameRenderer::Install(Engine& engine) {
  engine.AddFrameHook(FramePhase::Render, [] { Render(); });
  // Removes an on-demand drawer set earlier, so reading the screen no longer starts a draw.
  Graphics::SetScreenDrawer(nullptr);
}

void FrameRenderer::InstallOnDemand() {
  // Forgets the last drawn frame, so the next screen read draws even if that frame was already
  // drawn.
  g_drawnFrame = -1;
  Graphics::SetScreenDrawer([] {
    if (g_drawnFrame == Time::frameCount()) return;
    // The frame is marked before drawing, so a screen read made during Render returns at the check
    // above instead of drawing again.
    g_drawnFrame = Time::frameCount();
    Render();
  });
}

void FrameRenderer::Render() {
  g_drawCalls = 0;
  ++g_renderSerial;
  g_drawnFrame = Time::frameCount();
  std::vector<Camera*> cameras = Camera::allCameras();
  std::vector<Canvas*> canvases = RootCanvases();
  if (cameras.empty() && canvases.empty()) return;
  if (!gpu::GlContext::Ensure()) return;
  PruneMeshes();
  for (Canvas* canvas : canvases) canvas->Refresh();
  for (Camera* camera : cameras) RenderCamera(*camera, canvases);
  RenderOverlays(canvases);
  // Lists of canvases that were not drawn go (their canvas is gone, disabled or nested now).
  if (!g_fullWalk) {
    auto& kept = KeptCanvases();
    for (auto it = kept.begin(); it != kept.end();) {
      if (it->second.usedInRender == g_renderSerial) {
        ++it;
      } else {
        FreeKeptBuffers(it->second);
        it = kept.erase(it);
      }
    }
  }
}

// Draws only this camera and the canvases assigned to it; overlay canvases are left out. Canvases
// are refreshed here as well, because this can be called outside Render.
bool FrameRenderer::RenderOnce(Camera& camera) {
  if (!gpu::GlContext::Ensure()) return false;
  std::vector<Canvas*> canvases = RootCanvases();
  for (Canvas* canvas : canvases) canvas->Refresh();
  RenderCamera(camera, canvases);
  return true;
}

void FrameRenderer::SetBatching(bool on) { g_batching = on; }
bool FrameRenderer::batching() { return g_batching; }
void FrameRenderer::SetFullWalk(bool on) { g_fullWalk = on; }
bool FrameRenderer::fullWalk() { return g_fullWalk; }
int FrameRenderer::lastDrawCalls() { return g_drawCalls; }
int FrameRenderer::keptListBuilds() { return g_keptBuilds; }

}  // namespace engine
