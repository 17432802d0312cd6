// SPDX-License-Identifier: MIT
// A high-score file of any bytes, merged with up to three players and saved,
// sometimes onto a disk that fills part-way. The file lives on tmpfs, as the
// save goes through the real create, write, sync and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz_pc.h"
#include "platform/pc/file_test_hooks.h"
#include "scores/high_scores.h"

namespace {
std::string g_dir;

void RemoveDir() {
  std::error_code ec;
  std::filesystem::remove_all(g_dir, ec);
}

const std::string& Dir() {
  if (g_dir.empty()) {
    std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    g_dir = base + "/korvalint-fuzz-" + std::to_string(::getpid());
    ::mkdir(g_dir.c_str(), 0700);
    std::atexit(RemoveDir);
  }
  return g_dir;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Byte 0: players (0..3) and whether the disk fills; byte 1: after how many
  // bytes; per player a name length, the name and a score; the rest is the file.
  if (size < 2) return 0;
  const int players = data[0] % 4;
  const bool disk_full = (data[0] & 0x80) != 0;
  const long full_after = data[1] % 115;
  std::size_t at = 2;
  std::string names[3];
  int16_t scores[3] = {};
  for (int p = 0; p < players; ++p) {
    std::size_t len = at < size ? data[at++] % 31 : 0;
    len = std::min(len, size - at);
    names[p].assign(reinterpret_cast<const char*>(data + at), len);
    at += len;
    if (at + 2 <= size) scores[p] = static_cast<int16_t>(data[at] | data[at + 1] << 8);
    at = std::min(at + 2, size);
  }
  const std::string old(reinterpret_cast<const char*>(data + at), size - at);

  const std::string path = Dir() + "/KORVLINT.HSC";
  WriteAll(path, old);

  fuzz::FreshPc(pc::Adapter::EGA);
  StartGraphics();
  pc::SetContentDir(Dir());
  PlayerCount = static_cast<int16_t>(players);
  for (int p = 0; p < players; ++p) {
    PlayerName[p + 1] = Str(std::string_view(names[p]));
    PlayerScore[p + 1] = scores[p];
  }
  FUZZ_CHECK(fuzz::Run(MergeHighScores) == -1);
  HighScoreEntry merged[6];
  for (int i = 1; i <= 5; ++i) {
    FUZZ_CHECK(HighScoreTable[i].name.Length() <= 20);
    merged[i] = HighScoreTable[i];
  }

  pc::SimulateDiskFullAfter(disk_full ? full_after : -1);
  int code = fuzz::Run(SaveHighScores);
  pc::SimulateDiskFullAfter(-1);
  const std::string now = ReadAll(path);
  // Nothing stays beside the file: no new version, no lock file.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(Dir())) (void)e, ++files;
  FUZZ_CHECK(files == 1);
  if (disk_full) {
    // The failed save ends the program and leaves the old file as it was.
    FUZZ_CHECK(code == kDosDiskWriteError);
    FUZZ_CHECK(now == old);
    return 0;
  }
  FUZZ_CHECK(code == -1);
  FUZZ_CHECK(now.size() == 115);
  for (int i = 0; i < 5; ++i) FUZZ_CHECK(static_cast<uint8_t>(now[i * 23]) <= 20);
  // What was saved reads back as the table it came from.
  for (int i = 1; i <= 5; ++i) HighScoreTable[i] = HighScoreEntry();
  FUZZ_CHECK(fuzz::Run(LoadHighScores) == -1);
  for (int i = 1; i <= 5; ++i) {
    FUZZ_CHECK(HighScoreTable[i].name == merged[i].name);
    FUZZ_CHECK(HighScoreTable[i].score == merged[i].score);
  }
  return 0;
}
