#include "engine/physics/ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>

namespace engine {
namespace {

// A triangle of the hull, wound so that its normal points outward, with the points outside it
// that no other face has taken yet (its conflict list) and those lying about on its plane. The
// latter are looked at again when the face goes: a later face may leave them outside.
// Worked in double: the normals of small or thin faces come out exact enough to orient them.
struct D3 {
  double x, y, z;
  D3 operator-(const D3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  D3 operator+(const D3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  D3 operator*(double k) const { return {x * k, y * k, z * k}; }
};
double Dot(const D3& a, const D3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(const D3& a, const D3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(const D3& a) { return std::sqrt(Dot(a, a)); }

struct Face {
  int a, b, c;
  D3 normal;  // zero for a face without area
  double offset;
  bool alive = true;
  uint32_t visit = 0;  // the expansion that last saw it
  std::vector<int> outside;
  std::vector<int> onPlane;
};

Face MakeFace(const std::vector<D3>& p, int a, int b, int c) {
  const D3 n = Cross(p[b] - p[a], p[c] - p[a]);
  const double length = Length(n);
  Face f{a, b, c, length > 0.0 ? n * (1.0 / length) : D3{0.0, 0.0, 0.0}, 0.0, true, 0, {}, {}};
  f.offset = Dot(f.normal, p[a]);
  return f;
}

double Distance(const Face& f, const D3& x) { return Dot(f.normal, x) - f.offset; }

uint64_t EdgeKey(int from, int to) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(from)) << 32) | static_cast<uint32_t>(to);
}

// Four points far apart that span a volume, or false.
bool FirstTetrahedron(const std::vector<D3>& p, double eps, int (&out)[4]) {
  const int n = static_cast<int>(p.size());
  int i0 = 0;
  for (int i = 1; i < n; ++i)
    if (p[i].x < p[i0].x) i0 = i;
  auto farthest = [&](auto measure) {
    int found = -1;
    double best = eps;
    for (int i = 0; i < n; ++i) {
      const double d = measure(p[i]);
      if (d > best) best = d, found = i;
    }
    return found;
  };
  const int i1 = farthest([&](const D3& x) { return Length(x - p[i0]); });
  if (i1 < 0) return false;
  const D3 axis = (p[i1] - p[i0]) * (1.0 / Length(p[i1] - p[i0]));
  const int i2 = farthest([&](const D3& x) { return Length(Cross(x - p[i0], axis)); });
  if (i2 < 0) return false;
  const Face base = MakeFace(p, i0, i1, i2);
  const int i3 = farthest([&](const D3& x) { return std::fabs(Distance(base, x)); });
  if (i3 < 0) return false;
  out[0] = i0, out[1] = i1, out[2] = i2, out[3] = i3;
  return true;
}

class Hull {
 public:
  Hull(const std::vector<D3>& points, double eps) : p_(points), eps_(eps) {}

  void Build(const int (&first)[4]) {
    const D3 inside = (p_[first[0]] + p_[first[1]] + p_[first[2]] + p_[first[3]]) * 0.25;
    const int corners[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (const auto& c : corners) {
      Face f = MakeFace(p_, first[c[0]], first[c[1]], first[c[2]]);
      if (Distance(f, inside) > 0.0) f = MakeFace(p_, first[c[0]], first[c[2]], first[c[1]]);
      Add(std::move(f));
    }
    std::vector<int> rest;
    for (int i = 0; i < static_cast<int>(p_.size()); ++i)
      if (i != first[0] && i != first[1] && i != first[2] && i != first[3]) rest.push_back(i);
    Assign(rest, 0);

    // Quickhull: while a face has points outside it, add its farthest one.
    for (size_t next = 0; next < faces_.size(); ++next) {
      while (faces_[next].alive && !faces_[next].outside.empty()) Expand(static_cast<int>(next));
    }
  }

  std::vector<HullPlane> Planes() const {
    std::vector<HullPlane> planes;
    for (const Face& f : faces_)
      if (f.alive && Length(f.normal) > 0.0)
        planes.push_back({Vector3(static_cast<float>(f.normal.x), static_cast<float>(f.normal.y), static_cast<float>(f.normal.z)),
                          static_cast<float>(f.offset)});
    return planes;
  }

 private:
  void Add(Face f) {
    const int index = static_cast<int>(faces_.size());
    edges_[EdgeKey(f.a, f.b)] = index;
    edges_[EdgeKey(f.b, f.c)] = index;
    edges_[EdgeKey(f.c, f.a)] = index;
    faces_.push_back(std::move(f));
  }

  // Gives each point to the first live face from `firstFace` on that it lies outside of, or else
  // to one it lies on; points well inside all of them are inside the hull and drop out.
  void Assign(const std::vector<int>& points, size_t firstFace) {
    for (int i : points) {
      int on = -1;
      bool placed = false;
      for (size_t f = firstFace; f < faces_.size() && !placed; ++f) {
        if (!faces_[f].alive) continue;
        const double d = Distance(faces_[f], p_[i]);
        if (d > eps_) {
          faces_[f].outside.push_back(i);
          placed = true;
        } else if (d > -eps_ && on < 0) {
          on = static_cast<int>(f);
        }
      }
      if (!placed && on >= 0) faces_[static_cast<size_t>(on)].onPlane.push_back(i);
    }
  }

  void Expand(int from) {
    // The point farthest out of the face.
    std::vector<int>& candidates = faces_[from].outside;
    auto far = std::max_element(candidates.begin(), candidates.end(), [&](int x, int y) {
      return Distance(faces_[from], p_[x]) < Distance(faces_[from], p_[y]);
    });
    const int apex = *far;
    candidates.erase(far);

    // The faces it sees, connected to this one: their outline (the horizon) is a single loop.
    std::vector<int> visible{from}, stack{from};
    std::vector<std::pair<int, int>> horizon;
    const uint32_t visit = ++visits_;
    faces_[from].visit = visit;
    while (!stack.empty()) {
      const int f = stack.back();
      stack.pop_back();
      const int corners[3] = {faces_[f].a, faces_[f].b, faces_[f].c};
      for (int k = 0; k < 3; ++k) {
        const int a = corners[k], b = corners[(k + 1) % 3];
        const auto across = edges_.find(EdgeKey(b, a));
        const int g = across == edges_.end() ? -1 : across->second;
        if (g >= 0 && faces_[g].visit == visit) continue;
        if (g >= 0 && Distance(faces_[g], p_[apex]) > eps_) {
          faces_[g].visit = visit;
          visible.push_back(g);
          stack.push_back(g);
        } else {
          horizon.emplace_back(a, b);
        }
      }
    }

    std::vector<int> orphans;
    for (int f : visible) {
      Face& face = faces_[f];
      face.alive = false;
      edges_.erase(EdgeKey(face.a, face.b));
      edges_.erase(EdgeKey(face.b, face.c));
      edges_.erase(EdgeKey(face.c, face.a));
      orphans.insert(orphans.end(), face.outside.begin(), face.outside.end());
      orphans.insert(orphans.end(), face.onPlane.begin(), face.onPlane.end());
      std::vector<int>().swap(face.outside);
      std::vector<int>().swap(face.onPlane);
    }
    // Wound as the faces they replace, so their normals point outward too.
    const size_t firstNew = faces_.size();
    for (const auto& [a, b] : horizon) Add(MakeFace(p_, a, b, apex));
    Assign(orphans, firstNew);
  }

  const std::vector<D3>& p_;
  double eps_;
  std::vector<Face> faces_;
  std::unordered_map<uint64_t, int> edges_;  // directed edge -> the live face it belongs to
  uint32_t visits_ = 0;
};

// Large point sets are cut down to their extreme points along evenly spread directions: a hull
// of a bounded number of points, built quickly and without the near-coplanar slivers that dense
// curved meshes produce.
constexpr size_t kMaxHullPoints = 1024;

std::vector<D3> SupportPoints(const std::vector<D3>& points) {
  std::vector<int> chosen;
  const double golden = 3.14159265358979323846 * (3.0 - std::sqrt(5.0));
  for (size_t k = 0; k < kMaxHullPoints; ++k) {
    // A Fibonacci sphere of directions.
    const double y = 1.0 - 2.0 * (static_cast<double>(k) + 0.5) / static_cast<double>(kMaxHullPoints);
    const double r = std::sqrt(1.0 - y * y);
    const D3 d{r * std::cos(golden * static_cast<double>(k)), y, r * std::sin(golden * static_cast<double>(k))};
    int best = 0;
    for (int i = 1; i < static_cast<int>(points.size()); ++i)
      if (Dot(points[i], d) > Dot(points[best], d)) best = i;
    chosen.push_back(best);
  }
  std::sort(chosen.begin(), chosen.end());
  chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
  std::vector<D3> out;
  out.reserve(chosen.size());
  for (int i : chosen) out.push_back(points[i]);
  return out;
}

}  // namespace

std::optional<std::vector<HullPlane>> ConvexHullPlanes(const std::vector<Vector3>& input) {
  if (input.size() < 4) return std::nullopt;
  Vector3 lo = input[0], hi = input[0];
  for (const Vector3& v : input) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  const double size = std::max<double>((hi - lo).magnitude(), 1e-12);
  const double eps = 1e-7 * size;
  // Points closer than the tolerance are one point (meshes repeat vertices along seams and at
  // poles); left apart they would make slivers of faces whose normals are noise.
  std::vector<D3> points;
  std::unordered_map<uint64_t, int> cells;
  const double cell = 1e-5 * size;  // 2^21 cells along each axis hold the whole box
  for (const Vector3& v : input) {
    const auto q = [&](float x, float origin) {
      return static_cast<uint64_t>(std::llround((static_cast<double>(x) - origin) / cell)) & 0x1fffffu;
    };
    const uint64_t key = q(v.x, lo.x) << 42 | q(v.y, lo.y) << 21 | q(v.z, lo.z);
    if (cells.emplace(key, static_cast<int>(points.size())).second) points.push_back({v.x, v.y, v.z});
  }
  if (points.size() > kMaxHullPoints) points = SupportPoints(points);
  if (points.size() < 4) return std::nullopt;
  int first[4];
  if (!FirstTetrahedron(points, eps, first)) return std::nullopt;
  Hull hull(points, eps);
  hull.Build(first);
  return hull.Planes();
}

}  // namespace engine
