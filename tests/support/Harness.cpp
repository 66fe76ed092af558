#include "Harness.h"

namespace testsupport {

Harness::Harness()
    : oldPackaged_(engine::Paths::packaged()), oldPersistent_(engine::Paths::persistent()), engine_(clock_) {
  engine::Paths::SetPackaged(packaged_.path());
  engine::Paths::SetPersistent(persistent_.path());
}

Harness::~Harness() {
  engine_.Shutdown();
  engine::Paths::SetPackaged(oldPackaged_);
  engine::Paths::SetPersistent(oldPersistent_);
}

void Harness::Step(double seconds) {
  clock_.Advance(seconds);
  engine_.RunFrame();
}

void Harness::RunFrames(int frames, double seconds) {
  for (int i = 0; i < frames; ++i) Step(seconds);
}

bool Harness::RunUntil(const std::function<bool()>& done, int maxFrames, double seconds) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step(seconds);
  }
  return done();
}

}  // namespace testsupport

// Leaks inside system libraries the tests load (the GL driver, D-Bus under SDL), never ours; the
// same list as tests/lsan.supp, which scripts/test.sh gives the program's runs.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:swrast_dri.so\n"; }
