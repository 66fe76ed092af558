#pragma once
// TcpNetManager: one long-lived TCP connection to the app's message server. Frames are a 4-byte
// little-endian signed length followed by that many UTF-8 bytes, in both directions. A heartbeat
// ("@") goes out every two seconds; four in a row without an echo declare the link dead. Failures
// start a reconnection sequence of three attempts. Five minutes in the background close the socket.
//
// Threads: a receive worker, a heartbeat worker and a background timer. They never call scripts:
// they hand messages and failures to the main thread, which delivers them once per frame (Update).
// Each attempt resolves the host on a short-lived thread of its own (a slow name service must not
// stall frames); the connect itself is non-blocking and the per-frame pump notices its completion.
//
// Reconnecting: after a failure the next attempt waits `reconnectPauseMs`, counted on the engine's
// clock by the pump. A connection ends the reconnection sequence only once it has proved itself
// (a frame arrived, or it lived `stableLinkMs`): a server that accepts and drops at once uses up
// the three attempts instead of being retried for ever.
//
// A callback may destroy the manager: nothing of it is used after a call into a script.
//
// The sockets, the host look-up and the workers' wake-up are net/TcpSocket's; this class is the
// connection's state machine on top of them.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/MonoSingleton.h"
#include "net/TcpSocket.h"

namespace vantaro {

class TcpNetManager : public MonoSingleton<TcpNetManager> {
 public:
  static constexpr std::string_view kClassName = "TcpNetManager";

  using MessageCallback = std::function<void(const std::string&)>;
  using ConnectCallback = std::function<void(bool connected, bool reconnecting)>;
  using FailCallback = std::function<void()>;

  using ResolvedAddress = TcpAddress;
  // TcpLookup::SystemResolve: the system's name service. Blocks.
  static std::vector<ResolvedAddress> SystemResolve(const std::string& host, int32_t port, bool ipv6);

  // Periods and limits. The defaults are the protocol's; tests shorten the periods.
  struct Settings {
    int heartbeatPeriodMs = 2000;
    int receivePollMs = 20;
    int backgroundCloseMs = 300000;
    int socketTimeoutMs = 1000;
    // A received length above this is treated like a negative one: the link is broken.
    int32_t maxFrameBytes = 16 * 1024 * 1024;
    // Pause between a failure and the next attempt of the reconnection sequence.
    int reconnectPauseMs = 2000;
    // A connection counts as established for the reconnection count once a frame has arrived on
    // it (a heartbeat echo is enough) or once it has lived this long.
    int stableLinkMs = 10000;
    // Resolves the host of an attempt, on the attempt's own thread; none: SystemResolve.
    using Resolver = TcpLookup::Resolver;
    Resolver resolver;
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
  // Whether a connection is established (not merely attempted).
  bool IsConnected() const;
  // Received messages waiting for the next frame.
  size_t QueuedMessageCount() {
    std::lock_guard lock(recMutex);
    return recMsgs.ends.size();
  }
  // Blocks until received messages or a worker's failure wait for the pump, or until `maxSeconds`
  // of real time have passed; whether something waits. For loops with nothing else to do (tests,
  // tools): the frame path never waits.
  bool WaitForMessages(double maxSeconds);
  // Whether an attempt is waiting for its host to resolve.
  bool Resolving() const { return resolution != nullptr; }
  // Whether the next attempt of a reconnection sequence waits for its pause.
  bool ReconnectPending() const { return reconnectDue; }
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
  void OnConnect();
  void OnDisconnected(const std::string& msg, bool reconnect);
  // One step of the reconnection sequence; `pause`: the attempt waits for the pump.
  void ReConnectStep(bool pause);
  // Starts the connect of an attempt whose host has resolved.
  void ConnectResolved();
  // Ends the sequence once the current connection has proved itself.
  void CheckLinkProved();
  // The workers (TcpWorkers.cpp: threads; in the browser, steps the pump takes): started for an
  // established link, stepped at the start of every pump, and the time in the background.
  void StartWorkers(const std::shared_ptr<TcpSocket>& sock);
  void PumpWorkers();
  void StartBackground();
  void Heartbeat(std::shared_ptr<TcpSocket> sock, std::shared_ptr<TcpStopSignal> stop);
  void Recieve(std::shared_ptr<TcpSocket> sock, std::shared_ptr<TcpStopSignal> stop);
  void BackGround(std::shared_ptr<TcpStopSignal> stop);
  void StopWorkers();
  void StopBackground();
  // Records a worker failure unless the worker was told to stop (a stopped worker ends silently).
  void Fail(const TcpStopSignal& stop, std::string text);
  std::shared_ptr<TcpSocket> CurrentSocket() const;
  // Frames and writes `msg`; "" on success, else the failure text.
  std::string WriteFrame(const std::shared_ptr<TcpSocket>& sock, std::string_view msg);

  Settings linkSettings;        // for the current connection's workers
  Settings backgroundSettings;  // for the background timer
  mutable std::mutex clientMutex;
  std::shared_ptr<TcpSocket> client;
  std::thread sRecThread;
  std::thread sHeartbeatThread;
  std::thread sBackgroundThread;
  std::shared_ptr<TcpStopSignal> workerStop;
  std::shared_ptr<TcpStopSignal> backgroundStop;

  const std::string heartBeatMsg;
  std::atomic<int32_t> heartBeatSendTimes{0};
  std::atomic<bool> applicationQuit{false};
  bool reConnecting = false;
  int32_t reConnectTimes = 0;

  MessageCallback on_recv_msg;
  ConnectCallback on_connect;
  FailCallback on_reconnect_fail;
  uint64_t callbacksSet = 0;  // how often InitActions ran

  // Received messages, back to back, and where each ends: no allocation per message on either
  // thread once the buffers have grown.
  struct ReceivedBatch {
    std::string bytes;
    std::vector<size_t> ends;
  };
  std::mutex recMutex;
  std::condition_variable recArrived;     // recMsgs got messages, or a worker failed
  ReceivedBatch recMsgs;                  // filled by the receive worker, taken by the pump
  std::atomic<bool> recPending{false};    // recMsgs got messages since the pump last took them
  ReceivedBatch recSpare;                 // the pump's emptied batch, kept for its room
  std::mutex failureMutex;
  std::atomic<bool> threadexception{false};
  std::string exception;
  std::atomic<bool> onConnect{false};

  std::shared_ptr<TcpLookup> resolution;   // the attempt's host look-up, while it runs
  bool resolvedV6 = false;                 // the address family that attempt asked for
  bool reconnectDue = false;               // an attempt of the sequence waits for reconnectAt
  double reconnectAt = 0.0;
  double linkUpAt = -1.0;                  // when the current connection was made; -1: none
  std::atomic<bool> frameArrived{false};   // a frame came in on the current connection
};

}  // namespace vantaro
