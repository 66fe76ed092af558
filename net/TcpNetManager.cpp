#include "net/TcpNetManager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "core/GameLaunch.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "net/FrameCodec.h"
#include "net/TcpSocket.h"

namespace vantaro {

namespace {

struct ConnectError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Seconds on the engine's clock (a manual one in tests), else on the real one.
double TcpClockNow() {
  if (engine::Engine* current = engine::Engine::Current()) return current->clock().Now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TcpNetManager::Settings& TcpNetManager::settings() {
  static Settings s;
  return s;
}

TcpNetManager::TcpNetManager() : heartBeatMsg("@") {}

void TcpNetManager::InitActions(MessageCallback _on_recv_msg, ConnectCallback _on_connect,
                                FailCallback _on_reconnect_fail) {
  on_recv_msg = std::move(_on_recv_msg);
  on_connect = std::move(_on_connect);
  on_reconnect_fail = std::move(_on_reconnect_fail);
  ++callbacksSet;
}

std::shared_ptr<TcpSocket> TcpNetManager::CurrentSocket() const {
  std::lock_guard lock(clientMutex);
  return client;
}

bool TcpNetManager::IsConnected() const {
  auto sock = CurrentSocket();
  return sock && sock->connected();
}

std::vector<TcpNetManager::ResolvedAddress> TcpNetManager::SystemResolve(const std::string& host, int32_t port,
                                                                        bool ipv6) {
  return TcpLookup::SystemResolve(host, port, ipv6);
}

void TcpNetManager::Connection() {
  Close();
  try {
    if (port <= 0 || port > 65535) throw ConnectError("invalid port " + std::to_string(port));
    const GameLaunch* launch = GameLaunch::Existing();
    const bool v6 = launch && launch->isIpv6;
    linkSettings = settings();
    resolution = TcpLookup::Start(ip, port, v6, linkSettings.resolver);
    resolvedV6 = v6;
  } catch (const std::exception& e) {
    OnDisconnected(std::string("1") + e.what(), true);
  }
}

void TcpNetManager::ConnectResolved() {
  std::shared_ptr<TcpLookup> pending = resolution;
  if (!pending) return;
  std::vector<ResolvedAddress> addresses;
  std::string error;
  if (!pending->Take(addresses, error)) return;
  resolution.reset();
  try {
    if (!error.empty()) throw ConnectError(error);
    std::shared_ptr<TcpSocket> sock = TcpSocket::Connect(addresses.front(), resolvedV6, linkSettings.socketTimeoutMs);
    std::lock_guard lock(clientMutex);
    client = std::move(sock);
  } catch (const std::exception& e) {
    OnDisconnected(std::string("1") + e.what(), true);
  }
}

void TcpNetManager::CheckLinkProved() {
  if (!reConnecting || linkUpAt < 0 || !IsConnected()) return;
  if (!frameArrived && TcpClockNow() - linkUpAt < linkSettings.stableLinkMs / 1000.0) return;
  reConnecting = false;
  reConnectTimes = 0;
}

void TcpNetManager::Pump() {
  // Every call into a script may destroy this manager: `self` tells, and nothing of this object
  // is touched once it reads null.
  const engine::Ref<TcpNetManager> self(this);
  PumpWorkers();
  // The completion of a pending attempt: the socket became writable (connected or failed).
  if (auto sock = CurrentSocket(); sock && !sock->connected() && !onConnect) {
    if (sock->ConnectCompleted()) onConnect = true;
  }
  // Before a failure of this frame is handled: a link that proved itself ended its sequence.
  CheckLinkProved();

  // The received messages change hands once per frame, as one batch; both sides keep their
  // buffers' room from frame to frame. Nothing is locked when nothing arrived.
  ReceivedBatch batch = std::move(recSpare);
  if (recPending.exchange(false, std::memory_order_acquire)) {
    std::lock_guard lock(recMutex);
    std::swap(batch, recMsgs);
  }
  std::string msg;
  MessageCallback deliver;
  uint64_t deliverFrom = callbacksSet - 1;
  size_t begin = 0;
  for (const size_t end : batch.ends) {
    msg.assign(batch.bytes, begin, end - begin);
    begin = end;
    // A copy, taken again whenever a callback set new callbacks: the callback may replace the
    // manager's callbacks or destroy the manager.
    if (deliverFrom != callbacksSet) {
      deliver = on_recv_msg;
      deliverFrom = callbacksSet;
    }
    if (deliver) deliver(msg);
    if (!self) return;
  }
  batch.bytes.clear();
  batch.ends.clear();
  recSpare = std::move(batch);
  if (threadexception) {
    std::string text;
    {
      std::lock_guard lock(failureMutex);
      text = exception;
    }
    OnDisconnected(text, true);
    if (!self) return;
  }
  if (onConnect.exchange(false)) {
    OnConnect();
    if (!self) return;
  }
  ConnectResolved();
  if (!self) return;
  if (reconnectDue && TcpClockNow() >= reconnectAt) {
    reconnectDue = false;
    Connection();
  }
}

void TcpNetManager::Update() { Pump(); }

void TcpNetManager::OnConnect() {
  const engine::Ref<TcpNetManager> self(this);
  auto sock = CurrentSocket();
  // Reads and writes block from here on, bounded by the send and receive time-outs.
  if (!sock || !sock->FinishConnect()) {
    OnDisconnected("2连接服务器失败", true);
    if (!self) return;  // given up, and the fail callback destroyed the manager
    if (ConnectCallback report = on_connect) report(false, reConnecting);
    return;
  }
  linkUpAt = TcpClockNow();
  frameArrived = false;
  if (ConnectCallback report = on_connect) report(true, reConnecting);
  if (!self || CurrentSocket() != sock) return;  // the callback destroyed the manager or closed the link
  // A reconnection sequence ends when this connection proves itself (CheckLinkProved).
  applicationQuit = false;
  engine::Log::Info("连接服务器成功");
  heartBeatSendTimes = 0;
  workerStop = std::make_shared<TcpStopSignal>();
  StartWorkers(sock);
}

std::string TcpNetManager::WriteFrame(const std::shared_ptr<TcpSocket>& sock, std::string_view msg) {
  if (msg.size() > static_cast<size_t>(INT32_MAX)) return "message too long";
  return sock->Write(frames::Encode(msg));
}

bool TcpNetManager::SendMessage(const std::string& msg) {
  auto sock = CurrentSocket();
  if (!sock || !sock->connected()) {
    engine::Log::Error("client.connected----->>false");
    return false;
  }
  if (std::string error = WriteFrame(sock, msg); !error.empty()) {
    engine::Log::Error("sendmessagefail----->>" + error);
    return false;
  }
  return true;
}

void TcpNetManager::Fail(const TcpStopSignal& stop, std::string text) {
  {
    std::lock_guard lock(failureMutex);
    if (stop.requested() || threadexception) return;
    exception = std::move(text);
    threadexception = true;
  }
  { std::lock_guard lock(recMutex); }  // a waiter between its check and its sleep sees the flag
  recArrived.notify_all();
}

void TcpNetManager::OnDisconnected(const std::string& msg, bool reconnect) {
  engine::Log::Error("OnDisconnected>>>" + msg + "  " + (reconnect ? "True" : "False"));
  Close();
  if (reconnect) ReConnectStep(true);
}

void TcpNetManager::ReConnect() { ReConnectStep(false); }

void TcpNetManager::ReConnectStep(bool pause) {
  reConnecting = true;
  ++reConnectTimes;
  if (reConnectTimes <= 3) {
    engine::Log::Info("重连," + std::to_string(reConnectTimes));
    if (!pause) {
      Connection();
      return;
    }
    // The pump starts the attempt once the pause is over.
    reconnectDue = true;
    reconnectAt = TcpClockNow() + std::max(settings().reconnectPauseMs, 0) / 1000.0;
    return;
  }
  reConnecting = false;
  reConnectTimes = 0;
  engine::Log::Error("超出最大重连次数，处理断线！");
  // Last: the callback may destroy the manager.
  if (FailCallback report = on_reconnect_fail) report();
}

void TcpNetManager::Close() {
  std::shared_ptr<TcpSocket> sock;
  {
    std::lock_guard lock(clientMutex);
    sock = std::move(client);
    client.reset();
  }
  if (sock) sock->Shutdown();
  StopWorkers();
  // After the workers are gone, so no failure of the closed link can arrive late.
  {
    std::lock_guard lock(failureMutex);
    threadexception = false;
    exception.clear();
  }
  onConnect = false;  // an abandoned attempt's completion must not act on a newer one
  resolution.reset();  // a look-up still running ends on its own; its answer goes nowhere
  reconnectDue = false;
  linkUpAt = -1.0;
  frameArrived = false;
}

void TcpNetManager::SwitchBackground(bool isPause) {
  StopBackground();
  if (!isPause) return;
  backgroundSettings = settings();
  backgroundStop = std::make_shared<TcpStopSignal>();
  StartBackground();
}

void TcpNetManager::OnApplicationPause(bool paused) { SwitchBackground(paused); }

void TcpNetManager::OnApplicationQuit() {
  applicationQuit = true;
  Close();
}

void TcpNetManager::OnDestroy() {
  // The timer goes first, since it also takes `client` and could record a failure after Close has
  // cleared it.
  StopBackground();
  Close();
}

}  // namespace vantaro
