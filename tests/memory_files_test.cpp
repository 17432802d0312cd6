// SPDX-License-Identifier: MIT
// Files held in memory, as the fuzzers give the readers their input.
#include <string>
#include <vector>

#include "platform/pc/memory_files.h"
#include "scores/high_scores.h"
#include "support.h"

namespace {

using pc::Adapter;
using test::Pc;

std::vector<std::string> Lines(const Str& name) {
  TextFile f;
  ResetText(f, name);
  std::vector<std::string> lines;
  while (!Eof(f)) lines.emplace_back(ReadLn(f).view());
  Close(f);
  return lines;
}

TEST(MemoryFileTest, FoundBeforeTheDiskByTheSameNameRules) {
  test::TempDir dir;
  dir.Write("016", "disk\r\n");
  Pc machine(Adapter::VGA, dir.path());
  pc::SetMemoryFile("016", "mem\r\nline\x1Ahidden");
  pc::SetMemoryFile("leer", "");
  const std::vector<std::string> mem = {"mem", "line"};
  EXPECT_EQ(Lines("016"_cp), mem);
  EXPECT_EQ(Lines("016."_cp), mem);
  EXPECT_TRUE(Lines("LEER."_cp).empty());
  std::string path;
  for (Lit refused : {"../016"_cp, "x/016"_cp, ""_cp})
    EXPECT_EQ(pc::ResolveDosName(Str(refused), &path), kDosFileNotFound) << refused.p;
  pc::ClearMemoryFiles();
  EXPECT_EQ(Lines("016"_cp), std::vector<std::string>{"disk"});
}

TEST(MemoryFileTest, ByteReadsKeepTheirLimits) {
  Pc machine(Adapter::VGA, "/nonexistent/korvalint");
  pc::SetMemoryFile("bild", std::string(40, 'a'));
  ByteFile f;
  char buf[51];
  // Stopped by the read error with the file still open: clearing closes it.
  EXPECT_EQ(machine.Run([&] {
    ResetBytes(f, "Bild"_cp);
    EXPECT_EQ(f.size, 40);
    ReadBytes(f, buf, 51);
  }), kDosDiskReadError);
  pc::ClearMemoryFiles();
}

// The high-score file is never a memory file: it is written where it lives.
TEST(MemoryFileTest, SavesGoToTheContentDirectory) {
  test::TempDir dir;
  Pc machine(Adapter::EGA, dir.path());
  pc::SetMemoryFile("KORVLINT.HSC", std::string(115, '\0'));
  EXPECT_EQ(machine.Run(SaveHighScores), -1);
  EXPECT_EQ(dir.Read("KORVLINT.HSC").size(), 115u);
  pc::ClearMemoryFiles();
}

}  // namespace
