#pragma once
// What the documents' fragments take for granted: a task body runs as a member of a behaviour that
// has the names the guide uses (a callback `cb`, texts, a Record, a Fetch task, a `loaded` flag).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/task/Task.h"
#include "engine/web/WebRequest.h"
#include "engine/web/WebRoundTrip.h"
#include "tests/support/Harness.h"

namespace docs {

class TaskContext : public engine::MonoBehaviour {
 public:
  struct Record {
    std::string text;
  };
  static engine::Task Fetch(std::string path, std::function<void(Record)> deliver, std::string failText) {
    if (deliver) deliver(Record{path + failText});
    co_return;
  }

  virtual engine::Task Run() = 0;
  engine::Task RunToTheEnd() {
    engine::Task run = Run();
    co_await run;
    finished = true;
  }

  std::function<void(Record)> cb = [this](Record r) { delivered = r.text; };
  std::string path = "path", failText = "fetch failed", url;
  bool loaded = true;
  bool finished = false;
  std::string delivered;
};

using Make = TaskContext* (*)(engine::GameObject*);
template <class T>
TaskContext* Factory(engine::GameObject* go) {
  return go->AddComponent<T>();
}

struct TaskExample {
  TaskExample(const char* name, Make make) { All().push_back({name, make}); }
  struct Entry {
    std::string name;
    Make make;
  };
  static std::vector<Entry>& All() {
    static std::vector<Entry> all;
    return all;
  }
};

}  // namespace docs
