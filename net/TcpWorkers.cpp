// The long connection's workers natively: a thread reads the link, one sends the heartbeat, and
// one closes the link after the time in the background; they hand their results to the pump.
#include "net/TcpNetManager.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "engine/log/Log.h"
#include "net/FrameCodec.h"
#include "net/TcpSocket.h"

namespace vantaro {

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

}  // namespace

TcpNetManager::~TcpNetManager() {
  // The engine destroys components through OnDestroy first; this only makes sure no thread
  // outlives the object.
  StopBackground();
  Close();
}

void TcpNetManager::StartWorkers(const std::shared_ptr<TcpSocket>& sock) {
  sHeartbeatThread = std::thread(&TcpNetManager::Heartbeat, this, sock, workerStop);
  sRecThread = std::thread(&TcpNetManager::Recieve, this, sock, workerStop);
}

// The workers run on their own threads.
void TcpNetManager::PumpWorkers() {}

void TcpNetManager::StartBackground() {
  sBackgroundThread = std::thread(&TcpNetManager::BackGround, this, backgroundStop);
}

bool TcpNetManager::WaitForMessages(double maxSeconds) {
  std::unique_lock lock(recMutex);
  return recArrived.wait_for(lock, std::chrono::duration<double>(std::max(maxSeconds, 0.0)),
                             [this] { return !recMsgs.ends.empty() || threadexception; });
}

void TcpNetManager::Heartbeat(std::shared_ptr<TcpSocket> sock, std::shared_ptr<TcpStopSignal> stop) {
  try {
    while (!applicationQuit && !stop->requested()) {
      const bool linked = CurrentSocket() == sock && sock->connected();
      const std::string error = linked ? WriteFrame(sock, heartBeatMsg) : "client.connected----->>false";
      if (!error.empty()) {
        if (stop->requested()) return;
        engine::Log::Error(linked ? "sendmessagefail----->>" + error : error);
        Fail(*stop, "3心跳发送失败，断开连接！");
        return;
      }
      if (++heartBeatSendTimes >= 4) {
        Fail(*stop, "4心跳，断开连接！");
        return;
      }
      if (stop->Sleep(linkSettings.heartbeatPeriodMs)) return;
    }
  } catch (const std::exception& e) {
    Fail(*stop, std::string("5") + e.what());
  }
}

void TcpNetManager::Recieve(std::shared_ptr<TcpSocket> sock, std::shared_ptr<TcpStopSignal> stop) {
  // Each read takes what has arrived, straight into the decoder's buffer; the messages of a read
  // are handed to the main thread together, under one lock.
  frames::Decoder decoder(linkSettings.maxFrameBytes);
  ReceivedBatch ready;
  // Room for a busy read's messages from the start, rather than grown by doubling.
  ready.bytes.reserve(TcpSocket::kReadBytes);
  auto queueReady = [&] {
    if (ready.ends.empty()) return;
    {
      std::lock_guard lock(recMutex);
      if (recMsgs.ends.empty()) {
        std::swap(recMsgs, ready);  // the main thread left its emptied buffers there
      } else {
        const size_t base = recMsgs.bytes.size();
        recMsgs.bytes.append(ready.bytes);
        for (const size_t end : ready.ends) recMsgs.ends.push_back(base + end);
      }
      // Under the lock: whoever sees the messages waiting knows the next pump takes them.
      recPending.store(true, std::memory_order_release);
    }
    ready.bytes.clear();
    ready.ends.clear();
    if (ready.bytes.capacity() < TcpSocket::kReadBytes) ready.bytes.reserve(TcpSocket::kReadBytes);
    recArrived.notify_one();
  };
  bool arrived = false;
  auto take = [&](std::string_view body) {
    arrived = true;
    if (body.empty()) return;
    if (body == heartBeatMsg) {
      heartBeatSendTimes = 0;
    } else {
      ready.bytes.append(body);
      ready.ends.push_back(ready.bytes.size());
    }
  };
  try {
    while (!applicationQuit && !stop->requested() && sock->connected() && CurrentSocket() == sock) {
      if (!sock->Read(decoder, *stop, linkSettings.receivePollMs)) return;
      try {
        decoder.ForEach(take);
      } catch (const frames::FrameError&) {
        if (arrived) frameArrived = true;
        queueReady();  // the messages before a broken length still arrive
        throw;
      }
      if (arrived && !frameArrived) frameArrived = true;
      queueReady();
    }
  } catch (const std::exception& e) {
    Fail(*stop, std::string("6") + e.what());
  }
}

void TcpNetManager::StopWorkers() {
  if (workerStop) workerStop->Request();
  if (sRecThread.joinable()) sRecThread.join();
  if (sHeartbeatThread.joinable()) sHeartbeatThread.join();
  workerStop.reset();
}

void TcpNetManager::BackGround(std::shared_ptr<TcpStopSignal> stop) {
  if (stop->Sleep(backgroundSettings.backgroundCloseMs)) return;
  std::shared_ptr<TcpSocket> sock;
  {
    std::lock_guard lock(clientMutex);
    sock = std::move(client);
    client.reset();
  }
  // The workers notice the dropped socket themselves; the pump handles their failure on resume.
  if (sock && !sock->Shutdown()) Fail(*stop, "7" + ErrnoText(errno));
}

void TcpNetManager::StopBackground() {
  if (backgroundStop) backgroundStop->Request();
  if (sBackgroundThread.joinable()) sBackgroundThread.join();
  backgroundStop.reset();
}

}  // namespace vantaro
