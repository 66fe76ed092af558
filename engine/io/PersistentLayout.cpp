/*
 * Builds entry paths by joining names from the layout table; the default folder is looked up again
 * at each call.
 */
#include "engine/io/PersistentLayout.h"

#include "engine/io/Files.h"

namespace engine {

std::string PersistentPath(std::string_view folder, Persistent part) { return fs::Join(folder, PersistentName(part)); }

std::string PersistentPath(Persistent part) { return PersistentPath(Paths::persistent(), part); }

std::string PersistentPath(Persistent part, std::string_view below) { return fs::Join(PersistentPath(part), below); }

}  // namespace engine
