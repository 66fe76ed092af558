/*
 * Makes the connection manager usable from scripts: its callbacks, connect, reconnect, close and
 * send calls, and the target's ip and port fields. The transport query comes from TcpSocket, so
 * its answer depends on which socket implementation is built in.
 */
#include "core/SingletonLua.h"
#include "net/TcpNetManager.h"
#include "script/Registrar.h"

namespace vantaro {

void RegisterTcpNetManagerLua(script::State& state) {
  script::Class<TcpNetManager> c(state, "TcpNetManager");
  c.Base<engine::MonoBehaviour>();
  BindSingleton(c)
      .Method("InitActions", &TcpNetManager::InitActions)
      .Method("Connection", &TcpNetManager::Connection)
      .Method("ReConnect", &TcpNetManager::ReConnect)
      .Method("Close", &TcpNetManager::Close)
      .Method("SendMessage", &TcpNetManager::SendMessage)
      .Field("ip", &TcpNetManager::ip)
      .Field("port", &TcpNetManager::port)
      .StaticProperty("overWebSocket", &TcpSocket::OverWebSocket);
}

}  // namespace vantaro
