// The message server listens on a TCP port, which a page cannot: in the browser the long
// connection goes to the server the page came from.
#include "app/MessageServer.h"

#include <stdexcept>

namespace vantaro::app {

struct MessageServer::Impl {
  Settings settings;
};

MessageServer::MessageServer(Settings settings) : impl_(std::make_unique<Impl>()) { impl_->settings = settings; }
MessageServer::~MessageServer() = default;
void MessageServer::Start(int) { throw std::runtime_error("the browser cannot listen for connections"); }
void MessageServer::Stop() {}
bool MessageServer::running() const { return false; }
int MessageServer::port() const { return 0; }

}  // namespace vantaro::app
