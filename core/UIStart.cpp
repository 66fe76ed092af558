/*
 * Drives the start screen from the channel configuration to the running game. Start loads that
 * configuration, and OnStart then chooses between a direct version request and the splash, whose
 * steps Update advances until the resource copy check takes over. HandleAnswer reads the version
 * answer and picks a closing tip, a hot update, a bundle repair or entry. The outcome, error and
 * progress live in one process-wide record, and the loader callbacks hold a Ref so that they leave
 * a destroyed screen alone.
 */
#include "core/UIStart.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/BundleLoader.h"
#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"

namespace vantaro {
namespace {

constexpr const char* kError = "错误！！！";
constexpr const char* kVersionFailed = "获取版本信息失败,点击确认重试";

// Kept outside the component because EnterGame destroys the screen, yet its outcome must still be
// readable. Awake resets all but the listener, which therefore carries over to the next screen.
struct StartRecord {
  UIStart::Outcome outcome = UIStart::Outcome::Pending;
  std::string error;
  std::function<void(const std::string&, float)> listener;
  float progress = 0;
};
StartRecord& record() {
  static StartRecord r;
  return r;
}

// A key the answer must hold with a given JSON type; anything else ends the handling.
const nlohmann::json& Require(const nlohmann::json& answer, const char* key, nlohmann::json::value_t type,
                              const char* typeName) {
  auto it = answer.find(key);
  if (it == answer.end()) throw std::runtime_error(std::string("版本信息缺少 ") + key);
  // `discarded` stands for "any type" here. Integers need the extra test because the library
  // stores non-negative ones as number_unsigned, which would not equal number_integer.
  if (type != nlohmann::json::value_t::discarded && it->type() != type &&
      !(type == nlohmann::json::value_t::number_integer && it->is_number_integer()))
    throw std::runtime_error(std::string("版本信息的 ") + key + " 不是" + typeName);
  return *it;
}
bool Flag(const nlohmann::json& answer, const char* key) {
  return Require(answer, key, nlohmann::json::value_t::boolean, "布尔值").get<bool>();
}
// "any, shown as text": a JSON string as its characters, anything else as its JSON text.
std::string AsText(const nlohmann::json& answer, const char* key) {
  const nlohmann::json& v = Require(answer, key, nlohmann::json::value_t::discarded, "");
  // The number 12 gives "12" and null gives "null"; only an absent key throws.
  return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace

UIStart::Services& UIStart::services() {
  static Services s;
  return s;
}
void UIStart::SetServices(Services services) { UIStart::services() = std::move(services); }
UIStart::Outcome UIStart::lastOutcome() { return record().outcome; }
const std::string& UIStart::lastError() { return record().error; }
void UIStart::SetStateListener(std::function<void(const std::string&, float)> listener) {
  record().listener = std::move(listener);
}

void UIStart::DeclareFields(engine::FieldList<UIStart>& f) {
  f("state", &UIStart::state)("imgProgress", &UIStart::imgProgress)("txtProgress", &UIStart::txtProgress)(
      "Black", &UIStart::Black)("updateRes", &UIStart::updateRes)("flashBg", &UIStart::flashBg)(
      "Black2", &UIStart::Black2)("tipRoot", &UIStart::tipRoot)("btn_confirm", &UIStart::btn_confirm)(
      "btn_cancle", &UIStart::btn_cancle)("txt_content", &UIStart::txt_content)("black3", &UIStart::black3);
}

std::string UIStart::PercentText(float p) {
  // Rounds up, so any small progress already shows: 0.421 gives "43%" and 0.001 gives "1%".
  return std::to_string(static_cast<int>(std::ceil(static_cast<double>(p) * 100.0))) + "%";
}

void UIStart::SetState(const std::string& text) {
  if (engine::Text* label = state.get()) label->text = text;
  engine::Log::Info("UIStart: " + text);
  // Passes the last progress along, so a listener gets both values whichever of them changed.
  if (record().listener) record().listener(text, record().progress);
}

void UIStart::ShowProgress(float p) {
  if (engine::Slider* bar = imgProgress.get()) bar->SetValue(p);
  if (engine::Text* label = txtProgress.get()) label->text = PercentText(p);
  // Stored before the listener runs, so a later SetState reports the same figure.
  record().progress = p;
  if (record().listener) record().listener(state.get() ? state->text : std::string(), p);
}

void UIStart::ShowError(const std::string& error) {
  // Set before SetState, so a listener that reads lastError during the call already sees this
  // error.
  record().error = error;
  SetState(kError + error);
}

void UIStart::Track(const std::string& event) {
  Services& s = services();
  if (!s.track) return;
  // Without a device id service the event is still sent, with an empty id.
  const std::string id = s.deviceId ? s.deviceId() : std::string();
  s.track(event, {{"device_Id", id}}, true);
}

// A new start screen is a new start: what an earlier one reported no longer holds.
void UIStart::Awake() {
  record().outcome = Outcome::Pending;
  record().error.clear();
  record().progress = 0;
}

void UIStart::Start() {
  engine::Ref<UIStart> self(this);
  Loader::Instance()->LoadChannelConfig(
      [self](const Loader::ChannelConfig& config) {
        if (UIStart* start = self.get()) start->OnStart(config.environment);
      },
      [self](const std::string& error) {
        // Logged before the Ref is tested, so the failure leaves a trace even when the screen is
        // gone.
        engine::Log::Error(error);
        UIStart* start = self.get();
        if (!start) return;
        // Left alone the screen would stay blank for good; the user can try again.
        start->ShowError(error);
        start->ShowTip(kError + error, [self] {
          if (UIStart* again = self.get()) again->Start();
        }, nullptr);
      });
}

void UIStart::OnStart(const std::string& env) {
  GameLaunch* launch = GameLaunch::Instance();
  // Set ahead of the Track calls further down the flow, so that those events can carry the server
  // and environment.
  if (Services& s = services(); s.setSuperProperties)
    s.setSuperProperties({{"server", std::to_string(static_cast<int>(launch->server))}, {"environment", env}});
  // Assets read from streaming need no copying, so this path skips both the splash and the copy
  // check.
  if (launch->assetsFromStreaming) {
    GetUpdateVersionForTest();
  } else {
    StartFlash();
  }
}

void UIStart::StartFlash() {
  if (engine::GameObject* bg = flashBg.get()) bg->SetActive(true);
  if (engine::GameObject* panel = updateRes.get()) panel->SetActive(false);
  if (engine::Image* cover = Black.get()) cover->color = engine::Color(0, 0, 0, 1);
  if (engine::Image* cover = Black2.get()) cover->color = engine::Color(0, 0, 0, 1);
  if (engine::CanvasGroup* group = black3.get()) group->alpha = 1;
  // Step 0 together with isFlash restarts the sequence; Update does nothing until the flag is set.
  m_step = 0;
  isFlash = true;
  engine::Log::Info("UIStart: splash");
}

void UIStart::Update() {
  if (isFlash) Steps();
}

bool UIStart::FadeOut(engine::Image* cover) {
  // A cover that is not wired up counts as faded, otherwise the steps would wait on it for good.
  if (!cover) return true;
  // Capped at 1 so that a very long frame takes away at most the whole colour and cannot turn it
  // negative.
  const float t = std::min(engine::Time::deltaTime(), 1.0f);
  engine::Color c = cover->color;
  c.r -= c.r * t;
  c.g -= c.g * t;
  c.b -= c.b * t;
  // Takes a share of what is left, so the fade slows down and would not reach zero by itself. At
  // 0.02 s a frame alpha goes 1, 0.98, 0.9604 and so on, passing 0.1 after about 2.3 s, where the
  // test below snaps it to clear.
  c.a -= c.a * t;
  if (c.a <= 0.1f) {
    cover->color = engine::Color(0, 0, 0, 0);
    return true;
  }
  cover->color = c;
  return false;
}

void UIStart::Steps() {
  switch (m_step) {
    case 0: {
      // Stops the per-frame calls while the tween runs; otherwise each frame would start another
      // sequence. toEnd switches them on again at step 1.
      isFlash = false;
      engine::Ref<UIStart> self(this);
      auto toEnd = [self] {
        UIStart* start = self.get();
        if (!start) return;
        if (engine::CanvasGroup* group = start->black3.get()) group->alpha = 0;
        start->isFlash = true;
        start->m_step = 1;
      };
      engine::CanvasGroup* group = black3.get();
      // With no group there is nothing to animate, so the end step runs directly and the flow goes
      // on.
      if (!group) {
        toEnd();
        break;
      }
      auto sequence = engine::Tweens::Sequence();
      // StartFlash left alpha at 1, so the first fade, from 1 to 1, works as a one-second hold
      // before the one-second fade-out.
      sequence->Append(engine::DOFade(group, 1.0f, 1.0f)).Append(engine::DOFade(group, 0.0f, 1.0f));
      sequence->OnComplete(toEnd);
      break;
    }
    case 1:
      if (FadeOut(Black.get())) m_step = 2;
      break;
    case 2:
      // Repeated each frame until Black2 has faded; setting the same state again changes nothing.
      if (engine::GameObject* bg = flashBg.get()) bg->SetActive(false);
      if (engine::GameObject* panel = updateRes.get()) panel->SetActive(true);
      if (FadeOut(Black2.get())) m_step = 3;
      break;
    case 3:
      // Cleared before the check, which finishes through callbacks; left set, Update would start a
      // new check every frame.
      isFlash = false;
      CheckNeedCopy();
      break;
    default:
      isFlash = false;
      break;
  }
}

void UIStart::CheckNeedCopy() {
  Track("CheckVersion");
  SetState("检查资源中...");
  ShowProgress(0);
  engine::Ref<UIStart> self(this);
  Loader::Instance()->CheckNeedCopyVersion(
      [self](bool need) {
        engine::Log::Info(std::string("需要拷贝？") + (need ? "True" : "False"));
        if (UIStart* start = self.get()) need ? start->CopyRes() : start->GetUpdateVersion();
      },
      [self](const std::string& error) {
        if (UIStart* start = self.get()) {
          // The retry starts at once and its SetState replaces this line on screen, but lastError
          // keeps the text.
          start->ShowError(error);
          start->CheckNeedCopy();
        }
      });
}

void UIStart::CopyRes() {
  engine::Ref<UIStart> self(this);
  Loader::Instance()->CopyRes(
      [self] {
        if (UIStart* start = self.get()) start->GetUpdateVersion();
      },
      [self](float p) {
        if (UIStart* start = self.get()) {
          start->SetState("正在解压资源，此过程不消耗流量。");
          start->ShowProgress(p);
        }
      },
      [self](const std::string& error) {
        if (UIStart* start = self.get()) {
          start->ShowError(error);
          // Starts the copy over without asking the user; GetUpdateVersion is reached only through
          // the success callback.
          start->CopyRes();
        }
      });
}

std::string UIStart::VersionRequest(bool shortPath) const {
  // The ordered variant writes keys in the order they are added, where the plain json type would
  // sort them by name.
  nlohmann::ordered_json request;
  request["appVersion"] = appVersion;
  // Only the chosen side is evaluated, so the short path does not read the Loader's
  // versionConfig_P.
  request["resVersion"] = shortPath ? kShortPathResVersion : Loader::Instance()->versionConfig_P->resVersion;
  request["absVersion"] = BundleLoader::Instance()->absVersionConfig_P->resVersion;
  request["platform"] = "Android";
  return request.dump();
}

void UIStart::GetUpdateVersion() { RequestVersion(false); }

void UIStart::GetUpdateVersionForTest() { RequestVersion(true); }

void UIStart::RequestVersion(bool shortPath) {
  SetState("检查更新中...");
  engine::Ref<UIStart> self(this);
  const std::string data = VersionRequest(shortPath);
  // The short path's tip shows the bare failure line; the normal one names the error too.
  auto retry = [self, shortPath](const std::string& error) {
    UIStart* start = self.get();
    if (!start) return;
    start->ShowError(error);
    // The confirm button sends the same kind of request again, which is why shortPath is captured.
    // The null second callback hides the cancel button.
    start->ShowTip(std::string(kVersionFailed) + (shortPath ? std::string() : error), [self, shortPath] {
      if (UIStart* again = self.get()) again->RequestVersion(shortPath);
    }, nullptr);
  };
  Services& s = services();
  // Treated like a failed request, so the user gets the same tip instead of a screen that stands
  // still.
  if (!s.post) {
    retry("no version service is installed");
    return;
  }
  s.post("getversioninfo", data,
         [self, retry, shortPath](const std::string& answer) {
           UIStart* start = self.get();
           if (!start) return;
           // A missing key or wrong type in the answer throws, and is turned here into the same
           // retry tip as a network failure.
           try {
             start->HandleAnswer(answer, shortPath);
           } catch (const std::exception& e) {
             retry(e.what());
           }
         },
         retry);
}

void UIStart::HandleAnswer(const std::string& text, bool shortPath) {
  // With exceptions off, bad JSON yields a discarded value. That is not an object either, so both
  // cases end in the one error below.
  const nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
  if (!answer.is_object()) throw std::runtime_error("版本信息不是 JSON 对象");
  // Tested first and returns, so a maintenance answer needs no key beyond this flag and its
  // message.
  if (Flag(answer, "serverMaintenance")) {
    ShowTip(AsText(answer, "maintenanceMsg"), [] {
      if (services().quit) services().quit();
    }, nullptr);
    return;
  }
  // The short path does not look at forceUpdate, so its answer may leave the key out.
  if (!shortPath && Flag(answer, "forceUpdate")) {
    // The address is read when the button is pressed; a bad one still quits.
    auto url = std::make_shared<std::string>();
    // Looked up without Require: a missing address must not throw, since the tip has to appear and
    // quit either way.
    auto it = answer.find("forceUpdateUrl");
    const bool valid = it != answer.end() && it->is_string();
    if (valid) *url = it->get<std::string>();
    ShowTip("应用版本过低，请下载最新版本！", [url, valid] {
      if (valid && services().openUrl) services().openUrl(*url);
      if (!valid) engine::Log::Error("forceUpdateUrl is missing or not a text");
      if (services().quit) services().quit();
    }, nullptr);
    return;
  }
  // Only ever raises the flag; a false answer leaves isAudit as it was.
  if (Flag(answer, "audit")) GameLaunch::Instance()->isAudit = true;
  const std::string resUrl = AsText(answer, "resUrl");
  const std::string absUrl = AsText(answer, "absUrl");
  // The short path counts its resources as current, so it goes to the bundle repair or straight
  // into the game, never to HotUpdate.
  const bool resProper = shortPath ? true : Flag(answer, "resProper");
  const bool absProper = Flag(answer, "absProper");
  Loader* loader = Loader::Instance();
  // Both flags and both addresses have been read by now, so an incomplete answer throws before
  // either path changes. No separator is added in front of the platform: "R/" and "P" give "R/P/",
  // so the address must bring its own.
  loader->ServerResPath = resUrl + loader->platform + "/";
  BundleLoader::Instance()->serverResPath = absUrl + loader->platform + "/";
  if (!resProper) {
    // absProper travels along because a hot update may still have to be followed by the bundle
    // repair.
    HotUpdate(absProper);
  } else if (!absProper) {
    FixAbs();
  } else {
    EnterGame();
  }
}

void UIStart::HotUpdate(bool absProper) {
  Track("StartHotFix");
  engine::Ref<UIStart> self(this);
  Loader::Instance()->HotUpdate(
      [self, absProper] {
        UIStart* start = self.get();
        if (!start) return;
        engine::Log::Info("更新完毕");
        // Puts the bar at 100% whatever the last progress report was.
        start->ShowProgress(1);
        absProper ? start->EnterGame() : start->FixAbs();
      },
      [self](float p) {
        if (UIStart* start = self.get()) {
          start->SetState("正在更新资源");
          start->ShowProgress(p);
        }
      },
      [self, absProper](const std::string& error) {
        if (UIStart* start = self.get()) {
          start->ShowError(error);
          start->HotUpdate(absProper);
        }
      });
}

void UIStart::FixAbs() {
  SetState("正在更新资源...");
  engine::Ref<UIStart> self(this);
  BundleLoader::Instance()->FixBundles(
      [self] {
        if (UIStart* start = self.get()) start->EnterGame();
      },
      [self](const std::string& error) {
        if (UIStart* start = self.get()) {
          start->ShowError(error);
          start->FixAbs();
        }
      });
}

void UIStart::EnterGame() {
  SetState("正在进入游戏");
  Track("EnterGame");
  try {
    Loader* loader = Loader::Instance();
    // A throw from one of these three calls skips the rest, so Entered is recorded only after all
    // of them have returned.
    loader->LoadManifest();
    loader->LoadLua();
    GameLaunch::Instance()->StartGame();
    record().outcome = Outcome::Entered;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("EnterGame: ") + e.what());
    record().outcome = Outcome::Failed;
    record().error = e.what();
  }
  // Runs after success and failure alike; from then on the record is what tells how the start
  // ended.
  engine::Object::Destroy(gameObject());
}

void UIStart::ShowTip(const std::string& msg, Callback confirm_callback, Callback cancle_callback) {
  engine::GameObject* root = tipRoot.get();
  if (root) root->SetActive(true);
  if (engine::Text* label = txt_content.get()) label->text = msg;
  // The click comes later, when the panel may be gone, so the listeners keep a Ref and not the raw
  // pointer.
  engine::Ref<engine::GameObject> rootRef(root);
  if (confirm_callback) {
    if (engine::Button* confirm = btn_confirm.get()) {
      // Clears what an earlier tip attached; otherwise its action would run on this click too.
      confirm->onClick.RemoveAllListeners();
      confirm->onClick.AddListener([confirm_callback, rootRef] {
        confirm_callback();
        if (engine::GameObject* r = rootRef.get()) r->SetActive(false);
      });
    }
  }
  if (engine::Button* cancel = btn_cancle.get()) {
    if (!cancle_callback) {
      cancel->gameObject()->SetActive(false);
    } else {
      // An earlier tip without a cancel action may have hidden the button, so it is shown again
      // here.
      cancel->gameObject()->SetActive(true);
      cancel->onClick.RemoveAllListeners();
      cancel->onClick.AddListener([cancle_callback, rootRef] {
        cancle_callback();
        if (engine::GameObject* r = rootRef.get()) r->SetActive(false);
      });
    }
  }
}

}  // namespace vantaro
