// SPDX-License-Identifier: MIT
// The picture index: any bytes as "016", read, then every listed picture
// looked up, its answers split and a guess of its bytes judged, as a game does.
#include "fuzz_pc.h"
#include "picture/picture_index.h"
#include "picture/picture_naming.h"
#include "shared/content_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshPc(pc::Adapter::VGA);
  pc::SetMemoryFile("016", std::string(reinterpret_cast<const char*>(data), size));
  int code = fuzz::Run(ReadPictureIndex);
  FUZZ_CHECK(code == -1 || code == 1);
  if (code == 1) {
    FUZZ_CHECK(PictureCount > max_bild);
    return 0;
  }
  FUZZ_CHECK(PictureCount >= 0 && PictureCount <= max_bild);
  static TPictureAnswers answers;  // large: 251 strings
  for (int i = 1; i <= PictureCount + 1; ++i) {
    // One name past the list: a picture the index does not have.
    Str name = i <= PictureCount ? PictureList[i] : "zz~"_cp;
    FUZZ_CHECK(name.Length() <= 3);
    Str line;
    bool found = false;
    FUZZ_CHECK(fuzz::Run([&] { found = FindPictureLine(name, line); }) == -1);
    if (found) FUZZ_CHECK(Copy(line, 1, 3) == name);
    SplitPictureAnswers(line, answers);
    FUZZ_CHECK(answers.count >= 1 && answers.count <= kMaxPictureAnswers);
    FUZZ_CHECK(answers.solution.Length() <= line.Length());
    if (found && i <= PictureCount) {
      Str guess = Copy(line, 5, kGuessChars);
      FUZZ_CHECK(fuzz::Run([&] { GuessNamesPicture(guess, answers, static_cast<int16_t>(i)); }) == -1);
    }
  }
  return 0;
}
