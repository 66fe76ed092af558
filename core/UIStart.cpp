/*
 * Runs the start as a chain of asynchronous stages in which each success callback begins the next
 * one. Update drives only the splash, through isFlash and m_step; from CheckNeedCopy on, the
 * callbacks carry control until EnterGame destroys the screen. Callbacks handed to the loaders and
 * the version service hold a Ref to the screen and do nothing once it is gone. Copy, hot-update
 * and fix-up errors repeat their stage after a growing pause, while configuration and version
 * errors wait for the confirm button. Outcome, error, progress and listener sit in one static
 * record, so a host can still read them after the screen is gone.
 */
#include "core/UIStart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>

#include "core/BundleLoader.h"
#include "core/GameLaunch.h"
#include "core/Loader.h"
#include "engine/log/Log.h"
#include "engine/loop/Time.h"
#include "engine/object/GameObject.h"
#include "engine/platformsvc/Services.h"
#include "engine/task/Task.h"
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

struct StartRecord {
  UIStart::Outcome outcome = UIStart::Outcome::Pending;
  std::string error;
  std::function<void(const std::string&, float)> listener;
  float progress = 0;
};
// Built on first use, so a listener can be installed before any screen exists.
StartRecord& record() {
  static StartRecord r;
  return r;
}

// A key the answer must hold with a given JSON type; anything else ends the handling.
const nlohmann::json& Require(const nlohmann::json& answer, const char* key, nlohmann::json::value_t type,
                              const char* typeName) {
  auto it = answer.find(key);
  if (it == answer.end()) throw std::runtime_error(std::string("版本信息缺少 ") + key);
  // `discarded` stands for "any type" here. The second test is needed because the parser stores a
  // non-negative integer as unsigned: 5 has the type number_unsigned, yet is_number_integer()
  // accepts it.
  if (type != nlohmann::json::value_t::discarded && it->type() != type &&
      !(type == nlohmann::json::value_t::number_integer && it->is_number_integer()))
    throw std::runtime_error(std::string("版本信息的 ") + key + " 不是" + typeName);
  return *it;
}
// Nothing is converted: 1 or "true" in place of a JSON boolean throws.
bool Flag(const nlohmann::json& answer, const char* key) {
  return Require(answer, key, nlohmann::json::value_t::boolean, "布尔值").get<bool>();
}
// "any, shown as text": a JSON string as its characters, anything else as its JSON text.
std::string AsText(const nlohmann::json& answer, const char* key) {
  const nlohmann::json& v = Require(answer, key, nlohmann::json::value_t::discarded, "");
  // dump() would keep the quotes of a string, hence the split. The number 5 becomes "5" and a JSON
  // null becomes "null".
  return v.is_string() ? v.get<std::string>() : v.dump();
}

}  // namespace

UIStart::Services& UIStart::services() {
  static Services s;
  return s;
}
// Replaces the whole set, so a service left empty in the new one is gone even if it was set
// before. The name is qualified because the parameter hides the function.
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
  // The ceiling of the fraction as its shortest decimal form says it (3/10 arrives as the float
  // nearest 0.3, a little above it): the decimal digits are shifted by hand, because p × 100 in
  // binary lands just above the whole number for many exact fractions.
  if (!(p > 0.0f)) return "0%";
  if (p >= 1.0f) return "100%";
  char digits[64];
  // Without a precision, to_chars writes the shortest digits that read back as the same float; the
  // fixed format keeps an exponent out of the text parsed below.
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, p, std::chars_format::fixed);
  const std::string_view text(digits, ec == std::errc() ? static_cast<size_t>(end - digits) : 0);
  const size_t dot = text.find('.');
  // Falls back to the binary ceiling when no digits were written or the whole part is not "0".
  if (text.empty() || text.substr(0, dot) != "0") return std::to_string(static_cast<int>(std::ceil(p * 100.0))) + "%";
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  int percent = 0;
  // The first two decimals are the percent, a missing one counting as 0: "5" gives 50. Any
  // non-zero digit after them rounds up, so 0.3 gives 30, 0.301 gives 31 and 0.995 gives 100.
  for (size_t i = 0; i < 2; ++i) percent = percent * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  if (fraction.size() > 2 && fraction.find_first_not_of('0', 2) != std::string_view::npos) ++percent;
  return std::to_string(percent) + "%";
}

// The listener gets the new text with the progress last recorded, and is called even when the
// scene has no label.
void UIStart::SetState(const std::string& text) {
  if (engine::Text* label = state.get()) label->text = text;
  engine::Log::Info("UIStart: " + text);
  if (record().listener) record().listener(text, record().progress);
}

void UIStart::ShowProgress(float p) {
  if (engine::Slider* bar = imgProgress.get()) bar->SetValue(p);
  if (engine::Text* label = txtProgress.get()) label->text = PercentText(p);
  // Recorded before the listener runs, so a later SetState reports the same value.
  record().progress = p;
  if (record().listener) record().listener(state.get() ? state->text : std::string(), p);
}

// Clearing the recorded value matters as well: the next SetState would otherwise report the end
// value of the stage before.
void UIStart::ResetProgress() {
  if (engine::Slider* bar = imgProgress.get()) bar->SetValue(0);
  if (engine::Text* label = txtProgress.get()) label->text = PercentText(0);
  record().progress = 0;
}

void UIStart::ShowError(const std::string& error) {
  // Stored before SetState calls the listener, so a listener that asks lastError gets this error.
  // The prefix goes only on the state line.
  record().error = error;
  SetState(kError + error);
}

void UIStart::RetryLater(Callback again) {
  // The pause is read before it is doubled, so repeated errors wait 1, 2, 4, 8, 16 and then 30
  // seconds each time. The stages share this one value.
  const double pause = retryPause_;
  retryPause_ = std::min(retryPause_ * 2, kLongestRetryPause);
  engine::Log::Info("UIStart: retrying in " + std::to_string(static_cast<int>(pause)) + " s");
  StartCoroutine(RetryAfter(pause, std::move(again)));
}

// `again` is taken by value: the coroutine frame has to own it across the wait, long after the
// caller has returned.
engine::Task UIStart::RetryAfter(double seconds, Callback again) {
  // Real time: the pause is the same whatever the time scale.
  engine::WaitForSecondsRealtime wait{seconds};
  co_await wait;
  if (again) again();
}

void UIStart::Succeeded() { retryPause_ = kFirstRetryPause; }

void UIStart::Track(const std::string& event) {
  Services& s = services();
  // Without a tracker the device id is not asked for either.
  if (!s.track) return;
  const std::string id = s.deviceId ? s.deviceId() : std::string();
  s.track(event, {{"device_Id", id}}, true);
}

// A new start screen is a new start: what an earlier one reported no longer holds.
void UIStart::Awake() {
  // The listener is left alone, so one installed before the screen was created keeps receiving
  // reports.
  record().outcome = Outcome::Pending;
  record().error.clear();
  record().progress = 0;
}

// Also serves as its own retry: confirming the tip calls it again and the configuration is loaded
// anew.
void UIStart::Start() {
  engine::Ref<UIStart> self(this);
  Loader::Instance()->LoadChannelConfig(
      [self](const Loader::ChannelConfig& config) {
        if (UIStart* start = self.get()) start->OnStart(config.environment);
      },
      [self](const std::string& error) {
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
  // The server goes out as its number in text, App for instance as "5". This runs before either
  // path below, and so before the first Track call.
  if (Services& s = services(); s.setSuperProperties)
    s.setSuperProperties({{"server", std::to_string(static_cast<int>(launch->server))}, {"environment", env}});
  // With assets read from streaming, the splash and the copy check are skipped and the short
  // version request starts at once.
  if (launch->assetsFromStreaming) {
    GetUpdateVersionForTest();
  } else {
    StartFlash();
  }
}

void UIStart::StartFlash() {
  if (engine::GameObject* bg = flashBg.get()) bg->SetActive(true);
  if (engine::GameObject* panel = updateRes.get()) panel->SetActive(false);
  // Both covers start opaque because steps 1 and 2 fade them out one after the other.
  if (engine::Image* cover = Black.get()) cover->color = engine::Color(0, 0, 0, 1);
  if (engine::Image* cover = Black2.get()) cover->color = engine::Color(0, 0, 0, 1);
  if (engine::CanvasGroup* group = black3.get()) group->alpha = 1;
  // The panel shows at step 2, before any progress: its bar and label start at 0 together.
  ResetProgress();
  // Step 0 is set before isFlash lets Update run Steps, so the splash begins from the top on a
  // later frame.
  m_step = 0;
  isFlash = true;
  engine::Log::Info("UIStart: splash");
}

void UIStart::Update() {
  if (isFlash) Steps();
}

// Returns true once the cover is gone, and also when there is none, so a scene without it moves on
// instead of waiting for ever.
bool UIStart::FadeOut(engine::Image* cover) {
  if (!cover) return true;
  // Capped at 1 so that a frame longer than a second takes away the whole colour and not more,
  // which would make it negative.
  const float t = std::min(engine::Time::deltaTime(), 1.0f);
  engine::Color c = cover->color;
  c.r -= c.r * t;
  c.g -= c.g * t;
  c.b -= c.b * t;
  c.a -= c.a * t;
  // Taking a share of what is left never reaches 0, so the fade is cut at 0.1. At 0.02 s a frame
  // alpha shrinks by 2% each time and gets there after about 114 frames, some 2.3 s.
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
      // Stops Update from starting a second sequence while this one plays; toEnd sets the flag
      // again together with step 1.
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
      // With nothing to fade, toEnd runs directly and step 1 starts on the next Update.
      if (!group) {
        toEnd();
        break;
      }
      auto sequence = engine::Tweens::Sequence();
      // The first fade goes to 1, the alpha StartFlash already gave the group, so it acts as a
      // hold of one second before the second one fades it out.
      sequence->Append(engine::DOFade(group, 1.0f, 1.0f)).Append(engine::DOFade(group, 0.0f, 1.0f));
      sequence->OnComplete(toEnd);
      break;
    }
    case 1:
      if (FadeOut(Black.get())) m_step = 2;
      break;
    case 2:
      // Runs on each frame of the second fade; repeating the same SetActive values changes
      // nothing. The panel is switched on while Black2 still covers it, so the fade reveals it.
      if (engine::GameObject* bg = flashBg.get()) bg->SetActive(false);
      if (engine::GameObject* panel = updateRes.get()) panel->SetActive(true);
      if (FadeOut(Black2.get())) m_step = 3;
      break;
    case 3:
      // Cleared before the call, so that the next Update does not start the check again while its
      // answer is pending.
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
        UIStart* start = self.get();
        if (!start) return;
        // Resets the pause before the next stage starts, so that stage's first error waits 1
        // second whatever this one went through.
        start->Succeeded();
        need ? start->CopyRes() : start->GetUpdateVersion();
      },
      [self](const std::string& error) {
        if (UIStart* start = self.get()) {
          start->ShowError(error);
          start->RetryLater([self] {
            // The Ref is resolved again here because the screen may have been destroyed during the
            // pause.
            if (UIStart* again = self.get()) again->CheckNeedCopy();
          });
        }
      });
}

void UIStart::CopyRes() {
  // A retry enters here too, so the bar goes back to 0 instead of staying where the failed copy
  // stopped.
  ResetProgress();
  engine::Ref<UIStart> self(this);
  Loader::Instance()->CopyRes(
      [self] {
        UIStart* start = self.get();
        if (!start) return;
        start->Succeeded();
        start->GetUpdateVersion();
      },
      [self](float p) {
        if (UIStart* start = self.get()) {
          // Set again on each report, which replaces an error line left by an earlier try. The
          // listener is called twice per report, first with the old progress and then with the
          // new.
          start->SetState("正在解压资源，此过程不消耗流量。");
          start->ShowProgress(p);
        }
      },
      [self](const std::string& error) {
        if (UIStart* start = self.get()) {
          start->ShowError(error);
          start->RetryLater([self] {
            if (UIStart* again = self.get()) again->CopyRes();
          });
        }
      });
}

std::string UIStart::VersionRequest(bool shortPath) const {
  // The ordered type keeps the keys in the order they are added; the plain json type would sort
  // them by name.
  nlohmann::ordered_json request;
  request["appVersion"] = appVersion;
  // The short path sends the fixed version and does not touch the Loader's version record, which
  // the normal path needs to be loaded by now.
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
  // Built anew on each call, so a retry sends the versions held at that moment.
  const std::string data = VersionRequest(shortPath);
  // The short path's tip shows the bare failure line; the normal one names the error too.
  auto retry = [self, shortPath](const std::string& error) {
    UIStart* start = self.get();
    if (!start) return;
    start->ShowError(error);
    start->ShowTip(std::string(kVersionFailed) + (shortPath ? std::string() : error), [self, shortPath] {
      if (UIStart* again = self.get()) again->RequestVersion(shortPath);
    }, nullptr);
  };
  Services& s = services();
  // Takes the same way as a failed request, so the user sees the tip instead of a screen that
  // stands still.
  if (!s.post) {
    retry("no version service is installed");
    return;
  }
  s.post("getversioninfo", data,
         [self, retry, shortPath](const std::string& answer) {
           UIStart* start = self.get();
           if (!start) return;
           try {
             // The answer is read in full before anything is changed, so a malformed one leaves
             // the server paths untouched. The catch also takes in what the next stage throws
             // while it is being started.
             start->HandleAnswer(answer, shortPath);
           } catch (const std::exception& e) {
             retry(e.what());
           }
         },
         retry);
}

UIStart::VersionAnswer UIStart::ReadVersionAnswer(const std::string& text, bool shortPath) {
  // Parsing with exceptions off yields a discarded value for broken text. That is no object, so
  // broken text and a valid array end in the same error.
  const nlohmann::json answer = nlohmann::json::parse(text, nullptr, false);
  if (!answer.is_object()) throw std::runtime_error("版本信息不是 JSON 对象");
  VersionAnswer read;
  if (Flag(answer, "serverMaintenance")) {
    read.action = VersionAnswer::Action::Maintenance;
    read.maintenanceMsg = AsText(answer, "maintenanceMsg");
    return read;
  }
  // The flag is tested first by path: a short-path answer may leave forceUpdate out, since Require
  // is not reached for it.
  if (!shortPath && Flag(answer, "forceUpdate")) {
    read.action = VersionAnswer::Action::ForceUpdate;
    // Looked up without Require, because a throw would turn the forced update into a version error
    // that the user could retry.
    auto it = answer.find("forceUpdateUrl");
    if (it != answer.end() && it->is_string()) read.forceUpdateUrl = it->get<std::string>();
    return read;
  }
  read.audit = Flag(answer, "audit");
  read.resUrl = AsText(answer, "resUrl");
  read.absUrl = AsText(answer, "absUrl");
  // The short path counts the resources as current, so HotUpdate is skipped there; absProper is
  // still read and can lead to FixAbs.
  read.resProper = shortPath ? true : Flag(answer, "resProper");
  read.absProper = Flag(answer, "absProper");
  return read;
}

void UIStart::HandleAnswer(const std::string& text, bool shortPath) {
  const VersionAnswer answer = ReadVersionAnswer(text, shortPath);
  if (answer.action == VersionAnswer::Action::Maintenance) {
    ShowTip(answer.maintenanceMsg, [] {
      if (services().quit) services().quit();
    }, nullptr);
    return;
  }
  if (answer.action == VersionAnswer::Action::ForceUpdate) {
    // The address is read when the button is pressed; a bad one still quits.
    auto url = std::make_shared<std::string>(answer.forceUpdateUrl.value_or(""));
    const bool valid = answer.forceUpdateUrl.has_value();
    ShowTip("应用版本过低，请下载最新版本！", [url, valid] {
      if (!valid) engine::Log::Error("forceUpdateUrl is missing or not a text");
      // The app quits whatever became of the address: an old version must not go on.
      if (valid) {
        std::string failure;
        try {
          if (services().openUrl) services().openUrl(*url);
          else engine::platformsvc::Services::device().OpenURL(*url);
        } catch (const std::exception& e) {
          failure = e.what();
        }
        if (!failure.empty()) engine::Log::Error("cannot open " + *url + ": " + failure);
      }
      if (services().quit) services().quit();
    }, nullptr);
    return;
  }
  // Only raises the flag: an answer without audit does not put it back to false.
  if (answer.audit) GameLaunch::Instance()->isAudit = true;
  const std::string& resUrl = answer.resUrl;
  const std::string& absUrl = answer.absUrl;
  const bool resProper = answer.resProper;
  const bool absProper = answer.absProper;
  Loader* loader = Loader::Instance();
  // The parts are joined as they come, so the server's URL has to end in "/": "res/" and "Android"
  // give "res/Android/". Both paths are set before a stage below can download from them.
  loader->ServerResPath = resUrl + loader->platform + "/";
  BundleLoader::Instance()->serverResPath = absUrl + loader->platform + "/";
  // The hot update goes first and carries absProper along. If both flags are false, the order is
  // HotUpdate, FixAbs, EnterGame.
  if (!resProper) {
    HotUpdate(absProper);
  } else if (!absProper) {
    FixAbs();
  } else {
    EnterGame();
  }
}

void UIStart::HotUpdate(bool absProper) {
  // A retry calls this method again, so the event is sent once for each try.
  Track("StartHotFix");
  ResetProgress();
  engine::Ref<UIStart> self(this);
  Loader::Instance()->HotUpdate(
      [self, absProper] {
        UIStart* start = self.get();
        if (!start) return;
        start->Succeeded();
        engine::Log::Info("更新完毕");
        // Shows 100% even if the last report stopped below 1.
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
          start->RetryLater([self, absProper] {
            if (UIStart* again = self.get()) again->HotUpdate(absProper);
          });
        }
      });
}

// FixBundles is given no progress callback, so the bar keeps the value it had.
void UIStart::FixAbs() {
  SetState("正在更新资源...");
  engine::Ref<UIStart> self(this);
  BundleLoader::Instance()->FixBundles(
      [self] {
        UIStart* start = self.get();
        if (!start) return;
        start->Succeeded();
        start->EnterGame();
      },
      [self](const std::string& error) {
        if (UIStart* start = self.get()) {
          start->ShowError(error);
          start->RetryLater([self] {
            if (UIStart* again = self.get()) again->FixAbs();
          });
        }
      });
}

void UIStart::EnterGame() {
  SetState("正在进入游戏");
  Track("EnterGame");
  try {
    Loader* loader = Loader::Instance();
    // StartGame comes last, after the manifest and the scripts are loaded; an exception from one
    // call skips those after it.
    loader->LoadManifest();
    loader->LoadLua();
    GameLaunch::Instance()->StartGame();
    record().outcome = Outcome::Entered;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("EnterGame: ") + e.what());
    record().outcome = Outcome::Failed;
    record().error = e.what();
  }
  engine::Object::Destroy(gameObject());
}

void UIStart::ShowTip(const std::string& msg, Callback confirm_callback, Callback cancle_callback) {
  engine::GameObject* root = tipRoot.get();
  if (root) root->SetActive(true);
  if (engine::Text* label = txt_content.get()) label->text = msg;
  engine::Ref<engine::GameObject> rootRef(root);
  if (confirm_callback) {
    if (engine::Button* confirm = btn_confirm.get()) {
      // The one button serves every tip, so the callback of the previous tip has to go before the
      // new one is added.
      confirm->onClick.RemoveAllListeners();
      confirm->onClick.AddListener([confirm_callback, rootRef] {
        confirm_callback();
        // The callback may have destroyed the screen, so the panel is reached through its Ref and
        // not through `this`.
        if (engine::GameObject* r = rootRef.get()) r->SetActive(false);
      });
    }
  }
  if (engine::Button* cancel = btn_cancle.get()) {
    // Without a cancel callback the button is hidden and confirming is the only way on. A later
    // tip that has one must switch the button on again, as the other branch does.
    if (!cancle_callback) {
      cancel->gameObject()->SetActive(false);
    } else {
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
