// The long connection's workers in the browser, which has no threads: the socket's events arrive
// on the main thread between frames, so the pump itself does what the workers do natively: it
// reads what arrived, sends the heartbeat when due and closes the link after the time in the
// background. States, callbacks and their order are those of the native build.
#include "net/TcpNetManager.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/log/Log.h"
#include "net/FrameCodec.h"
#include "net/TcpSocket.h"

namespace vantaro {

namespace {

// Real time for the heartbeat and the background close, as the native workers sleep it.
double RealNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the native workers keep on their stacks, kept here between frames.
struct MainThreadWork {
  std::shared_ptr<TcpSocket> sock;  // the established link the pump reads and beats on
  std::unique_ptr<frames::Decoder> decoder;
  double nextBeatAt = 0.0;
  double backgroundCloseAt = -1.0;  // -1: not in the background
};

std::unordered_map<const TcpNetManager*, MainThreadWork>& Work() {
  static std::unordered_map<const TcpNetManager*, MainThreadWork> work;
  return work;
}

}  // namespace

TcpNetManager::~TcpNetManager() {
  // The engine destroys components through OnDestroy first; this only makes sure no thread
  // outlives the object.
  StopBackground();
  Close();
  Work().erase(this);
}

void TcpNetManager::StartWorkers(const std::shared_ptr<TcpSocket>& sock) {
  MainThreadWork& work = Work()[this];
  work.sock = sock;
  work.decoder = std::make_unique<frames::Decoder>(linkSettings.maxFrameBytes);
  work.nextBeatAt = RealNow();  // the first heartbeat goes out at once
}

void TcpNetManager::PumpWorkers() {
  MainThreadWork& work = Work()[this];
  if (workerStop && work.sock) {
    const std::shared_ptr<TcpSocket> sock = work.sock;
    const std::shared_ptr<TcpStopSignal> stop = workerStop;
    Recieve(sock, stop);
    Heartbeat(sock, stop);
  }
  if (backgroundStop && work.backgroundCloseAt >= 0 && RealNow() >= work.backgroundCloseAt) {
    work.backgroundCloseAt = -1.0;
    BackGround(backgroundStop);
  }
}

void TcpNetManager::StartBackground() {
  Work()[this].backgroundCloseAt = RealNow() + std::max(backgroundSettings.backgroundCloseMs, 0) / 1000.0;
}

// Nothing can arrive while the browser's thread waits: this only tells whether something does.
bool TcpNetManager::WaitForMessages(double) {
  std::lock_guard lock(recMutex);
  return !recMsgs.ends.empty() || threadexception;
}

// One step of the heartbeat, when it is due.
void TcpNetManager::Heartbeat(std::shared_ptr<TcpSocket> sock, std::shared_ptr<TcpStopSignal> stop) {
  MainThreadWork& work = Work()[this];
  if (applicationQuit || stop->requested() || threadexception || RealNow() < work.nextBeatAt) return;
  work.nextBeatAt = RealNow() + std::max(linkSettings.heartbeatPeriodMs, 0) / 1000.0;
  try {
    const bool linked = CurrentSocket() == sock && sock->connected();
    const std::string error = linked ? WriteFrame(sock, heartBeatMsg) : "client.connected----->>false";
    if (!error.empty()) {
      engine::Log::Error(linked ? "sendmessagefail----->>" + error : error);
      Fail(*stop, "3心跳发送失败，断开连接！");
      return;
    }
    if (++heartBeatSendTimes >= 4) Fail(*stop, "4心跳，断开连接！");
  } catch (const std::exception& e) {
    Fail(*stop, std::string("5") + e.what());
  }
}

// What arrived since the last frame, decoded into the messages the pump delivers next.
void TcpNetManager::Recieve(std::shared_ptr<TcpSocket> sock, std::shared_ptr<TcpStopSignal> stop) {
  MainThreadWork& work = Work()[this];
  if (!work.decoder || applicationQuit || stop->requested() || threadexception || !sock->connected() ||
      CurrentSocket() != sock) {
    return;
  }
  bool arrived = false;
  auto take = [&](std::string_view body) {
    arrived = true;
    if (body.empty()) return;
    if (body == heartBeatMsg) {
      heartBeatSendTimes = 0;
    } else {
      recMsgs.bytes.append(body);
      recMsgs.ends.push_back(recMsgs.bytes.size());
    }
  };
  auto queued = [&] {
    if (arrived) frameArrived = true;
    if (!recMsgs.ends.empty()) recPending.store(true, std::memory_order_release);
  };
  try {
    if (!sock->TryRead(*work.decoder)) return;
    try {
      work.decoder->ForEach(take);
    } catch (const frames::FrameError&) {
      queued();  // the messages before a broken length still arrive
      throw;
    }
    queued();
  } catch (const std::exception& e) {
    Fail(*stop, std::string("6") + e.what());
  }
}

void TcpNetManager::StopWorkers() {
  if (workerStop) workerStop->Request();
  workerStop.reset();
  MainThreadWork& work = Work()[this];
  work.sock.reset();
  work.decoder.reset();
}

// The end of the time in the background: the link is dropped, and the pump handles its failure on
// resume as natively.
void TcpNetManager::BackGround(std::shared_ptr<TcpStopSignal> stop) {
  if (stop->requested()) return;
  std::shared_ptr<TcpSocket> sock;
  {
    std::lock_guard lock(clientMutex);
    sock = std::move(client);
    client.reset();
  }
  if (!sock) return;
  sock->Shutdown();
  if (workerStop) Fail(*workerStop, "6connection closed by the server");
}

void TcpNetManager::StopBackground() {
  if (backgroundStop) backgroundStop->Request();
  backgroundStop.reset();
  Work()[this].backgroundCloseAt = -1.0;
}

}  // namespace vantaro
