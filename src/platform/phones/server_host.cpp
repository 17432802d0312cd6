// SPDX-License-Identifier: MIT
// What the phones' server asks of the machine it runs on: its address on the
// local network, a session key from the system's random source, and room for
// as many sockets as the system allows.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "platform/phones/phone_server.h"

namespace phones {
namespace {
// The address the default route leaves from; a UDP socket that is only
// connected sends nothing. Empty without a default route.
std::string DefaultRouteAddress() {
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd >= 0) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    inet_pton(AF_INET, "192.0.2.1", &to.sin_addr);
    sockaddr_in me{};
    socklen_t len = sizeof me;
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
              ::getsockname(fd, reinterpret_cast<sockaddr*>(&me), &len) == 0 &&
              me.sin_addr.s_addr != htonl(INADDR_ANY) && me.sin_addr.s_addr != htonl(INADDR_LOOPBACK);
    ::close(fd);
    char text[INET_ADDRSTRLEN];
    if (ok && inet_ntop(AF_INET, &me.sin_addr, text, sizeof text)) return text;
  }
  return "";
}

// The first interface that is up and not the loopback, else 127.0.0.1.
std::string FirstInterfaceAddress() {
  ifaddrs* list = nullptr;
  std::string found = "127.0.0.1";
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* i = list; i; i = i->ifa_next) {
      if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
          (i->ifa_flags & IFF_LOOPBACK))
        continue;
      char text[INET_ADDRSTRLEN];
      if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text)) {
        found = text;
        break;
      }
    }
    freeifaddrs(list);
  }
  return found;
}
}  // namespace

void RaiseFileLimit() {
  rlimit r{};
  if (getrlimit(RLIMIT_NOFILE, &r) != 0 || r.rlim_cur >= r.rlim_max) return;
  r.rlim_cur = r.rlim_max;
  setrlimit(RLIMIT_NOFILE, &r);
}

std::string NewSessionKey() {
  unsigned char bytes[10];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) return "";
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kBase32[] = "abcdefghijklmnopqrstuvwxyz234567";
  std::string key;
  unsigned acc = 0;
  int bits = 0;
  for (unsigned char b : bytes) {
    acc = (acc << 8) | b;
    bits += 8;
    while (bits >= 5) {
      key += kBase32[(acc >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  return key;
}

std::string LanAddress() {
  std::string address = DefaultRouteAddress();
  return address.empty() ? FirstInterfaceAddress() : address;
}

}  // namespace phones
