// The long connection against a real message server on 127.0.0.1 (tests/net/TcpPeer.h).
#include "net/TcpNetManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/log/Log.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/register_lua.h"
#include "script/Bindings.h"
#include "script/Lua.h"
#include "script/State.h"
#include "net/register_lua.h"
#include "core/register_lua.h"
#include "tests/net/TcpPeer.h"
#include "tests/support/Harness.h"

namespace vantaro {
namespace {

using engine::LogLevel;

// The value of a Lua expression, as text.
std::string Eval(script::State& lua, const std::string& expr) {
  // Lua's own tostring turns the result into text, so numbers, booleans and nil can all be
  // compared as strings: "#got" with one entry gives "1". A failing expression gives "<error>".
  // The stack is put back to its old height either way, so repeated calls from a wait loop do not
  // fill it.
  lua_State* L = lua.L();
  const int top = lua_gettop(L);
  std::string out = "<error>";
  if (luaL_dostring(L, ("return tostring(" + expr + ")").c_str()) == LUA_OK) out = lua_tostring(L, -1);
  lua_settop(L, top);
  return out;
}

// What the scripts' callbacks saw, in order.
struct Events {
  std::vector<std::string> messages;
  // Each pair holds the outcome and the reconnect flag. A first success is {true, false} and a
  // restored link {true, true}. A failure that another attempt follows is {false, true}, and the
  // last one, when the client gives up, is {false, false}.
  std::vector<std::pair<bool, bool>> connects;
  int reconnectFails = 0;
};

class TcpNetManagerTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  TcpNetManagerTest() {
    // The settings are shared by the whole process, so a test that shortens a period would affect
    // the next one if the destructor did not put the saved copy back.
    saved = TcpNetManager::settings();
    tcp = TcpNetManager::Instance();
    // Captures of more than 16 bytes live on the heap, as script callbacks do.
    std::string tag(40, 'x');
    tcp->InitActions([this, tag](const std::string& m) { events.messages.push_back(m); },
                     [this, tag](bool ok, bool re) { events.connects.emplace_back(ok, re); },
                     [this, tag] { ++events.reconnectFails; });
  }
  ~TcpNetManagerTest() override { TcpNetManager::settings() = saved; }

  // Only starts the attempt. A connect that is still in progress reports its outcome while later
  // frames run, so callers wait with Until.
  void ConnectTo(uint16_t port) {
    tcp->ip = "127.0.0.1";
    tcp->port = port;
    tcp->Connection();
  }

  // Frames until `done` holds; the peer and the workers run on their own threads, so between
  // frames this yields briefly. Bounded by real time, generous for a loaded machine.
  bool Until(const std::function<bool()>& done, double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is checked before the time and before a step, so one that already holds
    // succeeds without running a frame.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Real time only, no frames: for conditions the workers reach on their own.
  static bool WaitFor(const std::function<bool()>& done, double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  // Error lines and "重连,N" lines, in order: the trace of a failure sequence.
  std::vector<std::string> Trace() {
    std::vector<std::string> out;
    for (const auto& line : log().Lines()) {
      if (line.level == LogLevel::Error || line.text.rfind("重连,", 0) == 0) out.push_back(line.text);
    }
    return out;
  }

  void ConnectToPeer() {
    ConnectTo(peer.port());
    // Both ends: the client's connect completes before the peer's thread has accepted.
    ASSERT_TRUE(Until([&] { return tcp->IsConnected() && peer.connected(); }));
  }

  TcpNetManager::Settings saved;
  TcpNetManager* tcp = nullptr;
  Events events;
  tcptest::Peer peer;
};

TEST_F(TcpNetManagerTest, DefaultsAreTheProtocolsPeriods) {
  const TcpNetManager::Settings d;
  EXPECT_EQ(d.heartbeatPeriodMs, 2000);
  EXPECT_EQ(d.receivePollMs, 20);
  EXPECT_EQ(d.backgroundCloseMs, 300000);
  EXPECT_EQ(d.socketTimeoutMs, 1000);
  EXPECT_EQ(d.maxFrameBytes, 16 * 1024 * 1024);
  EXPECT_EQ(d.reconnectPauseMs, 2000);
  EXPECT_EQ(d.stableLinkMs, 10000);
}

TEST_F(TcpNetManagerTest, FramesGoOutWithALittleEndianLengthAndTheFirstHeartbeatAtOnce) {
  TcpNetManager::settings().heartbeatPeriodMs = 600000;  // no second heartbeat among the frames
  ConnectToPeer();
  EXPECT_EQ(events.connects, (std::vector<std::pair<bool, bool>>{{true, false}}));
  EXPECT_TRUE(log().Has(LogLevel::Info, "连接服务器成功"));
  // The heartbeat worker writes its first frame on its own; wait for it so the order is known.
  ASSERT_TRUE(WaitFor([&] { return peer.HeartbeatsOn(1) == 1; }));

  // An empty message is still a frame: the peer receives a length of 0 and no body.
  EXPECT_TRUE(tcp->SendMessage(""));
  EXPECT_TRUE(tcp->SendMessage("卫星 ok"));
  ASSERT_TRUE(WaitFor([&] { return peer.received().size() >= 3; }));
  const auto got = peer.received();
  EXPECT_EQ(got[0].body, "@") << "the heartbeat goes out as soon as the connection is made";
  EXPECT_EQ(got[1].length, 0);
  // The length counts UTF-8 bytes, not characters: two Chinese characters of 3 bytes each, a space
  // and "ok" make 6 + 1 + 2 = 9.
  EXPECT_EQ(got[2].length, 9);
  EXPECT_EQ(got[2].body, "卫星 ok");
}

TEST_F(TcpNetManagerTest, MessagesOfOneFrameArriveTogetherInOrderAndEchoesAreNotDelivered) {
  ConnectToPeer();
  ASSERT_TRUE(peer.SendRaw(tcptest::Frame("one") + tcptest::Frame("@") + tcptest::Frame("") +
                           tcptest::Frame("two") + tcptest::Frame("three")));
  // Five frames were sent, but the "@" echo and the empty one are not queued, which leaves three.
  // WaitFor runs no frames, so the messages stay in the queue and the next check can show that
  // nothing was delivered early.
  ASSERT_TRUE(WaitFor([&] { return tcp->QueuedMessageCount() == 3; }));
  EXPECT_TRUE(events.messages.empty()) << "delivered only by the pump";
  Step();
  EXPECT_EQ(events.messages, (std::vector<std::string>{"one", "two", "three"}));
}

// Batches the worker hands over before the pump runs join the waiting ones, in order; a loop with
// nothing else to do can wait for them.
TEST_F(TcpNetManagerTest, MessagesOfSeveralReadsWaitTogetherInOrderForThePump) {
  ConnectToPeer();
  EXPECT_FALSE(tcp->WaitForMessages(0.02));
  ASSERT_TRUE(peer.Send("first"));
  ASSERT_TRUE(tcp->WaitForMessages(30));
  ASSERT_TRUE(WaitFor([&] { return tcp->QueuedMessageCount() == 1; }));
  ASSERT_TRUE(peer.SendRaw(tcptest::Frame(std::string(70, 's')) + tcptest::Frame("third")));
  ASSERT_TRUE(WaitFor([&] { return tcp->QueuedMessageCount() == 3; }));
  ASSERT_TRUE(peer.Send("fourth"));
  ASSERT_TRUE(WaitFor([&] { return tcp->QueuedMessageCount() == 4; }));
  Step();
  EXPECT_EQ(events.messages, (std::vector<std::string>{"first", std::string(70, 's'), "third", "fourth"}));
  EXPECT_EQ(tcp->QueuedMessageCount(), 0u);
  EXPECT_FALSE(tcp->WaitForMessages(0.0));
  // The emptied buffers serve the next frames.
  ASSERT_TRUE(peer.Send("fifth"));
  ASSERT_TRUE(Until([&] { return events.messages.size() == 5; }));
  EXPECT_EQ(events.messages.back(), "fifth");
}

// A callback that sets new callbacks has the rest of the frame's messages go to the new ones.
TEST_F(TcpNetManagerTest, CallbacksSetDuringDeliveryTakeTheNextMessage) {
  ConnectToPeer();
  std::vector<std::string> later;
  tcp->InitActions(
      [&](const std::string& m) {
        events.messages.push_back(m);
        tcp->InitActions([&](const std::string& n) { later.push_back(n); }, nullptr, nullptr);
      },
      nullptr, nullptr);
  ASSERT_TRUE(peer.SendRaw(tcptest::Frame("a") + tcptest::Frame("b") + tcptest::Frame("c")));
  ASSERT_TRUE(WaitFor([&] { return tcp->QueuedMessageCount() == 3; }));
  Step();
  EXPECT_EQ(events.messages, std::vector<std::string>{"a"});
  EXPECT_EQ(later, (std::vector<std::string>{"b", "c"}));
}

// Frames cut anywhere by the reads arrive whole and in order; the messages read together with a
// broken length, before it, are still delivered.
TEST_F(TcpNetManagerTest, FramesCutAcrossReadsArriveWholeAndMessagesBeforeABrokenFrameAreKept) {
  // No echo of a heartbeat may land inside the pieces.
  TcpNetManager::settings().heartbeatPeriodMs = 600000;
  peer.SetEcho(false);
  ConnectToPeer();
  const std::string bytes = tcptest::Frame("alpha") + tcptest::Frame("@") + tcptest::Frame(std::string(300, 'b')) +
                            tcptest::Frame("gamma");
  for (size_t i = 0; i < bytes.size(); i += 3) {
    ASSERT_TRUE(peer.SendRaw(bytes.substr(i, 3)));
    if (i % 30 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(WaitFor([&] { return tcp->QueuedMessageCount() == 3; }));
  Step();
  EXPECT_EQ(events.messages, (std::vector<std::string>{"alpha", std::string(300, 'b'), "gamma"}));
  ASSERT_TRUE(peer.SendRaw(tcptest::Frame("last") + tcptest::Frame("after") + tcptest::Frame("", -5)));
  ASSERT_TRUE(Until([&] { return log().Contains("OnDisconnected>>>6invalid frame length -5  True"); }));
  EXPECT_EQ(events.messages,
            (std::vector<std::string>{"alpha", std::string(300, 'b'), "gamma", "last", "after"}));
}

TEST_F(TcpNetManagerTest, AFrameLargerThanTheSocketBufferArrivesWhole) {
  ConnectToPeer();
  std::string big(8 * 1024 * 1024, 'a');
  // Marks the start of each 4096-byte block with a letter that runs from a to z and then repeats,
  // so a lost or misplaced block changes the text even when the total length is right.
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + (i / 4096) % 26);
  // Sending this much blocks once the socket buffers are full, until the client reads. It needs
  // its own thread because this one has to go on running frames.
  std::thread writer([&] { peer.Send(big); });
  // The result is kept and asserted only after the join. Leaving the test with the thread still
  // joinable would end the whole process.
  const bool arrived = Until([&] { return !events.messages.empty(); }, 60);
  writer.join();
  ASSERT_TRUE(arrived);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 8 MiB each.
  EXPECT_TRUE(events.messages[0] == big);
}

TEST_F(TcpNetManagerTest, AFailedFirstConnectGoesThroughThreeReconnectsThenGivesUp) {
  tcptest::Refuser refusing;
  ConnectTo(refusing.port());
  ASSERT_TRUE(Until([&] { return events.reconnectFails == 1; }));
  const std::string failed = "OnDisconnected>>>2连接服务器失败  True";
  EXPECT_EQ(Trace(), (std::vector<std::string>{failed, "重连,1", failed, "重连,2", failed, "重连,3", failed,
                                               "超出最大重连次数，处理断线！"}));
  EXPECT_EQ(events.connects, (std::vector<std::pair<bool, bool>>{{false, true}, {false, true}, {false, true},
                                                                 {false, false}}));
  EXPECT_FALSE(tcp->reConnectingValue());
  EXPECT_EQ(tcp->reConnectTimesValue(), 0);

  // A later attempt starts a fresh count.
  log().Clear();
  tcp->Connection();
  ASSERT_TRUE(Until([&] { return events.reconnectFails == 2; }));
  EXPECT_EQ(Trace()[1], "重连,1");
}

TEST_F(TcpNetManagerTest, AnAddressThatCannotBeUsedFailsWithCodeOne) {
  tcp->ip = "no-such-host.invalid";
  tcp->port = 80;
  tcp->Connection();  // resolved on the attempt's own thread: the failure comes at a later frame
  ASSERT_TRUE(Until([&] { return events.reconnectFails == 1; }));
  const auto trace = Trace();
  ASSERT_EQ(trace.size(), 8u);
  EXPECT_EQ(trace[0].rfind("OnDisconnected>>>1cannot resolve 'no-such-host.invalid'", 0), 0u) << trace[0];
  EXPECT_EQ(trace[0].substr(trace[0].size() - 6), "  True");
  EXPECT_EQ(trace[7], "超出最大重连次数，处理断线！");
  EXPECT_TRUE(events.connects.empty()) << "code 1 failures report no connect outcome";

  log().Clear();
  tcp->ip = "127.0.0.1";
  tcp->port = 70000;
  tcp->Connection();  // refused before any look-up
  EXPECT_TRUE(log().Contains(LogLevel::Error, "OnDisconnected>>>1invalid port 70000"));
}

TEST_F(TcpNetManagerTest, ALinkThatBreaksReconnectsAndReportsItAsAReconnect) {
  ConnectToPeer();
  peer.Drop();
  ASSERT_TRUE(Until([&] { return events.connects.size() == 2 && peer.accepted() == 2; }));
  EXPECT_EQ(events.connects[1], std::make_pair(true, true));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "OnDisconnected>>>6"));
  EXPECT_TRUE(log().Has(LogLevel::Info, "重连,1"));
  // The sequence ends once the new link has proved itself: here by the first heartbeat echo.
  ASSERT_TRUE(Until([&] { return tcp->reConnectTimesValue() == 0; }));
  EXPECT_FALSE(tcp->reConnectingValue());
  EXPECT_EQ(peer.accepted(), 2);
}

TEST_F(TcpNetManagerTest, AServerThatAcceptsAndClosesUsesUpTheReconnectsWithPausesBetween) {
  // No frame ever comes from this server, so no link proves itself, however slow the machine.
  TcpNetManager::settings().stableLinkMs = 3600 * 1000;
  tcptest::Dropper server;
  std::vector<double> outcomes;  // manual time of each attempt's connect report
  tcp->InitActions(nullptr,
                   [this, &outcomes](bool ok, bool re) {
                     events.connects.emplace_back(ok, re);
                     outcomes.push_back(clock().Now());
                   },
                   [this] { ++events.reconnectFails; });
  ConnectTo(server.port());
  ASSERT_TRUE(Until([&] { return events.reconnectFails == 1; }));
  EXPECT_TRUE(log().Has(LogLevel::Error, "超出最大重连次数，处理断线！"));
  ASSERT_EQ(outcomes.size(), 4u) << "the first attempt and three reconnects, one report each";
  for (size_t i = 1; i < outcomes.size(); ++i) {
    EXPECT_GE(outcomes[i] - outcomes[i - 1], 2.0 - 1e-9) << "attempt " << i + 1 << " waited for its pause";
  }
  RunFrames(1200);  // 20 s: nothing more is tried
  EXPECT_EQ(events.connects.size(), 4u);
  EXPECT_FALSE(tcp->ReconnectPending());
  EXPECT_FALSE(tcp->IsConnected());
  EXPECT_EQ(events.reconnectFails, 1);
  ASSERT_TRUE(WaitFor([&] { return server.accepted() >= 4; }));
  EXPECT_EQ(server.accepted(), 4);
}

TEST_F(TcpNetManagerTest, AReconnectedLinkWithoutFramesEndsTheSequenceOnceItHasLivedAWhile) {
  TcpNetManager::settings().heartbeatPeriodMs = 600000;  // one heartbeat per link, never declared dead
  TcpNetManager::settings().stableLinkMs = 5000;
  peer.SetEcho(false);
  ConnectToPeer();
  peer.Drop();
  ASSERT_TRUE(Until([&] { return events.connects.size() == 2 && tcp->IsConnected() && peer.connected(); }));
  EXPECT_EQ(events.connects[1], std::make_pair(true, true));
  RunFrames(285);  // 4.75 s of the new link
  EXPECT_EQ(tcp->reConnectTimesValue(), 1);
  EXPECT_TRUE(tcp->reConnectingValue());
  RunFrames(20);
  EXPECT_EQ(tcp->reConnectTimesValue(), 0);
  EXPECT_FALSE(tcp->reConnectingValue());
}

// A look-up that blocks until the test lets it go, and says when it has answered.
struct BlockingLookup {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int started = 0, answered = 0;

  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  static TcpNetManager::Settings::Resolver Install(std::shared_ptr<BlockingLookup> lookup) {
    return [lookup](const std::string& host, int32_t port, bool v6) {
      std::unique_lock lock(lookup->mutex);
      ++lookup->started;
      lookup->changed.wait(lock, [&] { return lookup->open; });
      lock.unlock();
      auto found = TcpNetManager::SystemResolve(host, port, v6);
      lock.lock();
      ++lookup->answered;
      return found;
    };
  }
  int Answered() {
    std::lock_guard lock(mutex);
    return answered;
  }
};

TEST_F(TcpNetManagerTest, TheHostIsResolvedOffTheCallersThread) {
  auto lookup = std::make_shared<BlockingLookup>();
  TcpNetManager::settings().resolver = BlockingLookup::Install(lookup);
  ConnectTo(peer.port());  // returns while the look-up blocks
  EXPECT_TRUE(tcp->Resolving());
  RunFrames(30);
  EXPECT_FALSE(tcp->IsConnected());
  EXPECT_TRUE(events.connects.empty());
  EXPECT_EQ(peer.accepted(), 0);
  lookup->Open();
  ASSERT_TRUE(Until([&] { return tcp->IsConnected() && peer.connected(); }));
  EXPECT_EQ(events.connects, (std::vector<std::pair<bool, bool>>{{true, false}}));

  // Close abandons a look-up in flight without waiting for it; its late answer starts nothing.
  auto late = std::make_shared<BlockingLookup>();
  TcpNetManager::settings().resolver = BlockingLookup::Install(late);
  tcp->Connection();
  tcp->Close();
  EXPECT_FALSE(tcp->Resolving());
  late->Open();
  ASSERT_TRUE(WaitFor([&] { return late->Answered() == 1; }));
  RunFrames(30);
  EXPECT_EQ(peer.accepted(), 1);
  EXPECT_EQ(events.connects.size(), 1u);
  EXPECT_FALSE(log().Contains("OnDisconnected"));
}

// Address literals skip the name service and its thread, and come out as the name service gives
// them; anything else takes the look-up thread.
TEST(TcpLookup, LiteralsResolveAtOnceAsTheNameServiceWould) {
  auto resolved = [](const std::string& host, bool v6) {
    std::shared_ptr<TcpLookup> lookup = TcpLookup::Start(host, 4242, v6, nullptr);
    std::vector<TcpAddress> addresses;
    std::string error;
    for (int i = 0; i < 30000 && !lookup->Take(addresses, error); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return std::make_pair(addresses, error);
  };
  for (const auto& [host, v6] : {std::pair<std::string, bool>{"127.0.0.1", false}, {"127.0.0.1", true}, {"::1", true}}) {
    SCOPED_TRACE(host + (v6 ? " on IPv6" : " on IPv4"));
    std::vector<TcpAddress> addresses;
    std::string error;
    ASSERT_TRUE(TcpLookup::Start(host, 4242, v6, nullptr)->Take(addresses, error)) << "not at once";
    EXPECT_EQ(error, "");
    const std::vector<TcpAddress> system = TcpLookup::SystemResolve(host, 4242, v6);
    ASSERT_EQ(addresses.size(), 1u);
    EXPECT_EQ(addresses[0].family, system.front().family);
    EXPECT_EQ(addresses[0].bytes, system.front().bytes);
  }
  // An IPv6 literal for an IPv4 socket fails as the name service fails it.
  const auto [none, error] = resolved("::1", false);
  EXPECT_TRUE(none.empty());
  EXPECT_NE(error.find("cannot resolve '::1'"), std::string::npos) << error;
  EXPECT_EQ(resolved("localhost", false).second, "");
}

TEST_F(TcpNetManagerTest, ConnectionWhileConnectedClosesTheOldLinkSilently) {
  ConnectToPeer();
  tcp->Connection();
  ASSERT_TRUE(Until([&] { return events.connects.size() == 2 && tcp->IsConnected() && peer.accepted() == 2; }));
  // The second report is {true, false} as well: an explicit Connection counts as a new connect,
  // not as a reconnect, and the end of the old link must not be taken for a failure.
  EXPECT_EQ(events.connects, (std::vector<std::pair<bool, bool>>{{true, false}, {true, false}}));
  EXPECT_EQ(peer.accepted(), 2);
  EXPECT_FALSE(log().Contains("OnDisconnected"));
}

TEST_F(TcpNetManagerTest, CloseStopsEverythingWithoutCallbacksAndSendThenFails) {
  ConnectToPeer();
  tcp->Close();
  EXPECT_FALSE(tcp->IsConnected());
  EXPECT_FALSE(tcp->SendMessage("late"));
  EXPECT_TRUE(log().Has(LogLevel::Error, "client.connected----->>false"));
  // Gives a late report from a worker the chance to be delivered; the checks below would then see
  // it.
  RunFrames(5);
  EXPECT_FALSE(log().Contains("OnDisconnected"));
  EXPECT_EQ(events.connects.size(), 1u);
  EXPECT_EQ(events.reconnectFails, 0);
}

TEST_F(TcpNetManagerTest, APeerThatStopsEchoingIsDeclaredDeadAtTheFourthHeartbeat) {
  TcpNetManager::settings().heartbeatPeriodMs = 20;
  // Must come before the connect, since the first heartbeat goes out at once and would otherwise
  // be echoed.
  peer.SetEcho(false);
  ConnectToPeer();
  ASSERT_TRUE(Until([&] { return log().Contains("OnDisconnected>>>4心跳，断开连接！  True"); }));
  ASSERT_TRUE(WaitFor([&] { return peer.HeartbeatsOn(1) >= 4; }));
  // Counted on the first connection only, because the client reconnects after giving up on it and
  // sends further heartbeats on the new link.
  EXPECT_EQ(peer.HeartbeatsOn(1), 4);
}

TEST_F(TcpNetManagerTest, AnsweredHeartbeatsKeepTheLinkAlive) {
  TcpNetManager::settings().heartbeatPeriodMs = 300;
  ConnectToPeer();
  // The first heartbeat is immediate, so six of them span five periods, or 1.5 seconds. That is
  // past the fourth, at which an unanswered link would have been dropped.
  ASSERT_TRUE(Until([&] { return peer.HeartbeatsOn(1) >= 6; }));
  EXPECT_FALSE(log().Contains("OnDisconnected"));
  EXPECT_EQ(peer.accepted(), 1);
}

TEST_F(TcpNetManagerTest, InvalidLengthsBreakTheLinkWithCodeSix) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {tcptest::Frame("", -5), "OnDisconnected>>>6invalid frame length -5  True"},
      {tcptest::Frame("", 5000), "OnDisconnected>>>6frame length 5000 exceeds the limit of 1000 bytes  True"},
  };
  TcpNetManager::settings().maxFrameBytes = 1000;
  ConnectToPeer();
  for (const auto& c : cases) {
    const std::string& expected = c.second;  // a plain name: lambdas take it (no binding captures in Clang 14)
    const int before = peer.accepted();
    ASSERT_TRUE(peer.SendRaw(c.first));
    ASSERT_TRUE(Until([&] { return log().Contains(expected); })) << expected;
    ASSERT_TRUE(Until([&] { return peer.accepted() == before + 1 && peer.connected() && tcp->IsConnected(); }));
  }
  EXPECT_TRUE(events.messages.empty());
}

TEST_F(TcpNetManagerTest, TheBackgroundTimerClosesTheSocketAndResumeReconnects) {
  ConnectToPeer();
  TcpNetManager::settings().backgroundCloseMs = 30;
  engine().Pause(true);
  // No frames run here, so the socket has to be closed by the timer itself and not by the frame
  // loop.
  ASSERT_TRUE(WaitFor([&] { return peer.ended() == 1; })) << "the timer closes the socket";
  engine().Pause(false);
  ASSERT_TRUE(Until([&] { return events.connects.size() == 2; }));
  EXPECT_EQ(events.connects[1], std::make_pair(true, true));
  const auto trace = Trace();
  ASSERT_FALSE(trace.empty());
  // The closed socket may be reported under either code, so the test accepts both and relies on
  // the {true, true} reconnect above.
  EXPECT_TRUE(log().Contains("OnDisconnected>>>3") || log().Contains("OnDisconnected>>>6"));
}

TEST_F(TcpNetManagerTest, AShortPauseLeavesTheLinkAsItWas) {
  ConnectToPeer();
  // The closing delay is still the default of 300000 ms here, so the timer cannot fire during this
  // pause; the resume has to cancel it.
  engine().Pause(true);
  EXPECT_TRUE(tcp->BackgroundTimerRunning());
  engine().Pause(false);
  EXPECT_FALSE(tcp->BackgroundTimerRunning());
  RunFrames(3);
  EXPECT_TRUE(tcp->IsConnected());
  EXPECT_TRUE(tcp->SendMessage("still here"));
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& r : peer.received())
      if (r.body == "still here") return true;
    return false;
  }));
  // Still a single accept, so the message went over the original link and not over a quick
  // reconnect.
  EXPECT_EQ(peer.accepted(), 1);
}

TEST_F(TcpNetManagerTest, QuitClosesTheLink) {
  ConnectToPeer();
  engine().Quit();
  EXPECT_FALSE(tcp->IsConnected());
  ASSERT_TRUE(WaitFor([&] { return peer.ended() == 1; }));
  RunFrames(3);
  EXPECT_FALSE(log().Contains("OnDisconnected"));
}

TEST_F(TcpNetManagerTest, ScriptsDriveTheConnectionThroughItsMembers) {
  InstallCore();
  InstallNet();
  script::State lua;
  script::Bindings::RegisterAll(lua);
  lua.DoString("tcp = TcpNetManager.Instance; tcp.ip = '127.0.0.1'; tcp.port = " + std::to_string(peer.port()) +
               "\n got = {}; states = {}\n"
               "tcp:InitActions(function(m) got[#got + 1] = m end,"
               "                function(ok, re) states[#states + 1] = tostring(ok) .. '/' .. tostring(re) end,"
               "                nil)\n"
               "tcp:Connection()");
  ASSERT_TRUE(Until([&] { return tcp->IsConnected(); }));
  lua.DoString("collectgarbage(); assert(tcp:SendMessage('from lua') == true)");
  // The heartbeat worker writes on its own, before or after the script's message.
  ASSERT_TRUE(WaitFor([&] {
    for (const auto& r : peer.received())
      if (r.body == "from lua") return true;
    return false;
  }));
  peer.Send("to lua");
  ASSERT_TRUE(Until([&] { return Eval(lua, "#got") == "1"; }));
  EXPECT_EQ(Eval(lua, "got[1]"), "to lua");
  EXPECT_EQ(Eval(lua, "states[1]"), "true/false");
  lua.DoString("tcp:Close(); tcp:ReConnect()");
  ASSERT_TRUE(Until([&] { return Eval(lua, "#states") == "2"; }));
  EXPECT_EQ(Eval(lua, "states[2]"), "true/true");
  EXPECT_EQ(Eval(lua, "tcp.port"), std::to_string(peer.port()));
}


// A script callback may destroy the manager's object (a screen closing the connection for good).
// What the manager does after the call must not touch the freed object or the callback itself.
class TcpNetManagerDestroyTest : public TcpNetManagerTest {
 protected:
  // Destroys the manager, then uses its own captures (they lived in the manager's storage).
  void DestroyFromCallback(const std::string& where) {
    engine::Object::DestroyImmediate(tcp->gameObject());
    destroyedIn.push_back(where);
  }
  bool Gone() const { return !handle; }

  engine::Ref<TcpNetManager> handle{tcp};
  std::vector<std::string> destroyedIn;
};

TEST_F(TcpNetManagerDestroyTest, AMessageCallbackThatDestroysTheManager) {
  std::string tag(40, 'm');
  tcp->InitActions([this, tag](const std::string& m) { DestroyFromCallback(tag.substr(0, 1) + m); }, nullptr, nullptr);
  ConnectToPeer();
  ASSERT_TRUE(peer.SendRaw(tcptest::Frame("one") + tcptest::Frame("two")));
  ASSERT_TRUE(WaitFor([&] { return tcp->QueuedMessageCount() == 2; }));
  Step();
  ASSERT_TRUE(Gone());
  EXPECT_EQ(destroyedIn, std::vector<std::string>{"mone"}) << "the rest of the batch went with the manager";
  EXPECT_TRUE(WaitFor([&] { return peer.ended() == 1; })) << "destroying the manager closes the link";
  RunFrames(3);
}

TEST_F(TcpNetManagerDestroyTest, AConnectCallbackThatDestroysTheManager) {
  std::string tag(40, 'c');
  tcp->InitActions(nullptr, [this, tag](bool ok, bool) { DestroyFromCallback(tag.substr(0, 1) + (ok ? "ok" : "no")); },
                   nullptr);
  ConnectTo(peer.port());
  ASSERT_TRUE(Until([&] { return Gone(); }));
  EXPECT_EQ(destroyedIn, std::vector<std::string>{"cok"});
  RunFrames(3);
  EXPECT_FALSE(log().Contains("连接服务器成功")) << "the workers of a destroyed manager never start";
  EXPECT_LE(peer.accepted(), 1);
}

TEST_F(TcpNetManagerDestroyTest, AReconnectFailCallbackThatDestroysTheManager) {
  std::string tag(40, 'f');
  int connects = 0;
  tcp->InitActions(nullptr, [&connects](bool, bool) { ++connects; }, [this, tag] { DestroyFromCallback(tag.substr(0, 1)); });
  tcptest::Refuser refusing;
  ConnectTo(refusing.port());
  ASSERT_TRUE(Until([&] { return Gone(); }));
  EXPECT_EQ(destroyedIn, std::vector<std::string>{"f"});
  EXPECT_EQ(connects, 3) << "the attempt that ended the sequence reports nothing once the manager is gone";
  RunFrames(3);
  // The next use makes a fresh manager that works.
  tcp = TcpNetManager::Instance();
  ConnectToPeer();
}

}  // namespace
}  // namespace vantaro
