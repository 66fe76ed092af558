#include "app/Serve.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "app/Commands.h"
#include "app/SampleSatellites.h"
#include "core/VersionConfig.h"
#include "engine/io/Files.h"
#include "engine/log/Log.h"
#include "engine/web/WebRequest.h"

namespace vantaro::app {
namespace {

namespace stdfs = std::filesystem;

// The file `relative` below `root`, or none when it would leave the folder or is not a file.
std::optional<std::string> FileBelow(const std::string& root, const std::string& relative) {
  std::error_code ec;
  // Resolves symbolic links and ".." in the root, so that it can be compared with the resolved
  // file path below.
  const stdfs::path base = stdfs::weakly_canonical(root, ec);
  if (ec) return std::nullopt;
  // relative_path drops a leading slash. Without it, joining an absolute path would replace the
  // base instead of extending it.
  const stdfs::path file = stdfs::weakly_canonical(base / stdfs::path(relative).relative_path(), ec);
  if (ec) return std::nullopt;
  // Compares whole path components, not characters: with the base /srv/res, the file /srv/res2/a
  // stops at "res2" and is refused, though its text begins the same. "../version.json" resolves to
  // /srv/version.json and is refused likewise.
  auto [end, _] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
  if (end != base.end() || !stdfs::is_regular_file(file, ec)) return std::nullopt;
  return file.string();
}

// A missing file and one that doesn't parse both give none, which the version answer treats as
// "nothing newer to offer".
std::optional<int64_t> FolderVersion(const std::string& file) {
  auto text = engine::fs::ReadText(file);
  if (!text) return std::nullopt;
  try {
    return VersionConfig::Parse(*text).resVersion;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// The route handlers hold a pointer to this object, so it must stay in place while requests run.
// Members are destroyed in reverse order, the relay before the message server it connects to. The
// thread must be joined before that, since destroying a joinable std::thread ends the process.
struct DevServer::Impl {
  std::string dir;
  httplib::Server http;
  std::thread thread;
  int port = 0;
  int listenFd = -1;  // the listening socket, raised to the system's backlog once bound
  MessageServer::Settings messageSettings;
  // The port asked for; the one in use is read from messages->port() once it has started.
  // relayPort works the same way.
  int messagePort = 0;
  std::unique_ptr<MessageServer> messages;
  WebSocketRelay::Settings relaySettings;
  int relayPort = 0;
  std::unique_ptr<WebSocketRelay> relay;

  void Log(const httplib::Request& req, const httplib::Response& res) {
    engine::Log::Info("serve: " + req.method + " " + req.path + " " + std::to_string(res.status));
  }

  // A path that leaves the folder, a missing file and a failed read all give the same 404.
  void ServeFile(const std::string& folder, const std::string& name, httplib::Response& res) {
    auto file = FileBelow(dir + "/" + folder, name);
    auto body = file ? engine::fs::ReadBytes(*file) : std::nullopt;
    if (!body) {
      res.status = 404;
      res.set_content("no such file: " + folder + "/" + name, "text/plain");
      return;
    }
    res.set_content(std::string(body->begin(), body->end()), "application/octet-stream");
  }

  // Keys in version.json win, and defaults fill in the ones it lacks. The file is read on each
  // request, so an edit shows without a restart.
  void Version(const httplib::Request& req, httplib::Response& res) {
    nlohmann::ordered_json answer = nlohmann::ordered_json::object();
    if (auto text = engine::fs::ReadText(dir + "/version.json")) {
      // With exceptions turned off, malformed text gives a discarded value, which is not an object
      // and so ends in the 500 below.
      answer = nlohmann::ordered_json::parse(*text, nullptr, false);
      if (!answer.is_object()) {
        res.status = 500;
        res.set_content("version.json is not a JSON object", "text/plain");
        return;
      }
    }
    // A malformed body is not an error: `asked` then finds no key, and the client counts as having
    // no version.
    const nlohmann::json request = nlohmann::json::parse(req.body, nullptr, false);
    auto asked = [&](const char* key) -> std::optional<int64_t> {
      // A version sent as a string or a fraction counts as not sent.
      if (request.is_object() && request.contains(key) && request[key].is_number_integer())
        return request[key].get<int64_t>();
      return std::nullopt;
    };
    // Up to date when the client's version is at least the folder's.
    auto proper = [&](const char* key, const char* folder) {
      // With 7 in the folder's Version.txt, a client at 6 or without a version gets false, and one
      // at 7 or 8 gets true. Without a readable folder version the answer is true for any client.
      auto have = asked(key);
      auto current = FolderVersion(dir + "/" + folder + "/Version.txt");
      return !current || (have && *have >= *current);
    };
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";
    auto fill = [&](const char* key, nlohmann::ordered_json value) {
      if (!answer.contains(key)) answer[key] = std::move(value);
    };
    fill("serverMaintenance", false);
    fill("maintenanceMsg", "");
    fill("forceUpdate", false);
    fill("forceUpdateUrl", "");
    fill("audit", false);
    fill("resUrl", base + "res");
    fill("absUrl", base + "abs");
    fill("resProper", proper("resVersion", "res"));
    fill("absProper", proper("absVersion", "abs"));
    res.set_content(answer.dump(), "application/json");
  }

  // Runs once, from the constructor, before a port is known. The handlers therefore look up ports
  // when a request comes, not here.
  void Route() {
    // A connection the app keeps open holds a worker until this runs out, and Stop waits for the
    // workers: keep it short, or every run would end seconds late.
    http.set_keep_alive_timeout(1);
    http.Post("/getversioninfo", [this](const httplib::Request& req, httplib::Response& res) { Version(req, res); });
    for (const char* folder : {"res", "abs"}) {
      const std::string name = folder;
      // "Android" is part of the URL but not of the disk path: /res/Android/a/b.bin is read from
      // res/a/b.bin in the served folder.
      http.Get("/" + name + "/Android/(.*)", [this, name](const httplib::Request& req, httplib::Response& res) {
        ServeFile(name, req.matches[1].str(), res);
      });
    }
    // The push interval is divided by 1000 to answer in seconds: a count of 1500 becomes 1.5.
    http.Get("/messages/address", [this](const httplib::Request&, httplib::Response& res) {
      // pushSeconds 0: one push answers each message instead.
      nlohmann::ordered_json answer = {{"host", "127.0.0.1"},
                                       {"port", messages ? messages->port() : 0},
                                       {"pushSeconds", messageSettings.pushInterval.count() / 1000.0}};
      if (relay) answer["websocket"] = "ws://127.0.0.1:" + std::to_string(relay->port()) + "/";
      res.set_content(answer.dump(), "application/json");
    });
    http.Get("/mappic/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      ServeFile("mappic", req.matches[1].str(), res);
    });
    // Element sets of the sample orbits, dated the day of the request; POST too, as the app's
    // HTTP client asks.
    const auto satellites = [](const httplib::Request&, httplib::Response& res) {
      const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
      res.set_content(SampleElementSets(now.count()), "text/plain; charset=utf-8");
    };
    http.Get("/satellites", satellites);
    http.Post("/satellites", satellites);
    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) { Log(req, res); });
    // Not httplib's defaults: they set SO_REUSEPORT, with which a second server binds a port that
    // is taken and the system splits the connections between the two.
    http.set_socket_options([this](socket_t sock) {
      // SO_REUSEADDR lets a restarted server bind its port while old connections still linger in
      // TIME_WAIT.
      const int on = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
      // httplib calls this while binding, so Bind finds the descriptor set. httplib still owns the
      // socket; it must not be closed here.
      listenFd = sock;
    });
  }

  void Bind(int wanted) {
    if (wanted < 0 || wanted > 65535) throw std::runtime_error("the port must be between 0 and 65535");
    // Cleared so that an old error is not reported as the cause of a failed bind.
    errno = 0;
    if (wanted == 0) {
      port = http.bind_to_any_port("127.0.0.1");
    } else {
      // Turns the yes or no of bind_to_port into the convention of bind_to_any_port: the port, or
      // -1 on failure.
      port = http.bind_to_port("127.0.0.1", wanted) ? wanted : -1;
    }
    if (port <= 0) {
      // Saved at once, because building the message could change errno.
      const int error = errno;
      if (error == EADDRINUSE)
        throw std::runtime_error("port " + std::to_string(wanted) + " on 127.0.0.1 is already in use");
      throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(wanted) +
                               (error ? std::string(": ") + std::strerror(error) : std::string()));
    }
    // httplib listens with a backlog of 5: in a burst (a hot update opens up to eight connections),
    // connections beyond it have their SYNs dropped and wait out TCP's retransmits (1 s, 3 s...).
    // Listening again only raises the backlog.
    if (listenFd >= 0) ::listen(listenFd, SOMAXCONN);
  }

  // The message server first, so that the address route answers a live port from the start.
  void StartMessages() {
    messages = std::make_unique<MessageServer>(messageSettings);
    messages->Start(messagePort);
  }
  void StopMessages() {
    // The relay stops first, as it depends on the message server. The objects themselves are kept;
    // only a failed Open drops them.
    if (relay) relay->Stop();
    if (messages) messages->Stop();
  }
  // All three servers up, or none. The relay takes pages of this server only, whose port is
  // known once it is bound; until then no page of it exists.
  void Open(int wanted) {
    StartMessages();
    try {
      // The order follows the ports: the relay needs the message server's, and the allowed origins
      // need the HTTP port, which is known after Bind.
      relay = std::make_unique<WebSocketRelay>(relaySettings, messages->port());
      relay->Start(relayPort);
      Bind(wanted);
      relay->SetOrigins({"http://127.0.0.1:" + std::to_string(port), "http://localhost:" + std::to_string(port)});
    } catch (...) {
      // Reached, for example, when the HTTP port is taken. What has started is stopped, the port
      // getters go back to 0, and the caller gets the original exception.
      StopMessages();
      relay.reset();
      messages.reset();
      throw;
    }
  }
};

DevServer::DevServer(std::string dir) : impl_(std::make_unique<Impl>()) {
  if (!engine::fs::IsDirectory(dir)) throw std::runtime_error("no folder " + dir + " to serve");
  impl_->dir = std::move(dir);
  impl_->Route();
}

DevServer::~DevServer() { Stop(); }

// Works from the disk as it is at the time of the call and doesn't need a running server.
DevServer::Contents DevServer::Describe() const {
  Contents contents;
  const std::string& dir = impl_->dir;
  auto has = [](const std::string& path) { return engine::fs::IsDirectory(path); };
  // A missing folder gives just a warning, a folder without a readable version is listed and also
  // warned about, and otherwise the line shows the version.
  auto versioned = [&](const char* folder, const char* route, const char* what) {
    const std::string path = dir + "/" + folder;
    if (!has(path)) {
      contents.warnings.push_back(std::string("no ") + path + "/: " + what + " under " + route +
                                  " answer 404, and every client counts as up to date");
      return;
    }
    auto version = FolderVersion(path + "/Version.txt");
    if (!version) {
      contents.warnings.push_back("no readable " + path + "/Version.txt: every client counts as up to date");
      contents.served.push_back(std::string(route) + "  " + path + " (no version)");
      return;
    }
    contents.served.push_back(std::string(route) + "  " + path + ", version " + std::to_string(*version));
  };
  versioned("res", "/res/Android/", "resources");
  versioned("abs", "/abs/Android/", "web bundles");
  if (has(dir + "/mappic")) contents.served.push_back("/mappic/  " + dir + "/mappic");
  else contents.warnings.push_back("no " + dir + "/mappic/: map tiles under /mappic/ answer 404");
  const std::string version = dir + "/version.json";
  if (auto text = engine::fs::ReadText(version)) {
    // The same test as in the version route, so this warning foretells its 500.
    if (nlohmann::json::parse(*text, nullptr, false).is_object())
      contents.served.push_back("POST /getversioninfo  " + version);
    else
      contents.warnings.push_back(version + " is not a JSON object: POST /getversioninfo answers 500");
  } else {
    contents.served.push_back("POST /getversioninfo  defaults");
    contents.warnings.push_back("no " + version + ": the version answer has only defaults");
  }
  // A common slip: the packaged folder given for the server folder inside it.
  if (!has(dir + "/res") && has(dir + "/server/res"))
    contents.warnings.push_back("did you mean " + dir + "/server? (it has res/)");
  return contents;
}

// Replaces the one second set in Route. A longer time can delay Stop, which waits for workers
// holding idle connections.
void DevServer::SetKeepAliveSeconds(int seconds) { impl_->http.set_keep_alive_timeout(seconds); }

// Change these settings before Start or Listen: the message server is built from them during
// opening. The same holds for the relay's settings and both ports.
MessageServer::Settings& DevServer::messageSettings() { return impl_->messageSettings; }
void DevServer::SetMessagePort(int port) { impl_->messagePort = port; }
WebSocketRelay::Settings& DevServer::relaySettings() { return impl_->relaySettings; }
void DevServer::SetRelayPort(int port) { impl_->relayPort = port; }

void DevServer::ServePage(const std::string& folder) {
  if (!engine::fs::IsFile(folder + "/index.html")) throw std::runtime_error("no page (index.html) in " + folder);
  // Browsers compile WebAssembly while it streams in only if it arrives as application/wasm.
  impl_->http.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
  impl_->http.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
  // httplib looks in mounted folders before its GET handlers, so a page file with the path of a
  // route would answer in its place.
  if (!impl_->http.set_mount_point("/", folder)) throw std::runtime_error("cannot serve " + folder);
}

void DevServer::Start(int port) {
  // Binding happens on the caller's thread, so a taken port reaches the caller as an exception.
  // Only the accept loop moves to the new thread, and Start returns once that loop is running.
  impl_->Open(port);
  impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
  while (!impl_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void DevServer::Listen(int port) {
  impl_->Open(port);
  // Blocks until another thread calls Stop. The message server and relay stay up until Stop or the
  // destructor ends them.
  impl_->http.listen_after_bind();
}

void DevServer::Stop() {
  // Connections this process's own client keeps open would hold workers until the keep-alive time
  // runs out, and the join below would wait for them.
  if (impl_->http.is_running()) engine::WebRequests::CloseIdleConnections();
  impl_->http.stop();
  // After Listen or an earlier Stop there is no thread to join. The message servers stop after the
  // join, when the thread started by Start has finished serving.
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->StopMessages();
}

int DevServer::port() const { return impl_->port; }
int DevServer::messagePort() const { return impl_->messages ? impl_->messages->port() : 0; }
int DevServer::relayPort() const { return impl_->relay ? impl_->relay->port() : 0; }
std::string DevServer::Base() const { return "http://127.0.0.1:" + std::to_string(impl_->port) + "/"; }

namespace {
// A signal handler may portably write a volatile sig_atomic_t. It does no more than that, since
// joining threads and closing servers are not allowed inside a handler.
volatile std::sig_atomic_t g_stop = 0;
void RequestStop(int) { g_stop = 1; }
}  // namespace

int Serve(const ParsedArgs& args) {
  const std::string dir = args.operand(0);
  const int64_t port = args.Count("--port").value_or(8080);
  // Checked while the value still has 64 bits: 4294967376 cast to int first would commonly turn
  // into port 80.
  if (port > 65535) throw UsageError("--port must be between 1 and 65535");
  const int64_t messagePort = args.Count("--message-port").value_or(0);
  if (messagePort > 65535) throw UsageError("--message-port must be between 1 and 65535");
  const int64_t relayPort = args.Count("--relay-port").value_or(0);
  if (relayPort > 65535) throw UsageError("--relay-port must be between 1 and 65535");
  const int64_t relayConnections = args.Count("--relay-connections").value_or(64);
  if (relayConnections > 100000) throw UsageError("--relay-connections must be at most 100000");
  // The calls up to Start only configure; no port is open yet, so a missing folder or page fails
  // before anything runs.
  DevServer server(dir);
  server.SetMessagePort(static_cast<int>(messagePort));
  server.SetRelayPort(static_cast<int>(relayPort));
  server.relaySettings().maxConnections = static_cast<int>(relayConnections);
  if (auto build = args.Text("--web")) server.ServePage(*build + "/app");
  // 2.5 seconds becomes 2500 ms. Clamping comes before rounding: 0.0004 is raised to 1 ms, so the
  // option can't yield 0, which would mean one push per message, and huge values stay within
  // llround's range.
  if (auto seconds = args.Seconds("--push-seconds"))
    server.messageSettings().pushInterval =
        std::chrono::milliseconds(std::llround(std::clamp(*seconds * 1000, 1.0, 1e12)));
  // Start and not Listen, so that this thread stays free to print and to watch for the signal.
  server.Start(static_cast<int>(port));
  std::printf("serving %s on %s, messages on 127.0.0.1:%d, their WebSocket relay on ws://127.0.0.1:%d/ (Ctrl-C stops)\n",
              dir.c_str(), server.Base().c_str(), server.messagePort(), server.relayPort());
  const DevServer::Contents contents = server.Describe();
  for (const std::string& line : contents.served) std::printf("  %s\n", line.c_str());
  // Output to a pipe is buffered, so without the flush a program waiting for the address might not
  // see it while the server runs.
  std::fflush(stdout);
  for (const std::string& line : contents.warnings) std::fprintf(stderr, "vantaro serve: warning: %s\n", line.c_str());
  // Reset before the handlers are installed: a later reset could wipe out a signal that had just
  // arrived, while none at all would end a second Serve in the same process at once.
  g_stop = 0;
  std::signal(SIGINT, RequestStop);
  std::signal(SIGTERM, RequestStop);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server.Stop();
  return 0;
}

}  // namespace vantaro::app
