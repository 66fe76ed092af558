/*
 * Checks the HTTP client against a local server: where its base address comes from, what POST and
 * PUT send, and which callback and log entry an outcome reaches. Requests run while frames are
 * stepped, so a test starts them, steps until its condition holds and then reads what the
 * callbacks stored. The server's handlers run on other threads, so what they record is kept behind
 * a mutex and read through Received. Hosts come from static build settings, which the fixture
 * clears before and after each test.
 */
#include "net/NetManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/BuildSettings.h"
#include "core/GameLaunch.h"
#include "core/register_lua.h"
#include "net/register_lua.h"
#include "script/Bindings.h"
#include "script/Lua.h"
#include "engine/log/Log.h"
#include "engine/object/Object.h"
#include "engine/web/WebRequest.h"
#include "engine/register_lua.h"
#include "tests/engine/web/WebTestServer.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"

namespace vantaro {
namespace {

using engine::LogLevel;
using engine::WebRequests;

// What one request handed to its callbacks.
struct Outcome {
  std::optional<std::string> answer;  // func's argument
  std::optional<std::string> error;   // errFunc's argument
  // Counts both callbacks together, so a value of 1 means that exactly one of the two ran, and ran
  // once.
  int calls = 0;
  bool done() const { return calls > 0; }

  // Both callbacks write through this, so an Outcome must stay at its address and stay alive until
  // its request has ended. Moving or copying it after handing them out leaves them writing to the
  // old object.
  NetManager::TextCallback func() {
    return [this](const std::string& text) {
      answer = text;
      ++calls;
    };
  }
  NetManager::TextCallback errFunc() {
    return [this](const std::string& text) {
      error = text;
      ++calls;
    };
  }
};

// What the server saw of one request.
struct Seen {
  std::string method, path, body;
};

class NetManagerTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // The hosts are static and would otherwise carry over from one test to the next.
  NetManagerTest() { BuildSettings::Reset(); }
  ~NetManagerTest() override { BuildSettings::Reset(); }
  // A request that is still running could later call back into locals of a test that has already
  // returned.
  void TearDown() override { EXPECT_EQ(WebRequests::runningCount(), 0u) << "a request outlived its test"; }

  bool RunUntilAnswered(const std::function<bool()>& done) { return testsupport::RunFramesUntil(*this, done); }

  // Routes every POST and PUT to a recorder that answers "<method> <path>".
  void ServeEcho() {
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      {
        // The inner block releases the lock before the answer is written, and the entry is in
        // place before the client can see that answer.
        std::lock_guard lock(mutex);
        seen.push_back({req.method, req.path, req.body});
      }
      res.set_content(req.method + " " + req.path, "text/plain");
    };
    // The server takes the first route that matches, in the order of registration, and this
    // pattern matches every path. A test that needs its own handler for a path has to register it
    // before calling ServeEcho.
    server.http().Post(R"(/.*)", record);
    server.http().Put(R"(/.*)", record);
  }

  // Returns a copy made under the lock, so the caller can read it while handlers go on recording.
  std::vector<Seen> Received() {
    std::lock_guard lock(mutex);
    return seen;
  }

  std::string base() const { return server.Url("/"); }

  std::mutex mutex;
  std::vector<Seen> seen;
  // Declared last so that it is destroyed first: its handlers use the mutex and the vector above.
  webtest::TestServer server;
};

TEST_F(NetManagerTest, InitTakesTheEnvironmentsHostAndFixedPortAndIgnoresOtherValues) {
  // The port depends on the environment alone: 8686 for MITest, Test, Boss and App, 9901 for the
  // other five.
  const std::vector<std::pair<Server, std::string>> expected = {
      {Server::MITest, "http://h1.test:8686/"},      {Server::Local, "http://h2.test:9901/"},
      {Server::Test, "http://h3.test:8686/"},        {Server::Boss, "http://h4.test:8686/"},
      {Server::App, "http://h5.test:8686/"},         {Server::LocalQuillo, "http://h6.test:9901/"},
      {Server::Orvia2, "http://h7.test:9901/"},      {Server::Orvia2Test, "http://h8.test:9901/"},
      {Server::Qudao, "http://h9.test:9901/"},
  };
  // The host name carries the environment's number, so h4.test in the table also fixes Boss as 4,
  // and a host given to the wrong environment would show in the address.
  for (const auto& [env, _] : expected)
    BuildSettings::SetServerHost(env, "h" + std::to_string(static_cast<int>(env)) + ".test");

  NetManager* net = NetManager::Instance();
  EXPECT_EQ(net->basePath(), "") << "unset until Init";
  for (const auto& [env, address] : expected) {
    net->Init(env);
    EXPECT_EQ(net->basePath(), address) << ServerName(env);
    EXPECT_EQ(NetManager::BaseAddress(env), address);
  }

  net->Init(Server::Orvia2);
  // The environments run from 1 to 9; 0 and 10 lie just outside. The address of Orvia2 set before
  // the loop must survive all three calls.
  for (int32_t outside : {0, 10, -1}) {
    net->Init(static_cast<Server>(outside));
    EXPECT_EQ(net->basePath(), "http://h7.test:9901/") << outside;
  }

  // An environment the build gives no host leaves the address as it was, and says why.
  BuildSettings::SetServerHost(Server::Boss, "");
  net->Init(Server::Boss);
  EXPECT_EQ(net->basePath(), "http://h7.test:9901/");
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Boss"));
}

TEST_F(NetManagerTest, HostsComeFromTheBuildSettingsFileAndOverridesWin) {
  // The file gives hosts without ports; the port is added according to the environment, 9901 for
  // Orvia2 and 8686 for Test. App is not listed and so has no address.
  engine::fs::WriteText(packaged() + "/BuildSettings.json",
                        R"({"serverHosts": {"Orvia2": "api.example.org", "Test": "10.0.0.5"}})");
  EXPECT_EQ(NetManager::BaseAddress(Server::Orvia2), "http://api.example.org:9901/");
  EXPECT_EQ(NetManager::BaseAddress(Server::Test), "http://10.0.0.5:8686/");
  EXPECT_EQ(NetManager::BaseAddress(Server::App), "");

  BuildSettings::SetServerHost(Server::Orvia2, "127.0.0.1");
  EXPECT_EQ(NetManager::BaseAddress(Server::Orvia2), "http://127.0.0.1:9901/");
  // Clearing the override brings back the host from the file.
  BuildSettings::SetServerHost(Server::Orvia2, "");
  EXPECT_EQ(NetManager::BaseAddress(Server::Orvia2), "http://api.example.org:9901/");
}

// The environments' ports are fixed, and binding one of them here could collide with anything else
// on the machine. So the test host carries the test server's port and a path segment: the
// environment's ":9901/" then lands in the path the server sees, which shows the whole URL.
TEST_F(NetManagerTest, PostAfterInitGoesToTheEnvironmentBaseFollowedByTheApiPath) {
  ServeEcho();
  server.Start();
  BuildSettings::SetServerHost(Server::Orvia2, "127.0.0.1:" + std::to_string(server.port()) + "/orvia2");

  NetManager* net = NetManager::Instance();
  net->Init(Server::Orvia2);
  EXPECT_EQ(net->basePath(), "http://127.0.0.1:" + std::to_string(server.port()) + "/orvia2:9901/");
  Outcome outcome;
  net->Post("getversioninfo", R"({"channel":"demo"})", outcome.func(), outcome.errFunc());
  ASSERT_TRUE(RunUntilAnswered([&] { return outcome.done(); }));

  // One call sends one request; the assertion also protects the indexing below.
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].method, "POST");
  EXPECT_EQ(Received()[0].path, "/orvia2:9901/getversioninfo");
  EXPECT_EQ(outcome.answer, "POST /orvia2:9901/getversioninfo");
  EXPECT_EQ(outcome.error, std::nullopt);
}

TEST_F(NetManagerTest, PostSendsTheTextUnchangedAndHandsBackTheAnswerText) {
  // A handler of its own instead of the echo, because the answer has to differ from the request
  // and contain text outside ASCII.
  server.http().Post("/api/echo", [this](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(mutex);
      seen.push_back({req.method, req.path, req.body});
    }
    // A success status passes whatever the body says on to func.
    res.set_content(R"({"code":-1,"msg":"卫星"})", "application/json");
  });
  server.Start();

  // The body mixes non-ASCII text, a null and escaped quotes. Parsing it and writing it out again
  // could change its bytes, so the server's copy is compared with the original.
  const std::string body = R"({"name":"卫星 one","list":[1,2.5,null],"esc":"a\"b"})";
  NetManager* net = NetManager::Instance();
  Outcome outcome;
  net->PostWithIp(base(), "api/echo", body, outcome.func(), outcome.errFunc());
  ASSERT_TRUE(RunUntilAnswered([&] { return outcome.done(); }));

  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].method, "POST");
  EXPECT_EQ(Received()[0].path, "/api/echo");
  EXPECT_EQ(Received()[0].body, body);
  EXPECT_EQ(outcome.answer, R"({"code":-1,"msg":"卫星"})");
  EXPECT_EQ(outcome.error, std::nullopt);
  // One call in total: func ran once and errFunc did not run.
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_FALSE(log().Contains("Post Error:"));
}

TEST_F(NetManagerTest, AddressesGivenByPostWithIpAndPostWithServerStayForLaterPosts) {
  ServeEcho();
  server.Start();
  BuildSettings::SetServerHost(Server::Local, "127.0.0.1:" + std::to_string(server.port()) + "/local");
  NetManager* net = NetManager::Instance();

  // The order of the calls matters: b goes to the address that came with a, and d to the one that
  // came with c. All four are started before any frame runs, so the base address changes while
  // earlier requests are still pending.
  Outcome first, second, third, fourth;
  net->PostWithIp(base() + "v1/", "a", "1", first.func(), first.errFunc());
  EXPECT_EQ(net->basePath(), base() + "v1/");
  net->Post("b", "2", second.func(), second.errFunc());
  net->Post(Server::Local, "c", "3", third.func(), third.errFunc());
  EXPECT_EQ(net->basePath(), NetManager::BaseAddress(Server::Local));
  net->Post("d", "4", fourth.func(), fourth.errFunc());
  ASSERT_TRUE(RunUntilAnswered([&] { return first.done() && second.done() && third.done() && fourth.done(); }));

  EXPECT_EQ(first.answer, "POST /v1/a");
  EXPECT_EQ(second.answer, "POST /v1/b");
  EXPECT_EQ(third.answer, "POST /local:9901/c");
  EXPECT_EQ(fourth.answer, "POST /local:9901/d");
}

TEST_F(NetManagerTest, TheUrlOfAPostIsFixedWhenTheCallIsMade) {
  ServeEcho();
  server.Start();
  // The name does not lead to the test server, so a URL put together after Init would end in
  // errFunc instead of the echo.
  BuildSettings::SetServerHost(Server::Orvia2, "elsewhere.test");
  NetManager* net = NetManager::Instance();

  Outcome outcome;
  net->PostWithIp(base(), "first", "x", outcome.func(), outcome.errFunc());
  net->Init(Server::Orvia2);  // elsewhere now, before the request has gone out
  ASSERT_TRUE(RunUntilAnswered([&] { return outcome.done(); }));
  EXPECT_EQ(outcome.answer, "POST /first");
  EXPECT_EQ(outcome.error, std::nullopt);
}

TEST_F(NetManagerTest, ErrorStatusesReachErrFuncAndTheLogButNotFunc) {
  server.http().Post("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such api", "text/plain");
  });
  server.http().Post("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("{}", "application/json");
  });
  server.Start();
  NetManager* net = NetManager::Instance();

  struct Case {
    std::string api, error;
    Outcome outcome;
  };
  // The vector is complete before any callback is taken from it, because growing it afterwards
  // would move the Outcomes that the callbacks point to.
  std::vector<Case> cases = {{"missing", "HTTP/1.1 404 Not Found", {}}, {"broken", "HTTP/1.1 500 Internal Server Error", {}}};
  // The loop variable has to be a reference; callbacks taken from a copy would point to an Outcome
  // that is gone after the iteration.
  for (auto& c : cases) net->PostWithIp(base(), c.api, "{}", c.outcome.func(), c.outcome.errFunc());
  ASSERT_TRUE(RunUntilAnswered([&] { return cases[0].outcome.done() && cases[1].outcome.done(); }));

  for (const auto& c : cases) {
    EXPECT_EQ(c.outcome.error, c.error) << c.api;
    EXPECT_EQ(c.outcome.answer, std::nullopt) << c.api;
    EXPECT_EQ(c.outcome.calls, 1) << c.api;
    // The log entry is the prefix followed by the same text that errFunc receives.
    EXPECT_TRUE(log().Has(LogLevel::Error, "Post Error:" + c.error)) << c.api;
  }
}

TEST_F(NetManagerTest, NothingListeningReachesErrFuncWithTheConnectionError) {
  NetManager* net = NetManager::Instance();
  // Nothing listens on this port, so both requests fail before there is any HTTP status, and the
  // error is the text of the failed connection.
  const std::string closed = "http://127.0.0.1:" + std::to_string(webtest::ClosedPort()) + "/";
  Outcome post, put;
  net->PostWithIp(closed, "getversioninfo", "{}", post.func(), post.errFunc());
  // The success callback of PUT takes no text, so it just raises the count. An error together with
  // a count of 1 then shows that it did not run.
  net->PUT(closed + "upload", {1, 2, 3}, [&put] { ++put.calls; }, put.errFunc());
  ASSERT_TRUE(RunUntilAnswered([&] { return post.done() && put.done(); }));

  EXPECT_EQ(post.error, "Couldn't connect to server");
  EXPECT_EQ(post.answer, std::nullopt);
  EXPECT_TRUE(log().Has(LogLevel::Error, "Post Error:Couldn't connect to server"));
  EXPECT_EQ(put.error, "Couldn't connect to server");
  EXPECT_EQ(put.calls, 1);
  EXPECT_TRUE(log().Has(LogLevel::Error, "PUT Error:Couldn't connect to server"));
}

TEST_F(NetManagerTest, PutSendsTheBytesToTheFullUrlAndCallsFunc) {
  server.http().Put("/refused", [](const httplib::Request&, httplib::Response& res) {
    res.status = 403;
    res.set_content("", "text/plain");
  });
  ServeEcho();
  server.Start();
  BuildSettings::SetServerHost(Server::Orvia2, "elsewhere.test");
  NetManager* net = NetManager::Instance();
  net->Init(Server::Orvia2);  // a base address that PUT must not use

  // Contains a zero byte, 0xff and a CR LF pair, which would be cut off or altered if the upload
  // were handled as text.
  const std::vector<uint8_t> bytes = {0x00, 0xff, 0x0d, 0x0a, 0x7f, 'p', 'n', 'g'};
  int doneCalls = 0;
  Outcome failed;
  std::optional<std::string> putError;
  net->PUT(server.Url("/bucket/pic.png"), bytes, [&] { ++doneCalls; }, [&](const std::string& e) { putError = e; });
  net->PUT(server.Url("/refused"), bytes, [&] { ++failed.calls; }, failed.errFunc());
  // The first upload is waited for by either result, so a failure ends the wait and is reported by
  // the checks below instead of by a timeout.
  ASSERT_TRUE(RunUntilAnswered([&] { return (doneCalls > 0 || putError) && failed.done(); }));

  EXPECT_EQ(doneCalls, 1);
  EXPECT_EQ(putError, std::nullopt);
  // The handler for /refused records nothing, so a single entry is expected although two uploads
  // were sent.
  ASSERT_EQ(Received().size(), 1u);
  EXPECT_EQ(Received()[0].method, "PUT");
  EXPECT_EQ(Received()[0].path, "/bucket/pic.png");
  // Building the string from iterators keeps the zero byte at the front, where a C string would
  // end.
  EXPECT_EQ(Received()[0].body, std::string(bytes.begin(), bytes.end()));

  EXPECT_EQ(failed.error, "HTTP/1.1 403 Forbidden");
  EXPECT_EQ(failed.calls, 1) << "func must not run after an error";
  EXPECT_TRUE(log().Has(LogLevel::Error, "PUT Error:HTTP/1.1 403 Forbidden"));
  EXPECT_FALSE(log().Contains("Post Error:"));
}

TEST_F(NetManagerTest, MissingCallbacksAreSkipped) {
  auto notFound = [](const httplib::Request&, httplib::Response& res) { res.status = 404; };
  // Registered before ServeEcho, whose pattern would otherwise answer /missing as well.
  server.http().Post("/missing", notFound);
  server.http().Put("/missing", notFound);
  ServeEcho();
  server.Start();
  NetManager* net = NetManager::Instance();
  net->PostWithIp(base(), "ok", "{}", nullptr, nullptr);
  // Goes to the address that the PostWithIp above has set.
  net->Post("missing", "{}", nullptr, nullptr);
  net->PUT(server.Url("/put"), {1}, nullptr, nullptr);
  net->PUT(server.Url("/missing"), {1}, nullptr, nullptr);
  // Without callbacks the outcomes have to be observed from outside: the two successes in the
  // server's record, the two failures in the log.
  ASSERT_TRUE(RunUntilAnswered([&] {
    return Received().size() == 2 && log().Has(LogLevel::Error, "Post Error:HTTP/1.1 404 Not Found") &&
           log().Has(LogLevel::Error, "PUT Error:HTTP/1.1 404 Not Found");
  }));
  // The answers of the two successful requests are delivered to no one, without harm.
  ASSERT_TRUE(RunUntilAnswered([&] { return WebRequests::runningCount() == 0; }));
  // Two further frames give anything still queued for the missing callbacks a chance to run inside
  // the test.
  RunFrames(2);
}

TEST_F(NetManagerTest, ConcurrentRequestsAnsweredOutOfOrderEachReachTheirOwnCallbacks) {
  const std::vector<std::string> names = {"a", "b", "c"};
  std::map<std::string, std::shared_ptr<webtest::Gate>> gates;
  // One gate per request lets the test decide when each answer is sent.
  for (const auto& name : names) gates[name] = server.MakeGate();
  // The handler holds its own copy of the map, and with it a share of each gate. It uses at()
  // because the captured copy is const and operator[] would need to modify it.
  server.http().Post(R"(/held/(\w+))", [gates](const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    gates.at(name)->Wait();
    res.set_content("answer " + name + " to " + req.body, "text/plain");
  });
  server.Start();
  NetManager* net = NetManager::Instance();

  // The entries of a std::map stay where they are while others are added, so callbacks taken from
  // earlier ones remain valid.
  std::map<std::string, Outcome> outcomes;
  for (const auto& name : names) {
    net->PostWithIp(base() + "held/", name, "body " + name, outcomes[name].func(), outcomes[name].errFunc());
  }
  // All three are at the server before any is answered.
  ASSERT_TRUE(RunUntilAnswered([&] {
    // Once all three handlers are waiting, the order of the answers depends on the gates alone and
    // not on how fast the requests arrived.
    int waiting = 0;
    for (auto& [_, gate] : gates) waiting += gate->waiting();
    return waiting == 3;
  }));

  // Answered c, then a, then b: each answer reaches its own callback, and only it.
  std::vector<std::string> opened;
  for (const std::string name : {"c", "a", "b"}) {
    gates[name]->Open();
    opened.push_back(name);
    ASSERT_TRUE(RunUntilAnswered([&] { return outcomes[name].done(); })) << name;
    for (const auto& other : names) {
      // All three names are checked after each answer: those already opened must stand at exactly
      // 1, so a repeated call would show, and the others at 0.
      const bool answered = std::find(opened.begin(), opened.end(), other) != opened.end();
      EXPECT_EQ(outcomes[other].calls, answered ? 1 : 0) << other << " after " << name;
    }
  }
  for (const auto& name : names) {
    // The answer contains both the path's name and the body, so a mix-up of either between
    // requests would show.
    EXPECT_EQ(outcomes[name].answer, "answer " + name + " to body " + name);
    EXPECT_EQ(outcomes[name].error, std::nullopt);
  }
}

TEST_F(NetManagerTest, RequestsOfADestroyedNetManagerEndWithoutCallbacks) {
  auto gate = server.MakeGate();
  // Both handlers wait at the same gate, so one Open releases them together.
  auto held = [gate](const httplib::Request&, httplib::Response& res) {
    gate->Wait();
    res.set_content("late", "text/plain");
  };
  server.http().Post("/held", held);
  server.http().Put("/held", held);
  ServeEcho();
  server.Start();

  NetManager* first = NetManager::Instance();
  Outcome post, put;
  first->PostWithIp(base(), "held", "{}", post.func(), post.errFunc());
  first->PUT(server.Url("/held"), {1, 2}, [&put] { ++put.calls; }, put.errFunc());
  // Both requests must have reached the server before the client is destroyed, so that they are
  // ended in the middle and not before they were sent.
  ASSERT_TRUE(RunUntilAnswered([&] { return gate->waiting() == 2; }));
  engine::Object::Destroy(first->gameObject());
  // The gate is still closed here, so the count can reach zero only if the requests are dropped
  // without waiting for their answers.
  ASSERT_TRUE(RunUntilAnswered([&] { return WebRequests::runningCount() == 0; }));
  // Lets the handlers finish and send their late answers; the five frames then give a wrong
  // callback time to show.
  gate->Open();
  RunFrames(5);
  EXPECT_EQ(post.calls, 0);
  EXPECT_EQ(put.calls, 0);
  EXPECT_FALSE(log().Contains("Post Error:"));
  EXPECT_FALSE(log().Contains("PUT Error:"));

  // The next use makes a new client, which works once it has an address again.
  NetManager* second = NetManager::Instance();
  // The new client does not take over the old one's address, so the test passes one in again.
  EXPECT_EQ(second->basePath(), "");
  Outcome again;
  second->PostWithIp(base(), "again", "{}", again.func(), again.errFunc());
  ASSERT_TRUE(RunUntilAnswered([&] { return again.done(); }));
  EXPECT_EQ(again.answer, "POST /again");
}

// Requests again and again with script callbacks (collected between the calls) and with C++
// callbacks too large for std::function's inline storage: the shape in which a callback destroyed
// twice inside the request's task shows under the sanitizers.
TEST_F(NetManagerTest, RepeatedRequestsWithScriptAndLargeCallbacks) {
  server.http().Post("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  ServeEcho();
  server.Start();
  InstallCore();
  InstallNet();
  script::State state;
  script::Bindings::RegisterAll(state);
  script::SetGlobal(state, "base", base());
  script::SetGlobal(state, "putUrl", server.Url("/bucket/f.bin"));
  // These are globals of the script state, so they persist between the chunks run below and add up
  // over the rounds.
  state.DoString("answers, errors, puts = {}, 0, 0");
  auto count = [&](const char* expression) { return script::Eval<int>(state, std::string("return ") + expression); };

  constexpr int kRounds = 6;
  for (int round = 1; round <= kRounds; ++round) {
    // No script variable refers to these functions once the chunk has ended, so the request has to
    // keep them alive through the collections. A wrong callback is made visible by its effect:
    // 'unexpected' lengthens answers, and a failed PUT adds 100 to errors.
    state.DoString(R"(
      local net = NetManager.Instance
      net:PostWithIp(base, 'api/echo', 'x', function(text) answers[#answers + 1] = text end,
                     function(e) errors = errors + 1 end)
      net:Post('missing', 'x', function(text) answers[#answers + 1] = 'unexpected' end,
               function(e) errors = errors + 1 end)
      net:PUT(putUrl, 'bytes', function() puts = puts + 1 end, function(e) errors = errors + 100 end)
      collectgarbage()
    )");
    // A round ends with three callbacks, one answer, one error and one put, so round 2 waits for a
    // sum of 6.
    ASSERT_TRUE(RunUntilAnswered([&] { return count("#answers + errors + puts") >= 3 * round; })) << round;
    state.DoString("collectgarbage()");
  }
  // Six rounds give six of each; a callback that ran twice would push its count above that.
  EXPECT_EQ(count("#answers"), kRounds);
  EXPECT_EQ(script::Eval<std::string>(state, "return answers[1]"), "POST /api/echo");
  EXPECT_EQ(count("errors"), kRounds);
  EXPECT_EQ(count("puts"), kRounds);

  struct Payload {
    // At 64 characters the text normally lives on the heap, so each copy of a callback owns memory
    // that must be freed exactly once.
    std::string text = std::string(64, 'p');
    int* count = nullptr;
    double padding[3] = {};
  };
  // Declared outside the loop, because the payloads hold pointers to these counters and a request
  // may call back at any time until its round is complete.
  int answers = 0, errors = 0, puts = 0;
  NetManager* net = NetManager::Instance();
  for (int round = 1; round <= kRounds; ++round) {
    Payload a{.count = &answers}, e{.count = &errors}, p{.count = &puts};
    // Counts the answer only if its text is right, so a wrong text leaves the sum short and the
    // wait below fails.
    net->PostWithIp(base(), "api/echo", "x", [a](const std::string& text) { *a.count += text == "POST /api/echo"; },
                    [e](const std::string&) { ++*e.count; });
    // A success here would take 100 off the answers, just as a failed PUT adds 100 to the errors,
    // so neither can pass as a normal count.
    net->Post("missing", "x", [a](const std::string&) { *a.count -= 100; }, [e](const std::string&) { ++*e.count; });
    net->PUT(server.Url("/bucket/f.bin"), {1, 2, 3}, [p] { ++*p.count; }, [e](const std::string&) { *e.count += 100; });
    ASSERT_TRUE(RunUntilAnswered([&] { return answers + errors + puts >= 3 * round; })) << round;
  }
  EXPECT_EQ(answers, kRounds);
  EXPECT_EQ(errors, kRounds);
  EXPECT_EQ(puts, kRounds);
}

TEST_F(NetManagerTest, TheLaunchComponentsStartStepPointsTheClientAtItsServer) {
  BuildSettings::SetServerHost(Server::Orvia2Test, "orvia2test.example");
  // The hook is installed before any frame runs, so it is in place when the launch component
  // starts.
  InstallNetStartHook();
  GameLaunch* launch = GameLaunch::Instance();
  // Has to be set before the first frame, because the start step reads it then.
  launch->server = Server::Orvia2Test;
  RunFrames(1);  // Start runs before the first frame's Update
  EXPECT_EQ(NetManager::Instance()->basePath(), "http://orvia2test.example:9901/");
}

TEST_F(NetManagerTest, ScriptsInitWithANumberAndOneThatNamesNoEnvironmentChangesNothing) {
  BuildSettings::SetServerHost(Server::Orvia2, "h7.test");
  InstallCore();
  InstallNet();
  script::State state;
  script::Bindings::RegisterAll(state);
  state.DoString("NetManager.Instance:Init(Server.Orvia2)");
  EXPECT_EQ(NetManager::Instance()->basePath(), "http://h7.test:9901/");
  // 1 << 40 does not fit into 32 bits; cut down to them it would be 0, which names no environment
  // either. The address set for Orvia2 must survive all three calls.
  state.DoString("NetManager.Instance:Init(0) NetManager.Instance:Init(1 << 40) NetManager.Instance:Init(-3)");
  EXPECT_EQ(NetManager::Instance()->basePath(), "http://h7.test:9901/");
}

}  // namespace
}  // namespace vantaro
