// SPDX-License-Identifier: MIT
// What the game tells buzzers beside the keyboard about each wait: the kind of
// key it needs, the status line's text and the players' points, as a phone or
// a touch screen shows them.
#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "quiz/status_line.h"
#include "support.h"
#include "ui/keyboard.h"
#include "ui/screen_layout.h"

namespace {

using pc::Adapter;

TEST(WaitStateTest, EachWaitAnnouncesWhatItNeedsAndEndsWithNone) {
  struct {
    const char* what;
    void (*run)();
    KeyWait blocking_wait;  // announced at the look that waits for a key
    std::vector<uint8_t> key;
  } cases[] = {
      {"a page", [] { WaitKey(); }, KeyWait::AnyKey, {'x'}},
      {"the points screen", [] { WaitKeyDiscard(); }, KeyWait::AnyKey, {'x'}},
      {"a yes/no question", [] { AskYesNo(); }, KeyWait::YesNo, {'j'}},
      {"a name", [] { InputLine("1. "_cp); }, KeyWait::Line, {'a', 13}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<KeyWait> seen;
    size_t next = 0;
    test::Pc machine(Adapter::EGA, ".", [&](bool blocking) -> std::vector<uint8_t> {
      if (!blocking) return {};
      seen.push_back(pc::CurrentWaitState().wait);
      if (next >= c.key.size()) return {};
      return {c.key[next++]};
    });
    machine.EnterGraphics();
    ASSERT_EQ(machine.Run(c.run), -1);
    ASSERT_FALSE(seen.empty());
    for (KeyWait w : seen) EXPECT_EQ(w, c.blocking_wait);
    EXPECT_EQ(pc::CurrentWaitState().wait, KeyWait::None);
  }
}

TEST(WaitStateTest, AnOfferIsAnnouncedWhileItRunsWithTheStatusLineAndPoints) {
  std::vector<KeyWait> seen;
  test::Pc machine(Adapter::EGA, ".", [&](bool blocking) -> std::vector<uint8_t> {
    if (!blocking) seen.push_back(pc::CurrentWaitState().wait);
    return {};
  });
  machine.EnterGraphics();
  PlayerCount = 2;
  PlayerName[1] = "ANNA"_cp;
  PlayerName[2] = "JÖRG"_cp;
  PlayerScore[1] = 4;
  PlayerScore[2] = -3;
  uint32_t before = pc::CurrentWaitState().serial;
  ASSERT_EQ(machine.Run([] { ShowStatusLine(true, "Mozart"_cp); }), -1);
  ASSERT_EQ(seen.size(), 50u);
  for (KeyWait w : seen) EXPECT_EQ(w, KeyWait::Offer);
  pc::WaitState after = pc::CurrentWaitState();
  EXPECT_EQ(after.wait, KeyWait::None);
  EXPECT_GT(after.serial, before);
  EXPECT_EQ(after.status.utf8(), "Mozart");
  ASSERT_EQ(after.player_count, 2);
  EXPECT_EQ(after.names[2].utf8(), "JÖRG");
  EXPECT_EQ(after.scores[1], 4);
  EXPECT_EQ(after.scores[2], -3);
  EXPECT_TRUE(after.names[3].Empty());
}

TEST(WaitStateTest, AnAnswerBeingTypedIsAnnouncedAsFarAsItIsDrawn) {
  // At each of the offer's looks at the keyboard, the letters drawn so far;
  // the whole line again once a plain status line stands.
  std::vector<int> typed;
  test::Pc machine(Adapter::EGA, ".", [&](bool blocking) -> std::vector<uint8_t> {
    if (!blocking) typed.push_back(pc::CurrentWaitState().typed);
    return {};
  });
  machine.EnterGraphics();
  ASSERT_EQ(machine.Run([] { ShowStatusLine(true, "Bach"_cp); }), -1);
  ASSERT_EQ(typed.size(), 50u);
  for (size_t i = 0; i < typed.size(); ++i) EXPECT_EQ(typed[i], std::min<int>(static_cast<int>(i) + 1, 4)) << i;
  EXPECT_EQ(pc::CurrentWaitState().typed, 4);
  ASSERT_EQ(machine.Run([] { ShowStatusLine(false, "Punkte"_cp); }), -1);
  EXPECT_EQ(pc::CurrentWaitState().typed, -1);
}

}  // namespace
