/*
 * Drives WebRoundTrip through coroutine tasks against a loopback HTTP server and checks what each
 * awaited trip returns and what state it leaves its request in. The tests start a Tripper task,
 * pump frames until a condition holds, and then read the responses the task stored. They keep
 * their own shared pointers to the requests, so disposal can still be checked after the trip is
 * gone. Normal completion, nesting, a repeated await, cancellation and refused requests are
 * covered.
 */
#include "engine/web/WebRoundTrip.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "WebTestServer.h"
#include "engine/io/Files.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "tests/support/Harness.h"
#include "tests/support/NetWait.h"

using engine::WebRequest;
using engine::WebRequests;
using engine::WebResponse;
using engine::WebRoundTrip;
using Result = engine::WebRequest::Result;
using testsupport::RunFramesUntil;

namespace {

class WebRoundTripTest : public ::testing::Test, protected testsupport::Harness {
 protected:
  // Runs while the server member is still alive, so a count above zero comes from the test itself
  // and not from server shutdown.
  void TearDown() override { EXPECT_EQ(WebRequests::runningCount(), 0u) << "a request outlived its test"; }
  webtest::TestServer server;
};

// Runs trips one after another in one task, the way the app's loaders do.
class Tripper : public engine::MonoBehaviour {
 public:
  std::vector<WebResponse> responses;
  // Called before the response is moved into responses and before the next trip is created.
  std::function<void(const WebResponse&)> onEach;
  bool finished = false;

  // The vector is taken by value so that the coroutine frame owns it; a reference to a caller's
  // temporary would dangle after the first suspension.
  engine::Task Run(std::vector<std::shared_ptr<WebRequest>> requests) {
    for (auto& request : requests) {
      auto trip = WebRoundTrip(request);
      WebResponse response = co_await trip;
      // The trip is still in scope here, so a request seen as disposed was released by the await,
      // not by the trip's destructor.
      if (onEach) onEach(response);
      responses.push_back(std::move(response));
    }
    finished = true;
  }

  // As loaders do: the trip inside a task that another task awaits.
  engine::Task Nested(std::shared_ptr<WebRequest> request) {
    // Run records the response and sets finished, so finished turns true before this outer task
    // resumes.
    auto inner = Run({std::move(request)});
    co_await std::move(inner);
  }

  // Awaits the same named trip twice; the second await must complete by itself, or finished would
  // stay false.
  engine::Task AwaitTwice(std::shared_ptr<WebRequest> request) {
    auto trip = WebRoundTrip(std::move(request));
    WebResponse first = co_await trip;
    WebResponse second = co_await trip;
    responses.push_back(std::move(first));
    responses.push_back(std::move(second));
    finished = true;
  }
};

TEST_F(WebRoundTripTest, CollectsResultStatusErrorAndBodyAndDisposesTheRequest) {
  server.http().Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("fine", "text/plain"); });
  server.http().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("nothing here", "text/plain");
  });
  server.Start();
  const std::string file = packaged() + "/Version.txt";
  engine::fs::WriteText(file, "{\"resVersion\":3}");

  struct Case {
    std::shared_ptr<WebRequest> request;
    WebResponse expected;
  };
  // Expected fields are result, status, error and body. A 404 still carries its body, a failed
  // connection has status 0, and a plain file path reports 200 like an HTTP success.
  std::vector<Case> cases = {
      {WebRequest::Get(server.Url("/ok")), {Result::Success, 200, "", "fine"}},
      {WebRequest::Get(server.Url("/missing")), {Result::ProtocolError, 404, "HTTP/1.1 404 Not Found", "nothing here"}},
      {WebRequest::Get("http://127.0.0.1:" + std::to_string(webtest::ClosedPort()) + "/x"),
       {Result::ConnectionError, 0, "Couldn't connect to server", ""}},
      {WebRequest::Get(file), {Result::Success, 200, "", "{\"resVersion\":3}"}},
      {WebRequest::Create(server.Url("/ok")), {Result::Success, 200, "", ""}},  // no handler, no body
  };
  std::vector<std::shared_ptr<WebRequest>> requests;
  for (auto& c : cases) requests.push_back(c.request);

  auto* tripper = engine::GameObject::Create("tripper")->AddComponent<Tripper>();
  std::vector<bool> disposedWhenSeen;
  tripper->onEach = [&, tag = std::string(40, 't')](const WebResponse&) {
    // Trips run in order, so the number of flags recorded so far is the index of the current
    // request: at the third response the size is 2, which picks the closed-port request.
    const auto& request = requests[disposedWhenSeen.size()];
    disposedWhenSeen.push_back(!request->isModifiable() && request->downloadHandler() == nullptr);
  };
  tripper->StartCoroutine(tripper->Run(requests));
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return tripper->finished; }));

  // Must be fatal, because the loop below indexes responses by case.
  ASSERT_EQ(tripper->responses.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].request->url());
    const WebResponse& got = tripper->responses[i];
    const WebResponse& want = cases[i].expected;
    EXPECT_EQ(got.result, want.result);
    EXPECT_EQ(got.ok(), want.result == Result::Success);
    EXPECT_EQ(got.responseCode, want.responseCode);
    EXPECT_EQ(got.error, want.error);
    EXPECT_EQ(got.body, want.body);
    EXPECT_TRUE(disposedWhenSeen[i]);
    // A collected request cannot be sent again, whether it succeeded or failed.
    EXPECT_THROW(cases[i].request->SendWebRequest(), std::logic_error);
  }
}

TEST_F(WebRoundTripTest, WorksInANestedTask) {
  server.http().Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("fine", "text/plain"); });
  server.Start();
  auto request = WebRequest::Get(server.Url("/ok"));
  auto* tripper = engine::GameObject::Create("tripper")->AddComponent<Tripper>();
  tripper->StartCoroutine(tripper->Nested(request));
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return tripper->finished; }));
  ASSERT_EQ(tripper->responses.size(), 1u);
  EXPECT_EQ(tripper->responses[0].body, "fine");
  // The test's own pointer keeps the request alive, which makes the missing handler visible after
  // the task has ended.
  EXPECT_EQ(request->downloadHandler(), nullptr);
}

TEST_F(WebRoundTripTest, AwaitingACollectedTripAgainDoesNotWait) {
  server.http().Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("fine", "text/plain"); });
  server.Start();
  auto* tripper = engine::GameObject::Create("tripper")->AddComponent<Tripper>();
  tripper->StartCoroutine(tripper->AwaitTwice(WebRequest::Get(server.Url("/ok"))));
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return tripper->finished; }));
  ASSERT_EQ(tripper->responses.size(), 2u);
  EXPECT_EQ(tripper->responses[0].body, "fine");
  // The first await took the real response, so the second yields a placeholder that is told apart
  // by its result and error text.
  EXPECT_EQ(tripper->responses[1].result, Result::InProgress);
  EXPECT_EQ(tripper->responses[1].error, "the request was already collected");
}

TEST_F(WebRoundTripTest, AStoppedTaskOrADestroyedBehaviourEndsItsRequest) {
  auto gate = server.MakeGate();
  server.http().Get("/held", [gate](const httplib::Request&, httplib::Response& res) {
    gate->Wait();
    res.set_content("late", "text/plain");
  });
  server.Start();

  auto stopped = WebRequest::Get(server.Url("/held"));
  auto* first = engine::GameObject::Create("stopped")->AddComponent<Tripper>();
  first->StartCoroutine(first->Run({stopped}));
  auto destroyed = WebRequest::Get(server.Url("/held"));
  auto* second = engine::GameObject::Create("destroyed")->AddComponent<Tripper>();
  second->StartCoroutine(second->Run({destroyed}));
  // Both handlers must be blocked at the gate first, so that the requests are truly in flight when
  // their tasks are ended.
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return gate->waiting() == 2; }));

  // Two ways to end a task: stopping the behaviour's coroutines, and destroying the object that
  // owns the behaviour.
  first->StopAllCoroutines();
  engine::Object::DestroyImmediate(second->gameObject());
  Step();
  // The gate is still closed, so the requests can only have ended by being aborted, not by
  // receiving a reply.
  EXPECT_EQ(WebRequests::runningCount(), 0u);
  for (const auto& request : {stopped, destroyed}) {
    EXPECT_EQ(request->result(), Result::ConnectionError);
    EXPECT_EQ(request->error(), "Request aborted");
    EXPECT_EQ(request->downloadHandler(), nullptr);  // disposed
  }
  // Lets the held handlers reply and runs more frames, to show that a late answer does not resume
  // the stopped task. Only first is inspected, since second went away with its object.
  gate->Open();
  RunFrames(5);
  EXPECT_TRUE(first->responses.empty());
  EXPECT_FALSE(first->finished);
}

TEST_F(WebRoundTripTest, TakesOverOnlyARequestThatWasNotSent) {
  server.http().Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("fine", "text/plain"); });
  server.Start();
  EXPECT_THROW(WebRoundTrip(nullptr), std::invalid_argument);

  auto sent = WebRequest::Get(server.Url("/ok"));
  sent->SendWebRequest();
  // Braces are needed: with parentheses the statement would parse as the declaration of a new
  // variable named sent.
  EXPECT_THROW(WebRoundTrip{sent}, std::logic_error);
  ASSERT_TRUE(RunFramesUntil(*this, [&] { return sent->isDone(); }));
  EXPECT_EQ(sent->downloadHandler()->text(), "fine");  // not disposed by the refused trip

  auto disposed = WebRequest::Get(server.Url("/ok"));
  disposed->Dispose();
  EXPECT_THROW(WebRoundTrip{disposed}, std::logic_error);

  // A trip that is never awaited releases its request unsent.
  auto unsent = WebRequest::Get(server.Url("/ok"));
  { WebRoundTrip trip(unsent); }
  // The inner block has ended, so the trip's destructor alone has released the request.
  EXPECT_FALSE(unsent->isModifiable());
  EXPECT_EQ(unsent->downloadHandler(), nullptr);
}

}  // namespace
