#pragma once
// ParticleSystem: the emitter record the app configures. Only the main module's start colour is
// modelled; the renderer reads it when it draws particles.
#include "engine/json/Fields.h"
#include "engine/math/Color.h"
#include "engine/object/Component.h"

namespace engine {

class ParticleSystem : public Component {
 public:
  struct MainModule {
    Color startColor = Color(1, 1, 1, 1);
  };
  static void DeclareFields(FieldList<ParticleSystem>& f);

  MainModule& main() { return main_; }
  const MainModule& main() const { return main_; }
  Color startColor() const { return main_.startColor; }
  void SetStartColor(Color color) { main_.startColor = color; }

 private:
  MainModule main_;
};

}  // namespace engine
