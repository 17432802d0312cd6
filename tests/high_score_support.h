// SPDX-License-Identifier: MIT
// What the high-score tests share: tables written as the game writes them,
// the players of a game, the status line's and screen's trace events, other
// users' rights, and copies of the real game that save at the same moment.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "launcher/trace.h"
#include "support.h"

namespace hs {

inline const std::string kDots = " .  .  .  .  .  .  .";

struct Entry {
  std::string name;
  int score;
};
inline const Entry E0{kDots, 0};
// Every entry below 0, so that the players' 0 points enter.
inline const std::vector<Entry> kBeatable = {{"OLD1", -1}, {"OLD2", -2}, {"OLD3", -3}, {"OLD4", -4}, {"OLD5", -5}};

// One 23-byte record as the game writes it: the name's bytes, zeros after it.
std::string Record(const std::string& name, int score);
std::string FileOf(const std::vector<Entry>& entries);
// HighScoreTable as entries, and the other way round.
std::vector<Entry> Table();
void SetTable(const std::vector<Entry>& entries);
void SetPlayers(const std::vector<Entry>& players);
std::string Describe(const std::vector<Entry>& t);
// The table in a file that must be whole: 115 bytes, names of 20 characters
// at most; empty when it is not.
std::vector<Entry> WholeTable(const std::string& bytes);
// Whether the name stands in the table exactly once.
bool Holds(const std::vector<Entry>& t, const std::string& name);

// Collects the trace events of one kind while it lives.
class Events {
 public:
  explicit Events(std::string kind) : kind_(std::move(kind)) {
    launcher::SetTraceEcho([this](const std::string& line) {
      auto j = nlohmann::json::parse(line);
      if (j["ev"] == kind_) seen.push_back(j);
    });
  }
  ~Events() { launcher::SetTraceEcho(nullptr); }
  std::vector<nlohmann::json> seen;

 private:
  std::string kind_;
};

// The rest of a scope runs with the rights of another user (nobody) when the
// tests run as root, so that a directory only root may add to takes no new
// file from the game; AsRoot is for what another user does meanwhile.
class AsNobody {
 public:
  AsNobody() : active_(::geteuid() == 0) {
    if (active_ && (::setegid(65534) != 0 || ::seteuid(65534) != 0)) std::abort();
  }
  ~AsNobody() {
    if (active_ && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
  }
  static void AsRoot(const std::function<void()>& f) {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    f();
    if (::setegid(gid) != 0 || ::seteuid(uid) != 0) std::abort();
  }

 private:
  bool active_;
};

// A directory that only root may add to, holding a table every player may write.
void MakeSharedReadOnly(const std::string& dir);
// Runs f in a child process (as an unprivileged user when `unprivileged` and
// the tests run as root, so that permissions hold); returns its wait status.
int InChild(bool unprivileged, const std::function<int()>& f);
bool Exists(const std::string& path);
// The new versions a save leaves in the directory when it is cut off.
std::vector<std::string> Leftovers(const test::TempDir& dir);
// Older than a leftover a save clears away, and than a lock a save takes over.
void MakeOld(const std::string& path);

// A copy of the real game on its own: two players named `a` and `b` who end
// the game at the first question with 0 points, then no other game. With
// `hold_ms` its save holds its turn that long with the new table written,
// before the rename.
class GameCopy {
 public:
  // `as_nobody`: run by another user than the tests (nobody, when they run as
  // root). With `hold_turn_ms` its save holds its turn that long with the
  // table read again, before it writes. `env`: more of its environment
  // ("NAME=VALUE").
  GameCopy(const test::TempDir& dir, const std::string& a, const std::string& b, long hold_ms,
           bool as_nobody = false, long hold_turn_ms = 0, const std::vector<std::string>& env = {});
  void Kill() const;
  // The wait status; a copy that has not ended after a minute is killed.
  int Wait();
  bool Started() const { return pid_ > 0; }
  // What it wrote on stderr.
  std::string Errors() const;

 private:
  pid_t pid_ = -1;
  std::string err_;
};

// Copies `a` (players AA, AB) and `b` (BA, BB) of one round end normally, and
// the table holds both games' players beside the best old entry.
void ExpectBothKept(const test::TempDir& dir, GameCopy& a, GameCopy& b, int round);

}  // namespace hs
