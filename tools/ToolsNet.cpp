// Tools: the address family of the server address before the long connection opens.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <regex>

#include "core/GameLaunch.h"
#include "engine/log/Log.h"
#include "tools/Tools.h"

namespace vantaro {

namespace {

// Asks the kernel by opening an IPv6 datagram socket and closing it at once; nothing is sent.
bool SystemSupportsIpv6() {
  const int fd = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Returns the part before the first "&&" and puts the part up to the next one into `second`:
// "a&&b&&c" gives "a" and "b". Without a separator the whole text is returned and `second` stays
// untouched.
std::string Split2(const std::string& s, std::string& second) {
  const size_t at = s.find("&&");
  if (at == std::string::npos) return s;
  const size_t next = s.find("&&", at + 2);
  second = s.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
  return s.substr(0, at);
}

}  // namespace

// Switches to IPv6 only when GetIPv6 answers in the form "address&&ipv6". With another answer, an
// empty one or an exception, the given address is returned with the IPv4 type.
std::tuple<std::string, int32_t> Tools::GetIPType(const std::string& serverIp) {
  std::string newServerIp = serverIp;
  int32_t type = kInterNetwork;
  try {
    const std::string s = GetIPv6(serverIp);
    if (!s.empty()) {
      std::string second;
      const std::string first = Split2(s, second);
      if (s.find("&&") != std::string::npos && second == "ipv6") {
        newServerIp = first;
        type = kInterNetworkV6;
      }
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("GetIPv6 error: ") + e.what());
  }
  return {newServerIp, type};
}

// An empty optional means no lookup was made, because the name is empty or IPv6 is unavailable. An
// empty string means the lookup failed or found no address of the wanted family.
std::optional<std::string> Tools::GetIPAddress(const std::string& hostName, ADDRESSFAM AF) {
  if ((AF == ADDRESSFAM::IPv6 && !SystemSupportsIpv6()) || hostName.empty()) return std::nullopt;
  addrinfo hints{};
  // Without a socket type, getaddrinfo can list the same address once per type. The family is left
  // open in the hints, so the loop below filters it.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int rc = ::getaddrinfo(hostName.c_str(), nullptr, &hints, &found); rc != 0) {
    engine::Log::Error(std::string("GetIPAddress error: ") + ::gai_strerror(rc));
    return std::string();
  }
  // Frees the result list on each way out, including an exception while the string is assigned.
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
  const int family = AF == ADDRESSFAM::IPv6 ? AF_INET6 : AF_INET;
  std::string kept;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family != family) continue;
    char text[INET6_ADDRSTRLEN] = {};
    const void* addr = family == AF_INET6 ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr)
                                          : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr);
    // Later matches overwrite earlier ones, so the last address of the family in the list is
    // returned.
    if (::inet_ntop(family, addr, text, sizeof text)) kept = text;
  }
  return kept;
}

bool Tools::IsIPAddress(std::string_view data) {
  // Compiled once, on the first call. It looks for four dotted groups anywhere in the text and
  // checks digits only, so a group of 999 passes too.
  static const std::regex pattern(R"(\b\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}\b)");
  return std::regex_search(data.begin(), data.end(), pattern);
}

// A dotted address goes through GetIPType; a host name is looked up for IPv6 first and for IPv4
// only when that yields nothing. If both fail, the input comes back as it was and the launch
// object's isIpv6 keeps its former value.
std::string Tools::GetIpv6Ip(const std::string& ip) {
  std::string result;
  bool v6 = false;
  if (IsIPAddress(ip)) {
    auto [address, type] = GetIPType(ip);
    result = address.empty() ? ip : address;
    v6 = type == kInterNetworkV6;
  } else if (auto a6 = GetIPAddress(ip, ADDRESSFAM::IPv6); a6 && !a6->empty()) {
    result = *a6;
    v6 = true;
  } else if (auto a4 = GetIPAddress(ip, ADDRESSFAM::IPv4); a4 && !a4->empty()) {
    result = *a4;
  } else {
    engine::Log::Error("Can't get IP address");
    return ip;
  }
  if (GameLaunch* launch = GameLaunch::Existing()) launch->isIpv6 = v6;
  return result;
}

}  // namespace vantaro
