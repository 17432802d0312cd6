// SPDX-License-Identifier: MIT
// The waits, the yes/no question and the line input, with the keys a player
// types ahead, the two-code keys and what each leaves in LastKey.
#include <string>
#include <vector>

#include "screen_support.h"
#include "support.h"
#include "trace_log.h"
#include "ui/keyboard.h"

namespace {

using pc::Adapter;
using test::Pc;

void Push(const std::string& codes) {
  pc::PushCodes(reinterpret_cast<const uint8_t*>(codes.data()), static_cast<int>(codes.size()));
}

TEST(WaitKeyTest, KeysTypedBeforeTheWaitNeverEndIt) {
  struct {
    const char* what;
    std::string waiting;  // in the buffer when the wait starts
    const char* typed;    // key script: typed while the program waits
    int last_key;
  } cases[] = {
      {"a plain key", "", "q\n", 'q'},
      {"three keys typed ahead are dropped", "abc", "x\n", 'x'},
      {"a two-code key leaves its scan code", "", "\\x00\\x48\n", 0x48},
      {"a two-code key typed ahead is dropped whole", std::string("\0\x50", 2), "z\n", 'z'},
  };
  for (const auto& c : cases) {
    for (bool discard : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (discard ? " (discarding)" : ""));
      Pc machine(Adapter::EGA, ".", c.typed);
      LastKey = '!';
      Push(c.waiting);
      ASSERT_EQ(machine.Run(discard ? WaitKeyDiscard : WaitKey), -1);
      EXPECT_EQ(static_cast<uint8_t>(LastKey), discard ? '!' : c.last_key);
      EXPECT_EQ(pc::KeysWaiting(), 0);
      EXPECT_TRUE(machine.ScriptDone());
    }
  }
}

TEST(AskYesNoTest, OnlyTheFourLettersAnswer) {
  struct {
    const char* typed;
    std::string waiting;
    bool yes;
    char last_key;
  } cases[] = {
      {"j\n", "", true, 'j'},
      {"J\n", "", true, 'J'},
      {"n\n", "", false, 'n'},
      {"N\n", "", false, 'N'},
      {"x\n1\n\\e\n\\r\nj\n", "", true, 'j'},
      {"\\x00\\x48\nN\n", "", false, 'N'},  // cursor up's scan code is an H: ignored
      {"\\x00\\x4e\n", "", false, 'N'},     // the keypad plus's scan code is an N
      {"j\n", "n", true, 'j'},  // a key typed before the question is no answer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Pc machine(Adapter::EGA, ".", c.typed);
    Push(c.waiting);
    test::TraceLog trace;
    bool yes = false;
    ASSERT_EQ(machine.Run([&] { yes = AskYesNo(); }), -1);
    EXPECT_EQ(yes, c.yes);
    EXPECT_EQ(LastKey, c.last_key);
    EXPECT_TRUE(trace.Of("sound").empty());
    EXPECT_TRUE(trace.Of("text").empty());
  }
}

struct LineCase {
  const char* what;
  const char* typed;  // key script
  std::string waiting;
  std::string result;               // code page 437 bytes
  std::vector<std::string> shown;   // status texts in turn (UTF-8); empty: not checked
};

TEST(InputLineTest, EditingRules) {
  const LineCase cases[] = {
      {"first letter shown in capitals, all returned in capitals", "anna\\r", "", "ANNA",
       {"1. _", "1. A_", "1. An_", "1. Ann_", "1. Anna_"}},
      {"Enter on an empty line", "\\r", "", "", {"1. _"}},
      {"space, letters, 91..96, 123..127 and from 128 taken; digits and punctuation refused",
       "x1,9 ä[`{~\\x7fßÖ-.\\r", "", "X \x84[`{~\x7f\xe1\x99", {}},
      {"a two-code key: the 0 refused, the scan code taken as a letter",
       "\\x00\\x48\\x00\\x4b\\r", "", "HK", {"1. _", "1. _", "1. H_", "1. H_", "1. HK_"}},
      {"the 19th character refused, Backspace makes room again", "abcdefghijklmnopqrs\\btu\\r", "",
       "ABCDEFGHIJKLMNOPQT", {}},
      {"Backspace on an empty line and Escape do nothing", "\\b\\e\\bx\\r", "", "X",
       {"1. _", "1. _", "1. _", "1. _", "1. X_"}},
      {"after Backspace empties the line the next letter is a capital again", "ab\\b\\bc\\r", "",
       "C", {"1. _", "1. A_", "1. Ab_", "1. A_", "1. _", "1. C_"}},
      {"keys typed ahead are input", "", "ok\r", "OK", {"1. _", "1. O_", "1. Ok_"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc machine(Adapter::EGA, ".", c.typed);
    machine.EnterGraphics();
    Push(c.waiting);
    test::TraceLog trace(&machine.backend());
    Str got;
    ASSERT_EQ(machine.Run([&] { got = InputLine("1. "_cp); }), -1);
    EXPECT_EQ(std::string(got.view()), c.result);
    EXPECT_EQ(LastKey, kEnter);
    std::vector<std::string> shown;
    for (const auto& e : trace.Of("status")) {
      EXPECT_EQ(e["typing"], false);
      shown.push_back(e["s"]);
    }
    if (!c.shown.empty()) {
      EXPECT_EQ(shown, c.shown);
    }
    // One beep on Enter, and the status line is not drawn again after it.
    auto sounds = trace.Of("sound");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["hz"], 700);
    EXPECT_EQ(machine.backend().Now() - sounds[0]["t"].get<uint64_t>(), 40u);
    EXPECT_EQ(trace.events().back()["ev"], "nosound");
  }
}

}  // namespace
