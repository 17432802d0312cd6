// SPDX-License-Identifier: MIT
// The phones' server as it opens: its port, falling back when the port is
// taken, and a fresh session key for each run.
#include <gtest/gtest.h>

#include <string>

#include "platform/phones/phone_server.h"

namespace {

TEST(PhoneServerTest, ATakenPortFallsBackToAFreeOneAndSaysWhich) {
  phones::ServerOptions so;
  so.port = 0;  // any free port for the first
  so.bind = "127.0.0.1";
  so.host = "127.0.0.1";
  std::string error;
  auto first = phones::PhoneServer::Start(so, &error);
  ASSERT_TRUE(first) << error;
  so.port = first->Port();
  testing::internal::CaptureStderr();
  auto second = phones::PhoneServer::Start(so, &error);
  std::string said = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(second) << error;
  EXPECT_NE(second->Port(), first->Port());
  EXPECT_NE(said.find("port " + std::to_string(first->Port()) + " is taken"), std::string::npos) << said;
  EXPECT_NE(said.find("using port " + std::to_string(second->Port())), std::string::npos) << said;
  EXPECT_EQ(second->Address(),
            "http://127.0.0.1:" + std::to_string(second->Port()) + "/?k=" +
                second->Address().substr(second->Address().find("?k=") + 3));
}

bool Base32Of80Bits(const std::string& key) {
  if (key.size() != 16) return false;
  for (char c : key)
    if (!((c >= 'a' && c <= 'z') || (c >= '2' && c <= '7'))) return false;
  return true;
}

TEST(PhoneServerTest, EachRunHasItsOwnKeyOfEightyBits) {
  std::string a = phones::NewSessionKey(), b = phones::NewSessionKey();
  EXPECT_TRUE(Base32Of80Bits(a)) << a;
  EXPECT_TRUE(Base32Of80Bits(b)) << b;
  EXPECT_NE(a, b);
}

}  // namespace
