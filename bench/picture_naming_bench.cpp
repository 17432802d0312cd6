// SPDX-License-Identifier: MIT
// Judging one guess of 18 characters against the pictures of a pack: a bundled
// pack's index, and one whose twenty lines are each full of one-letter answers
// and marked words (the worst an index of 255-character lines can ask).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <fstream>
#include <string>

#include "launcher/test_machine.h"
#include "picture/picture_naming.h"
#include "shared/globals.h"

namespace {

void NameAGuess(benchmark::State& state, const std::string& index_dir, const char* guess) {
  launcher::TestMachine machine(pc::Adapter::VGA, index_dir);
  ReadPictureIndex();
  static TPictureAnswers own;
  Str line;
  FindPictureLine(PictureList[1], line);
  SplitPictureAnswers(line, own);
  Str typed{std::string_view(guess)};
  for (auto _ : state) benchmark::DoNotOptimize(GuessNamesPicture(typed, own, 1));
}

void BM_NameInTheGeneralPack(benchmark::State& s) {
  NameAGuess(s, std::string(KORVALINT_SOURCE_DIR) + "/content/general", "EINE SCHWARZE KATZ");
}
BENCHMARK(BM_NameInTheGeneralPack);

// Twenty lines of 255 characters: one-letter answers and marked words by turns.
std::string CraftedIndex() {
  char dir[] = "/tmp/korvalint_naming_XXXXXX";
  if (!mkdtemp(dir)) return std::string();
  std::ofstream index(std::string(dir) + "/016", std::ios::binary);
  for (int i = 0; i < 20; ++i) {
    std::string line = "p" + std::to_string(10 + i) + " A";
    while (line.size() + 4 <= 255) line += i % 2 ? ",-AA" : ",A,A";
    index << line << "\r\n";
  }
  return dir;
}

void BM_NameInACraftedIndex(benchmark::State& s) {
  static const std::string dir = CraftedIndex();
  NameAGuess(s, dir, "AAAAAAAAAAAAAAAAAA");
}
BENCHMARK(BM_NameInACraftedIndex);

}  // namespace
