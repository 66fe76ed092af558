/*
 * Stores geometry as parallel per-vertex lists plus triangle indices, and keeps them consistent by
 * checking in the setters. Normals, uvs and triangles are checked against the current vertices, so
 * a new mesh must get its vertices first, as the sphere and quad builders do. Replacing a list,
 * recalculating normals or clearing raises the version; changing only the bounds does not.
 */
#include "engine/render/Mesh.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/math/Mathf.h"
#include "engine/object/Ref.h"

namespace engine {

Mesh::Mesh() : Object("Mesh") {}

// The version is not copied, so the new mesh counts its own changes from 0.
Mesh::Mesh(const Mesh& other)
    : Object(other.name()),
      vertices_(other.vertices_),
      normals_(other.normals_),
      uv_(other.uv_),
      triangles_(other.triangles_),
      bounds_(other.bounds_) {}

Object* Mesh::CloneObject() const { return New<Mesh>(*this); }

// Normals and uvs survive if the vertex count stays the same, which suits moving vertices in
// place. A single index past the new end drops the whole triangle list: cutting a quad to 3
// vertices loses both triangles, since both use index 3.
void Mesh::SetVertices(std::vector<Vector3> vertices) {
  vertices_ = std::move(vertices);
  const size_t n = vertices_.size();
  if (normals_.size() != n) normals_.clear();
  if (uv_.size() != n) uv_.clear();
  for (int index : triangles_) {
    if (static_cast<size_t>(index) >= n) {
      triangles_.clear();
      break;
    }
  }
  RecalculateBounds();
  Changed();
}

void Mesh::SetNormals(std::vector<Vector3> normals) {
  if (!normals.empty() && normals.size() != vertices_.size())
    throw std::invalid_argument("Mesh.normals: " + std::to_string(normals.size()) + " normals for " +
                                std::to_string(vertices_.size()) + " vertices");
  normals_ = std::move(normals);
  Changed();
}

void Mesh::SetUV(std::vector<Vector2> uv) {
  if (!uv.empty() && uv.size() != vertices_.size())
    throw std::invalid_argument("Mesh.uv: " + std::to_string(uv.size()) + " uvs for " +
                                std::to_string(vertices_.size()) + " vertices");
  uv_ = std::move(uv);
  Changed();
}

// The checks come before the assignment, so a throw leaves the old triangles in place.
// RecalculateNormals indexes the vertices unchecked and depends on this range check.
void Mesh::SetTriangles(std::vector<int> triangles) {
  if (triangles.size() % 3 != 0)
    throw std::invalid_argument("Mesh.triangles: the index count must be a multiple of 3");
  for (int index : triangles)
    if (index < 0 || static_cast<size_t>(index) >= vertices_.size())
      throw std::invalid_argument("Mesh.triangles: index " + std::to_string(index) + " is out of bounds of " +
                                  std::to_string(vertices_.size()) + " vertices");
  triangles_ = std::move(triangles);
  Changed();
}

void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  Vector3 lo = vertices_.front(), hi = vertices_.front();
  for (const Vector3& v : vertices_) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  std::vector<Vector3> sums(vertices_.size(), Vector3::zero());
  for (size_t i = 0; i + 2 < triangles_.size(); i += 3) {
    const int a = triangles_[i], b = triangles_[i + 1], c = triangles_[i + 2];
    // The cross product is twice as long as the triangle's area, so adding it unnormalised gives
    // larger triangles more weight.
    const Vector3 n = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
    sums[a] += n;
    sums[b] += n;
    sums[c] += n;
  }
  // Not Vector3::normalized: its cut-off would zero the normals of a small mesh.
  for (Vector3& n : sums) {
    const float length = n.magnitude();
    // A vertex no triangle uses has a zero sum and keeps a zero normal.
    n = length > 0.0f ? n / length : Vector3::zero();
  }
  normals_ = std::move(sums);
  Changed();
}

void Mesh::Clear() {
  vertices_.clear();
  normals_.clear();
  uv_.clear();
  triangles_.clear();
  bounds_ = Bounds();
  Changed();
}

Mesh* Mesh::CreateUVSphere(float radius, int segments, int rings) {
  // Fewer than 3 segments or 2 rings could not enclose any volume.
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  std::vector<Vector3> vertices, normals;
  std::vector<Vector2> uv;
  // The seam column is doubled so the texture wraps once around.
  for (int i = 0; i <= rings; ++i) {
    // Rows climb from the pole at y = -1 to the one at y = +1, with the texture's v going from 0
    // to 1.
    const float theta = Mathf::PI * static_cast<float>(i) / static_cast<float>(rings);
    const float y = -std::cos(theta), ring = std::sin(theta);
    for (int j = 0; j <= segments; ++j) {
      const float phi = 2.0f * Mathf::PI * static_cast<float>(j) / static_cast<float>(segments);
      const Vector3 n(ring * std::cos(phi), y, ring * std::sin(phi));
      normals.push_back(n);
      vertices.push_back(n * radius);
      uv.emplace_back(static_cast<float>(j) / static_cast<float>(segments), static_cast<float>(i) / static_cast<float>(rings));
    }
  }
  std::vector<int> triangles;
  // By default a row has 25 vertices and there are 17 rows, 425 vertices in all.
  const int row = segments + 1;
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      // The corners a and b lie on the lower row, c and d directly above them; for i = 1, j = 0
      // and 24 segments they are 25, 26, 50 and 51.
      const int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
      // Clockwise from outside; the pole rows would give empty triangles.
      if (i != 0) triangles.insert(triangles.end(), {a, c, b});
      if (i != rings - 1) triangles.insert(triangles.end(), {b, c, d});
    }
  }
  Mesh* mesh = New<Mesh>();
  mesh->SetName("Sphere");
  mesh->SetVertices(std::move(vertices));
  mesh->SetNormals(std::move(normals));
  mesh->SetUV(std::move(uv));
  mesh->SetTriangles(std::move(triangles));
  return mesh;
}

Mesh* Mesh::CreateQuad() {
  Mesh* mesh = New<Mesh>();
  mesh->SetName("Quad");
  mesh->SetVertices({{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}});
  mesh->SetNormals({Vector3::back(), Vector3::back(), Vector3::back(), Vector3::back()});
  mesh->SetUV({{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}});
  // Both triangles share the diagonal 0-3 and wind so that their cross products point to -z, in
  // line with the normals above.
  mesh->SetTriangles({0, 3, 1, 3, 0, 2});
  return mesh;
}

// Callers receive the shared instance itself, so editing it affects all its users;
// MeshFilter::mesh() gives a copy to edit.
Mesh* Mesh::GetBuiltin(std::string_view name) {
  // Remade after an engine shutdown destroyed them.
  static Ref<Mesh> sphere, quad;
  if (name == "Sphere") {
    if (!sphere) sphere = CreateUVSphere();
    return sphere.get();
  }
  if (name == "Quad") {
    if (!quad) quad = CreateQuad();
    return quad.get();
  }
  return nullptr;
}

}  // namespace engine
