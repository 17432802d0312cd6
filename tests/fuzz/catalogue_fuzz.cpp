// SPDX-License-Identifier: MIT
// The question catalogue: any bytes as "015", loaded as at start-up.
#include "fuzz_pc.h"
#include "quiz/question_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshPc(pc::Adapter::VGA, "x\n");
  pc::SetMemoryFile("015", std::string(reinterpret_cast<const char*>(data), size));
  SetQuestionFile("015."_cp);
  int code = fuzz::Run([] { QuestionCount = LoadQuestions(); });
  // Too many questions is the one way the load may end the program.
  FUZZ_CHECK(code == -1 || code == 1);
  if (code == -1) {
    FUZZ_CHECK(QuestionCount >= 0 && QuestionCount <= max_frag);
    for (int i = 1; i <= QuestionCount; ++i) {
      FUZZ_CHECK(QuestionTable[i].Length() >= 1 && QuestionTable[i].Length() <= 80);
      FUZZ_CHECK(QuestionTable[i].At(1) != ' ');
    }
  }
  return 0;
}
