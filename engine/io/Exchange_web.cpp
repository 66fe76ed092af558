#include "engine/io/Files.h"

namespace engine::fs {

// The browser's file systems (memory, IndexedDB) have no atomic exchange: callers move aside.
bool Exchange(const std::string&, const std::string&) { return false; }

}  // namespace engine::fs
