// The development server seen from the browser: the page comes from `vantaro serve DIR --web
// BUILD`, which serves the packaged folder's server paths beside it, so the server is the page's
// own origin. Nothing listens inside the page.
#include "app/Serve.h"

#include <emscripten/emscripten.h>

#include <stdexcept>

#include "app/Commands.h"
#include "engine/io/Files.h"

namespace vantaro::app {

struct DevServer::Impl {
  std::string dir;
  MessageServer::Settings messageSettings;
  std::string origin;
};

DevServer::DevServer(std::string dir) : impl_(std::make_unique<Impl>()) {
  if (!engine::fs::IsDirectory(dir)) throw std::runtime_error("no folder " + dir + " to serve");
  impl_->dir = std::move(dir);
}

DevServer::~DevServer() = default;

MessageServer::Settings& DevServer::messageSettings() { return impl_->messageSettings; }
void DevServer::SetMessagePort(int) {}
void DevServer::ServePage(const std::string&) { throw std::runtime_error("the browser cannot serve a page"); }

void DevServer::Start(int) {
  const char* origin = emscripten_run_script_string("location.origin");
  impl_->origin = origin ? origin : "";
  if (impl_->origin.empty() || impl_->origin == "null")
    throw std::runtime_error("the page has no origin to ask (open it through `vantaro serve DIR --web BUILD`)");
}

void DevServer::Listen(int) { throw std::runtime_error("the browser cannot listen for connections"); }
void DevServer::Stop() {}
int DevServer::port() const { return 0; }
int DevServer::messagePort() const { return 0; }
std::string DevServer::Base() const { return impl_->origin + "/"; }
void DevServer::SetKeepAliveSeconds(int) {}

DevServer::Contents DevServer::Describe() const {
  return {{"/  the page's own origin " + impl_->origin + " (vantaro serve --web)"}, {}};
}

int Serve(const ParsedArgs&) { throw std::runtime_error("`serve` runs natively; in the browser the page's origin is the server"); }

}  // namespace vantaro::app
