#pragma once
// FrameRenderer: draws the frame on GL at the render phase. Every enabled camera, by depth,
// clears its viewport as its flags say and draws into its target (its render texture or the
// screen buffer): the meshes of its culling mask with depth (MeshRenderer + MeshFilter, by render
// queue), its polylines, then the canvases it renders (screen-space camera), graphics in
// sibling order with canvas group alpha, rectangular masks and mirrored graphics. Overlay
// canvases (and camera canvases without a camera) draw over the screen buffer last.
//
// UI quads that follow each other with the same material, texture and clip go out in one draw
// call; with batching off every graphic is its own draw call (for comparison).
namespace engine {

class Engine;

class FrameRenderer {
 public:
  // Adds the render-phase hook to `engine` (once per engine run: a shutdown drops hooks).
  static void Install(Engine& engine);
  // Draws only frames that are looked at: reading the screen (ReadPixels without a render target)
  // draws the frame first if it was not drawn since the frame began. For runs without a window,
  // where drawing every frame would only cost time.
  static void InstallOnDemand();
  // Draws one frame now. Does nothing (and needs no GL context) when there is nothing to draw.
  static void Render();
  // Draws one camera now into its target (with the canvases it renders); false without GL.
  static bool RenderOnce(class Camera& camera);

  static void SetBatching(bool on);
  static bool batching();
  // Draws by searching every object's components by type each frame instead of the kept lists
  // (the older way, for comparing the two); off by default.
  static void SetFullWalk(bool on);
  static bool fullWalk();
  // Draw calls of the last Render(), for tests and the benchmark.
  static int lastDrawCalls();
  // How many times the kept list of a canvas was made (again) so far, for tests.
  static int keptListBuilds();
};

}  // namespace engine
