// The long connection in a browser: pages cannot open TCP, so a socket is a WebSocket to the
// development server's relay, which passes its binary messages on to the message server byte for
// byte. The browser calls the socket's events on the main thread between frames; the manager's
// pump picks up what they left (TcpNetManager_web.cpp), so nothing here waits or locks for real.
#include <emscripten/websocket.h>

#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "net/FrameCodec.h"
#include "net/TcpSocket.h"

namespace vantaro {
namespace {

// What the events of one WebSocket left for the pump, by the socket's handle.
struct WebSocketLink {
  bool opened = false;
  bool ended = false;  // closed or failed, either side
  std::string endText;
  std::string inbox;  // received payloads, back to back: one byte stream
};

std::unordered_map<int, WebSocketLink>& WebSocketLinks() {
  static std::unordered_map<int, WebSocketLink> links;
  return links;
}

WebSocketLink* FindLink(int handle) {
  auto it = WebSocketLinks().find(handle);
  return it == WebSocketLinks().end() ? nullptr : &it->second;
}

EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent* e, void*) {
  if (WebSocketLink* link = FindLink(e->socket); link && !link->ended) link->opened = true;
  return EM_TRUE;
}

EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void*) {
  WebSocketLink* link = FindLink(e->socket);
  if (!link || link->ended) return EM_TRUE;
  // The relay sends binary only; a text message is no part of the stream.
  if (e->isText) {
    link->ended = true;
    link->endText = "text message from the relay";
    return EM_TRUE;
  }
  link->inbox.append(reinterpret_cast<const char*>(e->data), e->numBytes);
  return EM_TRUE;
}

EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent* e, void*) {
  // The browser tells no reason for a WebSocket error; the close event that follows may.
  if (WebSocketLink* link = FindLink(e->socket); link && !link->ended) {
    link->ended = true;
    link->endText = "WebSocket error";
  }
  return EM_TRUE;
}

EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void*) {
  WebSocketLink* link = FindLink(e->socket);
  if (!link) return EM_TRUE;
  if (!link->ended) {
    link->ended = true;
    // A clean close is the relay passing on the server's end of the connection.
    link->endText = e->wasClean && e->code == 1000
                        ? "connection closed by the server"
                        : "connection closed (code " + std::to_string(e->code) + (e->reason[0] ? ": " + std::string(e->reason) : "") + ")";
  }
  return EM_TRUE;
}

}  // namespace

bool TcpSocket::OverWebSocket() { return true; }

TcpStopSignal::TcpStopSignal() : fd_(-1) {}

TcpStopSignal::~TcpStopSignal() = default;

void TcpStopSignal::Request() { stopped_ = true; }

// Nothing may block the browser's thread: the pump keeps the time instead.
bool TcpStopSignal::Sleep(int) const { return stopped_; }

std::vector<TcpAddress> TcpLookup::SystemResolve(const std::string& host, int32_t port, bool) {
  if (host.empty()) throw std::runtime_error("cannot resolve '': no address");
  // The browser resolves the host itself; the "address" is the WebSocket's URL.
  const bool literalV6 = host.find(':') != std::string::npos && host.front() != '[';
  return {{0, "ws://" + (literalV6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/"}};
}

std::shared_ptr<TcpLookup> TcpLookup::Start(std::string host, int32_t port, bool ipv6, Resolver resolve) {
  auto lookup = std::make_shared<TcpLookup>();
  try {
    lookup->addresses_ = resolve ? resolve(host, port, ipv6) : SystemResolve(host, port, ipv6);
    if (lookup->addresses_.empty()) lookup->error_ = "cannot resolve '" + host + "': no address";
  } catch (const std::exception& e) {
    lookup->error_ = e.what();
  }
  lookup->done_ = true;
  return lookup;
}

bool TcpLookup::Take(std::vector<TcpAddress>& addresses, std::string& error) {
  if (!done_) return false;
  addresses = std::move(addresses_);
  error = std::move(error_);
  return true;
}

std::shared_ptr<TcpSocket> TcpSocket::Connect(const TcpAddress& address, bool, int) {
  if (!emscripten_websocket_is_supported()) throw std::runtime_error("connect: no WebSocket in this browser");
  EmscriptenWebSocketCreateAttributes attributes;
  emscripten_websocket_init_create_attributes(&attributes);
  attributes.url = address.bytes.c_str();
  attributes.protocols = nullptr;  // the relay agrees no subprotocol
  attributes.createOnMainThread = EM_TRUE;
  const EMSCRIPTEN_WEBSOCKET_T handle = emscripten_websocket_new(&attributes);
  if (handle <= 0) throw std::runtime_error("connect: cannot open a WebSocket to " + address.bytes);
  WebSocketLinks()[handle] = WebSocketLink{};
  std::shared_ptr<TcpSocket> sock(new TcpSocket(handle));
  emscripten_websocket_set_onopen_callback(handle, nullptr, &OnOpen);
  emscripten_websocket_set_onmessage_callback(handle, nullptr, &OnMessage);
  emscripten_websocket_set_onerror_callback(handle, nullptr, &OnError);
  emscripten_websocket_set_onclose_callback(handle, nullptr, &OnClose);
  return sock;
}

TcpSocket::~TcpSocket() {
  if (fd_ <= 0) return;
  Shutdown();
  emscripten_websocket_delete(fd_);  // no event of it comes after this
  WebSocketLinks().erase(fd_);
}

bool TcpSocket::ConnectCompleted() const {
  const WebSocketLink* link = FindLink(fd_);
  return !link || link->opened || link->ended;
}

bool TcpSocket::FinishConnect() {
  const WebSocketLink* link = FindLink(fd_);
  if (!link || !link->opened || link->ended) return false;
  connected_ = true;
  return true;
}

std::string TcpSocket::Write(std::string_view bytes) {
  WebSocketLink* link = FindLink(fd_);
  if (!link || link->ended) {
    connected_ = false;
    return link ? link->endText : "socket closed";
  }
  // One frame, one binary message; the browser queues it, so this never blocks.
  if (emscripten_websocket_send_binary(fd_, const_cast<char*>(bytes.data()), static_cast<uint32_t>(bytes.size())) !=
      EMSCRIPTEN_RESULT_SUCCESS) {
    connected_ = false;
    return "WebSocket send failed";
  }
  return {};
}

bool TcpSocket::TryRead(frames::Decoder& decoder) {
  WebSocketLink* link = FindLink(fd_);
  if (!link) throw std::runtime_error("socket closed");
  if (!link->inbox.empty()) {
    // What arrived before the end still counts; the end shows on the next read.
    decoder.Append(link->inbox.data(), link->inbox.size());
    link->inbox.clear();
    return true;
  }
  if (link->ended) throw std::runtime_error(link->endText);
  return false;
}

bool TcpSocket::Read(frames::Decoder& decoder, const TcpStopSignal& stop, int) {
  // Never waits: the browser delivers between frames, and the pump reads each frame.
  if (stop.requested()) return false;
  return TryRead(decoder);
}

bool TcpSocket::Shutdown() {
  connected_ = false;
  WebSocketLink* link = FindLink(fd_);
  if (!link || link->ended) return true;
  link->ended = true;
  link->endText = "socket closed";
  unsigned short state = 0;
  emscripten_websocket_get_ready_state(fd_, &state);
  // Closing one still connecting is allowed too; the relay then drops its TCP side.
  return state >= 2 || emscripten_websocket_close(fd_, 1000, "") == EMSCRIPTEN_RESULT_SUCCESS;
}

}  // namespace vantaro
