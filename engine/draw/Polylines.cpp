#include "engine/draw/Polylines.h"

#include <map>

namespace engine {
namespace {

std::map<int, Polylines::Source>& Sources() {
  static auto* sources = new std::map<int, Polylines::Source>;
  return *sources;
}

}  // namespace

int Polylines::AddSource(Source source) {
  static int next = 0;
  Sources()[++next] = std::move(source);
  return next;
}

void Polylines::RemoveSource(int id) { Sources().erase(id); }

std::vector<LineStrip> Polylines::Collect(const Camera& camera) {
  std::vector<LineStrip> out;
  // A copy: a source may add or remove sources while it runs.
  auto sources = Sources();
  for (auto& [id, source] : sources)
    if (source) source(camera, out);
  return out;
}

}  // namespace engine
