// SPDX-License-Identifier: MIT
#include "high_score_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/pc/replacement_file.h"
#include "shared/globals.h"

extern char** environ;

namespace hs {
namespace {
// The executable where another user may run it, also when the build lies in
// a directory only its owner may enter (a clone in root's home).
std::string NobodysExe() {
  static const std::string exe = [] {
    char dir[] = "/tmp/korvalint-exe-XXXXXX";
    if (!::mkdtemp(dir)) return std::string(KORVALINT_EXE);
    ::chmod(dir, 0755);
    std::string copy = std::string(dir) + "/korvalint";
    std::filesystem::copy_file(KORVALINT_EXE, copy);
    ::chmod(copy.c_str(), 0755);
    static const std::string remove_at_exit = dir;
    std::atexit([] { std::filesystem::remove_all(remove_at_exit); });
    return copy;
  }();
  return exe;
}
}  // namespace

// One 23-byte record as the game writes it: the name's bytes, zeros after it.
std::string Record(const std::string& name, int score) {
  std::string r(23, '\0');
  r[0] = static_cast<char>(name.size());
  r.replace(1, name.size(), name);
  auto bits = static_cast<uint16_t>(static_cast<int16_t>(score));
  r[21] = static_cast<char>(bits & 0xFF);
  r[22] = static_cast<char>(bits >> 8);
  return r;
}

std::string FileOf(const std::vector<Entry>& entries) {
  std::string bytes;
  for (const Entry& e : entries) bytes += Record(e.name, e.score);
  return bytes;
}

std::vector<Entry> Table() {
  std::vector<Entry> t;
  for (int i = 1; i <= 5; ++i)
    t.push_back({std::string(HighScoreTable[i].name.view()), HighScoreTable[i].score});
  return t;
}

void SetTable(const std::vector<Entry>& entries) {
  for (int i = 1; i <= 5; ++i) {
    HighScoreTable[i].name = Str(std::string_view(entries[i - 1].name));
    HighScoreTable[i].score = static_cast<int16_t>(entries[i - 1].score);
  }
}

void SetPlayers(const std::vector<Entry>& players) {
  PlayerCount = static_cast<int16_t>(players.size());
  for (std::size_t p = 0; p < players.size(); ++p) {
    PlayerName[p + 1] = Str(std::string_view(players[p].name));
    PlayerScore[p + 1] = static_cast<int16_t>(players[p].score);
  }
}

std::string Describe(const std::vector<Entry>& t) {
  std::string s;
  for (const Entry& e : t) s += "[" + e.name + " " + std::to_string(e.score) + "]";
  return s;
}


// A directory that only root may add to, holding a table every player may write.
void MakeSharedReadOnly(const std::string& dir) {
  ::chmod(dir.c_str(), 0755);
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (!e.is_symlink() && e.is_regular_file()) ::chmod(e.path().c_str(), 0666);
}

// Runs f in a child process (as an unprivileged user when `unprivileged` and
// the tests run as root, so that permissions hold); returns its wait status.
int InChild(bool unprivileged, const std::function<int()>& f) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(99);
    ::_exit(f());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The new versions a save leaves in the directory when it is cut off.
std::vector<std::string> Leftovers(const test::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    std::string n = e.path().filename();
    if (n.rfind("KORVLINT.HSC.new-", 0) == 0) names.push_back(n);
  }
  return names;
}

void MakeOld(const std::string& path) {
  timeval old[2] = {};
  old[0].tv_sec = old[1].tv_sec = ::time(nullptr) - pc::kLeftoverAgeSeconds - 60;
  ::lutimes(path.c_str(), old);
}


// The table in a file that must be whole: 115 bytes, names of 20 characters
// at most; empty when it is not.
std::vector<Entry> WholeTable(const std::string& bytes) {
  std::vector<Entry> t;
  if (bytes.size() != 115) return t;
  for (int i = 0; i < 5; ++i) {
    const auto* r = reinterpret_cast<const unsigned char*>(bytes.data()) + 23 * i;
    if (r[0] > 20) return {};
    t.push_back({std::string(reinterpret_cast<const char*>(r + 1), r[0]),
                 static_cast<int16_t>(static_cast<uint16_t>(r[21] | r[22] << 8))});
  }
  return t;
}

bool Holds(const std::vector<Entry>& t, const std::string& name) {
  return std::count_if(t.begin(), t.end(), [&](const Entry& e) { return e.name == name; }) == 1;
}


GameCopy::GameCopy(const test::TempDir& dir, const std::string& a, const std::string& b, long hold_ms, bool as_nobody,
                 long hold_turn_ms, const std::vector<std::string>& extra_env) {
  const std::string keys = dir.path() + "/keys-" + a;
  dir.Write("keys-" + a,
            "# the introduction without the rules, the notice, the catalogue, the title\n"
            "x\nn\nx\nx\nx\nx\n"
            "# two players, level 1; past the high scores, the keys, the instructions\n"
            "2\n" + a + "\\r\n" + b + "\\r\n1\nx\nx\nx\n"
            "# Escape at the first question: the end; past the winner and the high scores\n"
            "@+1 \\e\nj\nx\nx\nx\n"
            "# no other game; the notice pages\n"
            "n\nx\nx\n");
  std::vector<std::string> args;
  if (as_nobody && ::geteuid() == 0)
    args = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  const std::string exe = as_nobody ? NobodysExe() : std::string(KORVALINT_EXE);
  for (const std::string& a : {exe, std::string("--headless"), std::string("--seed"), std::string("1"),
                               std::string("--data"), dir.path(), std::string("--keys"), keys})
    args.push_back(a);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back("KORVALINT_HOLD_SAVE_MS=" + std::to_string(hold_ms));
  env.push_back("KORVALINT_HOLD_TURN_MS=" + std::to_string(hold_turn_ms));
  env.insert(env.end(), extra_env.begin(), extra_env.end());
  std::vector<char*> argv, envp;
  for (auto& x : args) argv.push_back(x.data());
  for (auto& x : env) envp.push_back(x.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  err_ = dir.path() + "/err-" + a;
  posix_spawn_file_actions_addopen(&io, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (posix_spawn(&pid_, argv[0], &io, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&io);
}

void GameCopy::Kill() const { ::kill(pid_, SIGKILL); }

int GameCopy::Wait() {
  int status = 0;
  for (int waited = 0; ::waitpid(pid_, &status, WNOHANG) == 0; ++waited) {
    if (waited == 60000) Kill();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return status;
}

std::string GameCopy::Errors() const {
  std::ifstream in(err_);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies `a` (players AA, AB) and `b` (BA, BB) of one round end normally, and
// the table holds both games' players beside the best old entry.
void ExpectBothKept(const test::TempDir& dir, GameCopy& a, GameCopy& b, int round) {
  ASSERT_TRUE(a.Started() && b.Started());
  int sa = a.Wait(), sb = b.Wait();
  ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0) << "round " << round << ": " << a.Errors();
  ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0) << "round " << round << ": " << b.Errors();
  std::vector<Entry> t = WholeTable(dir.Read("KORVLINT.HSC"));
  for (const char* name : {"AA", "AB", "BA", "BB", "OLD1"})
    EXPECT_TRUE(Holds(t, name)) << "round " << round << ": " << name << " in " << Describe(t);
  EXPECT_EQ(Leftovers(dir).size(), 0u) << "round " << round;
}

}  // namespace hs
