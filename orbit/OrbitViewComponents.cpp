/*
 * Ties the component types of the satellite view to string keys in ComponentRegistry through a
 * single call, which also brings in the engine's animation components. Each key here is spelled
 * like its class, but the two are independent: the string is what stored scenes refer to, so
 * renaming a class must leave its key unchanged.
 */
#include "orbit/OrbitViewComponents.h"

#include "engine/animation/Animator.h"
#include "engine/scene/ComponentRegistry.h"
#include "orbit/AutoRotate.h"
#include "orbit/CameraLookAt.h"
#include "orbit/Earth.h"
#include "orbit/LookAtCamera.h"
#include "orbit/Rotate.h"
#include "orbit/SatelliteEditor.h"
#include "orbit/SatelliteEditorNew.h"
#include "orbit/SatelliteMove.h"
#include "orbit/SatelliteObject.h"
#include "orbit/SatellitePart.h"
#include "orbit/SatelliteTrackFree.h"
#include "orbit/TimeLine.h"
#include "orbit/Track2DProTools.h"
#include "orbit/Track2DTools.h"
#include "orbit/Track3DProTools.h"
#include "orbit/Track3DTools.h"
#include "orbit/UIContentLine.h"
#include "orbit/UIFollow.h"
#include "orbit/VRCamCtrl.h"

namespace vantaro {

// A new component of this view needs both its header above and a line here before data can name
// it.
void RegisterOrbitViewComponents() {
  using engine::ComponentRegistry;
  engine::RegisterAnimationComponents();
  ComponentRegistry::Register<TimeLine>("TimeLine");
  ComponentRegistry::Register<Earth>("Earth");
  ComponentRegistry::Register<VRCamCtrl>("VRCamCtrl");
  ComponentRegistry::Register<SatelliteMove>("SatelliteMove");
  ComponentRegistry::Register<CameraLookAt>("CameraLookAt");
  ComponentRegistry::Register<LookAtCamera>("LookAtCamera");
  ComponentRegistry::Register<AutoRotate>("AutoRotate");
  ComponentRegistry::Register<Rotate>("Rotate");
  ComponentRegistry::Register<UIFollow>("UIFollow");
  ComponentRegistry::Register<UIContentLine>("UIContentLine");
  ComponentRegistry::Register<SatelliteTrackFree>("SatelliteTrackFree");
  // The Pro and plain track tools are separate types with separate keys. Swapping a type and a key
  // among them would still compile, yet attach the wrong component to the objects that name it.
  ComponentRegistry::Register<Track3DProTools>("Track3DProTools");
  ComponentRegistry::Register<Track2DProTools>("Track2DProTools");
  ComponentRegistry::Register<Track3DTools>("Track3DTools");
  ComponentRegistry::Register<Track2DTools>("Track2DTools");
  ComponentRegistry::Register<SatelliteEditor>("SatelliteEditor");
  ComponentRegistry::Register<SatelliteEditorNew>("SatelliteEditorNew");
  ComponentRegistry::Register<SatellitePart>("SatellitePart");
  ComponentRegistry::Register<SatelliteObject>("SatelliteObject");
}

}  // namespace vantaro
