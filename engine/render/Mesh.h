#pragma once
// Mesh: triangles over a vertex list with optional normals and texture coordinates (one per
// vertex), and the box around its vertices. Triangles are index triples, clockwise when seen from
// the front. Setting the vertices recomputes the bounds.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Object.h"
#include "engine/render/Bounds.h"

namespace engine {

class Mesh final : public Object {
 public:
  Mesh();
  Mesh(const Mesh& other);

  const std::vector<Vector3>& vertices() const { return vertices_; }
  // Shrinking the vertex list drops the triangles, normals and uvs it would leave dangling.
  void SetVertices(std::vector<Vector3> vertices);
  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  const std::vector<Vector3>& normals() const { return normals_; }
  // Empty, or one per vertex (std::invalid_argument otherwise).
  void SetNormals(std::vector<Vector3> normals);
  const std::vector<Vector2>& uv() const { return uv_; }
  void SetUV(std::vector<Vector2> uv);
  const std::vector<int>& triangles() const { return triangles_; }
  // A multiple of three indices of existing vertices (std::invalid_argument otherwise).
  void SetTriangles(std::vector<int> triangles);

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
  void RecalculateBounds();
  // Each vertex's normal: the normalised sum of the area-weighted normals of its triangles.
  void RecalculateNormals();
  void Clear();

  // Grows with every change, so holders of derived data (colliders) know when to rebuild it.
  uint64_t version() const { return version_; }

  // The built-in meshes, one shared instance each while the engine runs: "Sphere" (a UV sphere of
  // radius 0.5) and "Quad" (1 x 1 in the xy plane facing -z). Null for other names.
  static Mesh* GetBuiltin(std::string_view name);
  // A new UV sphere around the origin: `segments` around the y axis, `rings` from pole to pole.
  static Mesh* CreateUVSphere(float radius = 0.5f, int segments = 24, int rings = 16);
  static Mesh* CreateQuad();

  Object* CloneObject() const override;

 private:
  void Changed() { ++version_; }

  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_;
  std::vector<int> triangles_;
  Bounds bounds_;
  uint64_t version_ = 0;
};

}  // namespace engine
