#pragma once
// UIStart: the start screen of the launch scene "login". Once per launch it reads the channel
// configuration, shows the splash, fills the persistent folder from the package, asks the server
// for version information (maintenance, forced update, hot update, web-bundle fix-up) and enters
// the app by starting the scripts; then it destroys its own scene object.
//
// The version request, the analytics events, quitting and opening an address belong to modules
// above this one; the program installs them through SetServices.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/json/Fields.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Ref.h"
#include "engine/task/Task.h"

namespace engine {
class Button;
class CanvasGroup;
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace engine

namespace vantaro {

class UIStart : public engine::MonoBehaviour {
 public:
  static constexpr std::string_view kClassName = "UIStart";
  static constexpr int64_t kShortPathResVersion = 2147483647;
  // The app's version string, sent with the version request.
  static inline std::string appVersion = "1.0.0";

  using TextCallback = std::function<void(const std::string&)>;
  using Callback = std::function<void()>;
  using Properties = std::vector<std::pair<std::string, std::string>>;

  struct Services {
    // Posts `data` to the API path `api`; exactly one of the callbacks runs.
    std::function<void(const std::string& api, const std::string& data, TextCallback onAnswer, TextCallback onError)>
        post;
    std::function<void(const std::string& event, const Properties& properties, bool immediately)> track;
    std::function<void(const Properties& properties)> setSuperProperties;
    std::function<std::string()> deviceId;
    std::function<void()> quit;
    // Left empty: the platform's own open-address service (engine::platformsvc Device::OpenURL).
    std::function<void(const std::string& url)> openUrl;
  };
  // Replaces the services; those left empty fall back to a logged error (post reports an error).
  static void SetServices(Services services);

  // The server's version answer, read and checked before anything acts on it. Throws
  // std::runtime_error naming the first key that is missing or of the wrong type (the members
  // after the deciding flag are only read when they matter: a maintenance answer needs no URLs).
  struct VersionAnswer {
    enum class Action { Maintenance, ForceUpdate, Proceed };
    Action action = Action::Proceed;
    std::string maintenanceMsg;
    std::optional<std::string> forceUpdateUrl;  // none when missing or not a text
    bool audit = false;
    std::string resUrl, absUrl;
    bool resProper = true, absProper = true;
  };
  static VersionAnswer ReadVersionAnswer(const std::string& text, bool shortPath);
  static Services& services();

  // How the start went, for a host that wants to stop when the app could not start.
  enum class Outcome { Pending, Entered, Failed };
  static Outcome lastOutcome();
  static const std::string& lastError();
  // Every state line shown so far (hosts show progress from it; tests read it).
  static void SetStateListener(std::function<void(const std::string& state, float progress)> listener);

  static void DeclareFields(engine::FieldList<UIStart>& f);
  std::string typeName() const override { return std::string(kClassName); }

  engine::Ref<engine::Text> state;
  engine::Ref<engine::Slider> imgProgress;
  engine::Ref<engine::Text> txtProgress;
  engine::Ref<engine::Image> Black;
  engine::Ref<engine::GameObject> updateRes;
  engine::Ref<engine::GameObject> flashBg;
  engine::Ref<engine::Image> Black2;
  engine::Ref<engine::GameObject> tipRoot;
  engine::Ref<engine::Button> btn_confirm;
  engine::Ref<engine::Button> btn_cancle;
  engine::Ref<engine::Text> txt_content;

  void OnStart(const std::string& env);
  void StartFlash();
  void Steps();
  void CheckNeedCopy();
  void CopyRes();
  void GetUpdateVersion();
  void GetUpdateVersionForTest();
  void HotUpdate(bool absProper);
  void FixAbs();
  void EnterGame();
  void ShowTip(const std::string& msg, Callback confirm_callback, Callback cancle_callback);

  // ceil(p × 100) followed by "%", p taken as the decimal it stands for (0.3f shows 30%).
  static std::string PercentText(float p);

  // The pause before the next try after a copy, hot-update or fix-up error: the first, doubling
  // after each error up to the longest, back to the first once a step succeeds.
  static constexpr double kFirstRetryPause = 1.0;
  static constexpr double kLongestRetryPause = 30.0;

  int32_t step() const { return m_step; }
  bool flashing() const { return isFlash; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void SetState(const std::string& text);
  void ShowProgress(float p);
  void ShowError(const std::string& error);
  // The bar and the percentage back to 0 when a stage begins, without a state report.
  void ResetProgress();
  // Runs `again` after the current pause (the error stays on the state line meanwhile).
  void RetryLater(Callback again);
  engine::Task RetryAfter(double seconds, Callback again);
  void Succeeded();
  void Track(const std::string& event);
  void HandleAnswer(const std::string& answer, bool shortPath);
  bool FadeOut(engine::Image* cover);
  std::string VersionRequest(bool shortPath) const;
  // The version check of the normal path or of the short one; its tip retries the same path.
  void RequestVersion(bool shortPath);

  bool isFlash = false;
  int32_t m_step = 0;
  double retryPause_ = kFirstRetryPause;

 public:
  engine::Ref<engine::CanvasGroup> black3;
};

}  // namespace vantaro
