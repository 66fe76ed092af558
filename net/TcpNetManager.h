#pragma once
// TcpNetManager: one long-lived TCP connection to the app's message server. Frames are a 4-byte
// little-endian signed length followed by that many UTF-8 bytes, in both directions. A heartbeat
// ("@") goes out every two seconds; four in a row without an echo declare the link dead. Failures
// start a reconnection sequence of three attempts. Five minutes in the background close the socket.
//
// Threads: a receive worker, a heartbeat worker and a background timer. They never call scripts:
// they hand messages and failures to the main thread, which delivers them once per frame (Update).
// Connect attempts are non-blocking; the per-frame pump notices their completion.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/MonoSingleton.h"

namespace vantaro {

class TcpNetManager : public MonoSingleton<TcpNetManager> {
 public:
  static constexpr std::string_view kClassName = "TcpNetManager";

  using MessageCallback = std::function<void(const std::string&)>;
  using ConnectCallback = std::function<void(bool connected, bool reconnecting)>;
  using FailCallback = std::function<void()>;

  // Periods and limits. The defaults are the protocol's; tests shorten the periods.
  struct Settings {
    int heartbeatPeriodMs = 2000;
    int receivePollMs = 20;
    int backgroundCloseMs = 300000;
    int socketTimeoutMs = 1000;
    // A received length above this is treated like a negative one: the link is broken.
    int32_t maxFrameBytes = 16 * 1024 * 1024;
  };
  // Read when a connection or the background timer starts; the threads use that copy.
  static Settings& settings();

  TcpNetManager();
  ~TcpNetManager() override;

  // ---- script interface ----
  std::string ip;
  int32_t port = 0;

  void InitActions(MessageCallback _on_recv_msg, ConnectCallback _on_connect, FailCallback _on_reconnect_fail);
  void Connection();
  void ReConnect();
  void Close();
  bool SendMessage(const std::string& msg);

  // ---- state seen by tests and diagnostics ----
  int32_t reConnectTimesValue() const { return reConnectTimes; }
  bool reConnectingValue() const { return reConnecting; }
  int32_t heartBeatSendTimesValue() const { return heartBeatSendTimes.load(); }
  // Whether a connection is established (not merely attempted).
  bool IsConnected() const;
  // Received messages waiting for the next frame.
  size_t QueuedMessageCount() {
    std::lock_guard lock(recMutex);
    return recCount;
  }
  // Whether the background timer thread is running.
  bool BackgroundTimerRunning() const { return sBackgroundThread.joinable(); }

  // One frame of the main-thread pump (Update calls it).
  void Pump();
  void SwitchBackground(bool isPause);

 protected:
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  struct Socket;
  class StopSignal;

  void OnConnect();
  void OnDisconnected(const std::string& msg, bool reconnect);
  void Heartbeat(std::shared_ptr<Socket> sock, std::shared_ptr<StopSignal> stop);
  void Recieve(std::shared_ptr<Socket> sock, std::shared_ptr<StopSignal> stop);
  void BackGround(std::shared_ptr<StopSignal> stop);
  void StopWorkers();
  void StopBackground();
  // Records a worker failure unless the worker was told to stop (a stopped worker ends silently).
  void Fail(const StopSignal& stop, std::string text);
  std::shared_ptr<Socket> CurrentSocket() const;
  // Frames and writes `msg`; "" on success, else the failure text.
  std::string WriteFrame(const std::shared_ptr<Socket>& sock, std::string_view msg);

  Settings linkSettings;        // for the current connection's workers
  Settings backgroundSettings;  // for the background timer
  mutable std::mutex clientMutex;
  std::shared_ptr<Socket> client;
  std::thread sRecThread;
  std::thread sHeartbeatThread;
  std::thread sBackgroundThread;
  std::shared_ptr<StopSignal> workerStop;
  std::shared_ptr<StopSignal> backgroundStop;
  std::mutex sendMutex;

  const std::string heartBeatMsg;
  std::atomic<int32_t> heartBeatSendTimes{0};
  std::vector<uint8_t> byte_Buffer;
  uint8_t len_bytes[4] = {};
  std::atomic<bool> applicationQuit{false};
  bool reConnecting = false;
  int32_t reConnectTimes = 0;

  MessageCallback on_recv_msg;
  ConnectCallback on_connect;
  FailCallback on_reconnect_fail;

  // The messages of one read, back to back, and where each ends: one allocation per read, not
  // per message, on either thread.
  struct ReceivedBatch {
    std::string bytes;
    std::vector<size_t> ends;
  };
  std::mutex recMutex;
  std::deque<ReceivedBatch> recMsgs;
  size_t recCount = 0;  // messages in recMsgs
  std::mutex failureMutex;
  std::atomic<bool> threadexception{false};
  std::string exception;
  std::atomic<bool> onConnect{false};
};

}  // namespace vantaro
