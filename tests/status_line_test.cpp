// SPDX-License-Identifier: MIT
// The status line: its bar on each adapter, and the pace of an offer with the
// buzzer rules, run against the virtual clock.
#include <string>
#include <vector>

#include "quiz/status_line.h"
#include "screen_support.h"
#include "support.h"
#include "trace_log.h"

namespace {

using pc::Adapter;
using test::Pc;
using test::Runs;
using test::RunsAlong;

// Runs the status line on an emulated PC and judges it by the pixels on the screen, the traced
// events and the virtual clock. One test, repeated for each adapter, checks the bar and the text
// size; the others play offers with keys that wait, come at set times or come at set steps.
// PlayerCount, LastKey and BuzzingPlayer are globals shared with the code under test, so each pace
// test sets what it depends on before the call. The random pauses are made predictable by drawing
// them beforehand from the same seed.
struct BarCase {
  Adapter adapter;
  int width_bound, height_bound, top, margin;
  int fill_colour, frame_colour, text_colour;  // as the screen shows them
  int text_colour_number;                      // as the program sets it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BarCase's namespace;
// failures then name the adapter.
void PrintTo(const BarCase& c, std::ostream* os) { *os << test::AdapterName(c.adapter); }

class StatusBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(StatusBar, BarAndTextStandWhereTheTableSays) {
  const BarCase& c = GetParam();
  Pc machine(c.adapter);
  machine.EnterGraphics();
  test::TraceLog trace;
  Str text = "Der Spieler drückt seine Taste, wenn er die Antwort weiß"_cp;
  ShowStatusLine(false, text);
  const TScreenMetrics& s = ScreenMetrics;
  // Each pair is where a colour starts and the colour. Down this column near the right edge EGA
  // gives 0 from row 0, 13 from 303, 5 from 304 and 13 again on the last row.
  EXPECT_EQ(RunsAlong(false, s.maxX - 2, s.maxY),
            (Runs{{0, 0}, {c.top, c.frame_colour}, {c.top + 1, c.fill_colour}, {s.maxY, c.frame_colour}}));
  // A single run means that the top frame line crosses the whole width unbroken.
  EXPECT_EQ(RunsAlong(true, c.top, s.maxX), (Runs{{0, c.frame_colour}}));

  auto texts = trace.Of("text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]["x"], c.margin);
  EXPECT_EQ(texts[0]["y"], c.top);
  EXPECT_EQ(texts[0]["color"], c.text_colour_number);
  EXPECT_EQ(trace.Of("status").at(0)["typing"], false);
  // Lit pixels of the text stand inside the bar.
  EXPECT_GT(RunsAlong(true, c.top + TextHeight(text) / 2, s.maxX).size(), 10u);

  const pc::Machine& m = pc::M();
  // The divisors the call left behind; the text is drawn at 10/d of its width and 10/e of its
  // height. It must fit at that size and no longer fit with either divisor one smaller, so the
  // size is the largest allowed: d = 7 would be tested against 10/6. The fitting size is measured
  // first, because SetUserCharSize replaces it.
  int d = m.div_x, e = m.div_y;
  EXPECT_LT(TextWidth(text), c.width_bound);
  EXPECT_LT(TextHeight(text), c.height_bound);
  ASSERT_GT(d, 6);  // this text is too wide for 10/6
  SetUserCharSize(10, d - 1, 10, e);
  EXPECT_GE(TextWidth(text), c.width_bound);
  SetUserCharSize(10, d, 10, e - 1);
  EXPECT_GE(TextHeight(text), c.height_bound);
}

INSTANTIATE_TEST_SUITE_P(Adapters, StatusBar,
                         ::testing::Values(BarCase{Adapter::EGA, 575, 38, 303, 17, 5, 13, 15, 15},
                                           BarCase{Adapter::CGA, 575, 21, 173, 9, 0, 15, 15, 1},
                                           BarCase{Adapter::Hercules, 647, 38, 301, 17, 0, 15, 15, 1}),
                         [](const auto& info) { return std::string(test::AdapterName(info.param.adapter)); });

// The pauses a seeded run draws, in order.
std::vector<int> Pauses(uint32_t seed, int n) {
  // Building a Pc with the seed starts the random sequence afresh, so these draws equal those of a
  // later run with that seed. This holds only while the status line draws Random(120) once per
  // pause and nothing else draws in between; one extra draw would shift all later pauses.
  Pc reference(Adapter::EGA, ".", "", seed);
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(Random(120));
  return out;
}

// One offer and its expected outcome. Keys come from `waiting`, already buffered at the call, or
// from `script`, where "@1 y" presses y at 1 ms. `buzz` is the player's number from 1, or -1 for
// nobody.
struct PaceCase {
  const char* what;
  int players;
  std::string text;
  char last_key_before;
  std::string waiting;  // codes in the buffer when the call starts ("\0" + scan: an extended key)
  const char* script;
  int buzz;
  char last_key;
  int letters, clicks, pauses;
};

// Before a buzz each step takes one key code, which is why the extended key needs two steps: the
// zero, then N. After a buzz the steps go on without click or pause: "y", "n", Escape draws three
// letters but clicks once.
TEST(StatusLinePaceTest, BuzzerRulesOverOneOffer) {
  const std::string fifty(50, 'a'), sixty = std::string(50, 'b') + "cdefghijkl";
  const PaceCase cases[] = {
      {"a buzz stops the clicks", 1, "Paris", 'q', "", "@1 y", 1, 'y', 5, 1, 1},
      {"of two player keys waiting, the first owns the answer", 2, "Paris", 'q', "yn", "", 1, 'n', 5, 1, 1},
      {"... whoever pressed first", 2, "Paris", 'q', "ny", "", 2, 'y', 5, 1, 1},
      {"of three player keys waiting, the first owns the answer", 3, "Paris", 'q', "+ny", "", 3, 'y', 5, 1, 1},
      {"a player's second press changes nothing", 2, "Paris", 'q', "nyn", "", 2, 'n', 5, 1, 1},
      {"Escape after two buzzes ends the call with the first", 3, "Paris", 'q', "yn\x1b", "", 1, kEscape, 3, 1, 1},
      {"+ in a game of two after a buzz", 2, "Paris", 'q', "y+", "", 1, '+', 5, 1, 1},
      {"another key after a buzz keeps it", 2, "Paris", 'q', "nx", "", 2, 'x', 5, 1, 1},
      {"+ in a game of two", 2, "Paris", 'q', "", "@1 +", -1, '+', 5, 5, 50},
      {"Escape ends after its step", 2, "Paris", 'q', "", "@1 \\e", -1, kEscape, 1, 1, 1},
      {"Escape keeps an earlier buzz", 2, "Paris", 'q', "N\x1b", "", 2, kEscape, 2, 1, 1},
      {"Escape already in LastKey", 2, "Paris", kEscape, "", "", -1, kEscape, 1, 1, 1},
      {"a waiting key counts for the first step", 2, "Rom", 'q', "n", "", 2, 'n', 3, 1, 1},
      {"an extended key is two characters", 2, "Paris", 'q', std::string("\0\x4e", 2), "", 2, 'N', 5, 2, 2},
      {"a text beyond 50 is typed to its 50th letter", 1, sixty, 'q', "", "", -1, 'q', 50, 50, 50},
      {"a text of 50 ends at the 50th step", 1, fifty, 'q', "", "", -1, 'q', 50, 50, 50},
      {"a short text is followed by silent steps", 1, "Rom", 'q', "", "", -1, 'q', 3, 3, 50},
      {"an empty text can be buzzed", 1, "", 'q', "Y", "", 1, 'Y', 0, 0, 1},
      {"a key arriving after the buzz is too late", 3, sixty, 'q', "", "@1 y\n@700 +", 1, 'y', 50, 1, 1},
  };
  constexpr uint32_t kSeed = 7;
  const std::vector<int> pauses = Pauses(kSeed, 50);
  for (const PaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    Pc machine(Adapter::EGA, ".", c.script, kSeed);
    machine.EnterGraphics();
    PlayerCount = static_cast<int16_t>(c.players);
    LastKey = c.last_key_before;
    // The rows that expect -1 fail if the call does not clear this.
    BuzzingPlayer = 2;  // left over from an earlier call
    // The length is passed along because an extended key begins with a zero byte, which would end
    // a C string.
    pc::PushCodes(reinterpret_cast<const uint8_t*>(c.waiting.data()), static_cast<int>(c.waiting.size()));
    test::TraceLog trace(&machine.backend());
    ShowStatusLine(true, Str(c.text));
    uint64_t end = machine.backend().Now();

    EXPECT_EQ(BuzzingPlayer, c.buzz);
    EXPECT_EQ(LastKey, c.last_key);
    EXPECT_EQ(static_cast<int>(trace.Of("text").size()), c.letters);
    // No click once a player key has been read, and the call ends without a pause after it.
    long first_buzz = -1;
    int clicks = 0;
    // Events are in order, so once first_buzz is set any later sound is an error. Only the keys of
    // players in the game count: + is no buzz with two players.
    for (const auto& e : trace.events()) {
      if (e["ev"] == "key" && first_buzz < 0) {
        char k = static_cast<char>(UpCase(static_cast<char>(e["code"].get<int>())));
        for (int j = 1; j <= c.players; ++j)
          if (k == PlayerKeys[j]) first_buzz = e["t"].get<long>();
      }
      if (e["ev"] == "sound") {
        EXPECT_EQ(e["hz"], 600);
        EXPECT_LT(first_buzz, 0) << "a click after the buzz";
        ++clicks;
      }
    }
    if (c.buzz > 0) {
      // The rest of the text is drawn without moving the clock, so the call ends at the time of
      // the buzz.
      EXPECT_EQ(static_cast<long>(end), first_buzz);
    }
    EXPECT_EQ(clicks, c.clicks);
    // A click takes 10 ms and comes on top of its step's pause. "Rom" without a buzz takes 3
    // clicks and 50 pauses: 30 ms plus all the drawn pauses.
    long want = 10L * c.clicks;
    for (int i = 0; i < c.pauses; ++i) want += pauses[i];
    EXPECT_EQ(static_cast<long>(end), want);
  }
}

// Keys that come while the offer runs, at the look of a given step (one look
// per step): before the first buzz they race the letters; after it they come
// while the rest of the text is drawn, are read and change LastKey, and the
// first buzz keeps the answer.
TEST(StatusLinePaceTest, TheFirstBuzzReadOwnsTheAnswer) {
  // `step` counts from 1; all of `keys` arrive together at that look.
  struct Arrival {
    int step;
    std::string keys;
  };
  // `clicks` equals the step of the first player key, as that step has clicked before its look.
  // `letters` is the full 29 unless Escape cuts it: y at step 3 and Escape at step 6 give 3 clicks
  // and 6 letters.
  struct Case {
    const char* what;
    int players;
    std::vector<Arrival> arrivals;
    int buzz;
    char last_key;
    int letters, clicks;
  };
  const Str text("DIE HAUPTSTADT VON FRANKREICH");  // 29 letters
  const Case cases[] = {
      {"two players, the second a step later", 2, {{3, "y"}, {4, "n"}}, 1, 'n', 29, 3},
      {"two players, the second at the last step", 2, {{3, "n"}, {50, "Y"}}, 2, 'Y', 29, 3},
      {"three players one after the other", 3, {{2, "n"}, {5, "+"}, {9, "y"}}, 2, 'y', 29, 2},
      {"three players, the later two pressed together", 3, {{6, "+"}, {7, "yn"}}, 3, 'n', 29, 6},
      {"Escape after a buzz ends the call after its step", 2, {{3, "y"}, {6, "\x1b"}}, 1, kEscape, 6, 3},
      {"Escape after two buzzes", 3, {{3, "+"}, {4, "y"}, {5, "\x1b"}}, 3, kEscape, 5, 3},
      {"a key of no player after a buzz", 2, {{2, "n"}, {4, "x"}}, 2, 'x', 29, 2},
      {"+ in a game of two is no buzz, the later N is", 2, {{2, "+"}, {5, "n"}}, 2, 'n', 29, 5},
      {"an extended key after a buzz", 2, {{2, "y"}, {3, std::string("\0\x4e", 2)}}, 1, 'N', 29, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int step = 0;
    // Stands in for the keyboard. Blocking requests get nothing and are not counted, so `step`
    // follows the offer's own looks.
    Pc machine(Adapter::EGA, ".", [&](bool blocking) -> std::vector<uint8_t> {
      if (blocking) return {};
      ++step;
      for (const Arrival& a : c.arrivals)
        if (a.step == step) return std::vector<uint8_t>(a.keys.begin(), a.keys.end());
      return {};
    });
    machine.EnterGraphics();
    PlayerCount = static_cast<int16_t>(c.players);
    LastKey = 'q';
    test::TraceLog trace(&machine.backend());
    ASSERT_EQ(machine.Run([&] { ShowStatusLine(true, text); }), -1);
    EXPECT_EQ(BuzzingPlayer, c.buzz);
    EXPECT_EQ(LastKey, c.last_key);
    EXPECT_EQ(static_cast<int>(trace.Of("text").size()), c.letters);
    EXPECT_EQ(static_cast<int>(trace.Of("sound").size()), c.clicks);
    std::string read, sent;
    for (const auto& e : trace.Of("key")) read += static_cast<char>(e["code"].get<int>());
    // Joins the keys as listed, so a case must list its arrivals by rising step.
    for (const Arrival& a : c.arrivals) sent += a.keys;
    EXPECT_EQ(read, sent) << "every key that came is read, in order";
  }
}

TEST(StatusLinePaceTest, AKeyReadAfterTheLastPauseStillCounts) {
  constexpr uint32_t kSeed = 11;
  const std::vector<int> pauses = Pauses(kSeed, 50);
  long offer = 0;
  // With an empty text there are no clicks, so the 50 pauses are the whole offer.
  for (int p : pauses) offer += p;
  struct {
    long at;
    // The last look follows the last pause: a key at exactly that millisecond counts, one a
    // millisecond later does not.
    int buzz;
  } cases[] = {{offer, 1}, {offer + 1, -1}};
  for (auto c : cases) {
    Pc machine(Adapter::EGA, ".", "@" + std::to_string(c.at) + " y\n", kSeed);
    machine.EnterGraphics();
    PlayerCount = 1;
    ShowStatusLine(true, Str());
    EXPECT_EQ(BuzzingPlayer, c.buzz) << c.at;
    EXPECT_EQ(static_cast<long>(machine.backend().Now()), offer);
  }
}

TEST(StatusLinePlainTest, PlainModeDrawsAllAndReadsNoKey) {
  Pc machine(Adapter::EGA);
  machine.EnterGraphics();
  PlayerCount = 1;
  LastKey = 'q';
  // Left over on purpose: plain mode must clear the buzz as well, yet leave LastKey and the
  // buffered key alone.
  BuzzingPlayer = 1;
  pc::PushKey('y');
  test::TraceLog trace(&machine.backend());
  // Longer than the 50 letters an offer types, to show that plain mode has no such limit.
  Str sixty(std::string(60, 'x'));
  ShowStatusLine(false, sixty);
  EXPECT_EQ(BuzzingPlayer, -1);
  EXPECT_EQ(LastKey, 'q');
  EXPECT_EQ(pc::KeysWaiting(), 1);
  EXPECT_EQ(machine.backend().Now(), 0u);
  EXPECT_TRUE(trace.Of("sound").empty());
  ASSERT_EQ(trace.Of("text").size(), 1u);
  EXPECT_EQ(trace.Of("text")[0]["s"], sixty.utf8());
  EXPECT_EQ(trace.Of("status").at(0)["typing"], false);
}

}  // namespace
