#include <emscripten/emscripten.h>

#include "engine/io/Files.h"

namespace engine::fs {

// The page mounts the persistent folder on IDBFS. One write to IndexedDB runs at a time; writes
// made meanwhile are taken by one more sync when it ends, so none is lost and bursts coalesce.
void SyncFolder(const std::string& folder) {
  const std::string& persistent = Paths::persistent();
  if (persistent.empty() || folder.compare(0, persistent.size(), persistent) != 0) return;
  EM_ASM({
    var state = Module.vantaroSync || (Module.vantaroSync = {running: false, again: false});
    if (state.running) {
      state.again = true;
      return;
    }
    var run = function() {
      state.running = true;
      state.again = false;
      FS.syncfs(false, function(error) {
        if (error) console.error("persistent folder: cannot write IndexedDB: " + error);
        state.running = false;
        if (state.again) run();
      });
    };
    run();
  });
}

}  // namespace engine::fs
