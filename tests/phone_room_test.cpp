// SPDX-License-Identifier: MIT
// The phones' room without a network: connections are numbers, time is
// passed in, and what the room sends, closes and gives the game is recorded.
// Every guest may be a cheat: forged pongs, presses stamped far off, a phone
// on a place that does not play, pages that only look, a fourth phone,
// floods.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/phones/room.h"

namespace {

using phones::ConnId;
using phones::GameView;
using phones::PhoneInput;
using phones::Room;
using phones::Wait;

struct Recorder : phones::RoomOutput {
  std::map<ConnId, std::vector<std::string>> sent;
  std::vector<ConnId> closed;
  std::vector<PhoneInput> inputs;
  std::vector<std::string> lines;
  std::map<ConnId, std::vector<std::string>> frames;
  void Send(ConnId c, const std::string& t) override { sent[c].push_back(t); }
  bool busy = false;  // the connection refuses frames
  bool SendBinary(ConnId c, const std::string& b) override {
    if (busy) return false;
    frames[c].push_back(b);
    return true;
  }
  void Close(ConnId c) override { closed.push_back(c); }
  void Input(const PhoneInput& in) override { inputs.push_back(in); }
  void Log(const std::string& l) override { lines.push_back(l); }

  bool Closed(ConnId c) const { return std::find(closed.begin(), closed.end(), c) != closed.end(); }
  // The last message to `c` that contains `part`; empty for none.
  std::string Last(ConnId c, const std::string& part) const {
    auto it = sent.find(c);
    if (it == sent.end()) return "";
    for (auto m = it->second.rbegin(); m != it->second.rend(); ++m)
      if (m->find(part) != std::string::npos) return *m;
    return "";
  }
  // The number of the last ping sent to `c`, 0 for none.
  uint32_t LastPing(ConnId c) const {
    std::string m = Last(c, R"("t":"ping")");
    auto at = m.find(R"("ping":)");
    return at == std::string::npos ? 0 : static_cast<uint32_t>(std::stoul(m.substr(at + 7)));
  }
};

GameView Game(Wait wait, int players, const std::string& status = "", uint32_t serial = 1) {
  GameView v;
  v.wait = wait;
  v.players = players;
  v.status = status;
  v.serial = serial;
  return v;
}

struct Fixture {
  Recorder out;
  Room room{out};
  double now = 1000;
  uint32_t serial = 1;

  void Say(ConnId c, const std::string& json) { room.Received(c, json, now); }
  // A phone on connection `c` with token "phone<c>" that takes `place` (0: only looks).
  void Join(ConnId c, int place) {
    room.Opened(c, now);
    Say(c, R"({"t":"hello","id":"phone)" + std::to_string(c) + R"("})");
    if (place) Say(c, R"({"t":"take","place":)" + std::to_string(place) + "}");
  }
  void View(Wait wait, int players, const std::string& status = "", bool typing = false) {
    GameView v = Game(wait, players, status, ++serial);
    v.typing = typing;
    room.ViewChanged(v, now);
  }
  // The clock of `c` measured: the phone's clock runs `offset` ahead and a
  // message takes `one_way` ms each way.
  void Sync(ConnId c, double offset, double one_way) {
    for (int i = 0; i < 4; ++i) {
      room.Tick(now);
      uint32_t n = out.LastPing(c);
      now += one_way;
      double phone = now + offset;
      now += one_way;
      Say(c, R"({"t":"pong","ping":)" + std::to_string(n) + R"(,"c":)" + std::to_string(phone) + "}");
      now += 30;
    }
  }
  void Press(ConnId c, double phone_time) {
    Say(c, R"({"t":"press","c":)" + std::to_string(phone_time) + "}");
  }
  // Lets time pass, ticking as the server would.
  void Pass(double ms) {
    double end = now + ms;
    while (now < end) {
      now = std::min(end, std::max(now + 0.5, std::min(end, room.NextTick())));
      room.Tick(now);
    }
  }
  std::vector<int> Buzzes() const {
    std::vector<int> b;
    for (const PhoneInput& in : out.inputs)
      if (in.kind == PhoneInput::Buzz) b.push_back(in.player);
    return b;
  }
};

std::string ClocksOf(Fixture& f) { return f.room.ClocksJson(); }

TEST(PhoneRoomTest, OnlyAPongToThisConnectionsOwnPingCounts) {
  struct {
    const char* what;
    int ping_delta;  // added to the number of the ping sent
    bool answer_twice;
    bool counts;
  } cases[] = {
      {"the answer to its ping", 0, false, true},
      {"a number never sent", 1000, false, false},
      {"a number sent to another phone", -1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.Join(1, 1);
    f.Join(2, 2);
    f.room.Tick(f.now);
    uint32_t n = f.out.LastPing(1);
    ASSERT_NE(n, 0u);
    uint32_t other = f.out.LastPing(2);
    uint32_t answer = c.ping_delta == -1 ? other : n + static_cast<uint32_t>(c.ping_delta);
    f.now += 10;
    f.Say(1, R"({"t":"pong","ping":)" + std::to_string(answer) + R"(,"c":5)" + "}");
    EXPECT_EQ(ClocksOf(f).find(R"("place":1,"offset")") != std::string::npos &&
                  ClocksOf(f).find(R"("samples":1})") != std::string::npos,
              c.counts)
        << ClocksOf(f);
  }
  // The same answer twice is one sample, and a ping left unanswered for
  // seconds counts no more.
  Fixture f;
  f.Join(1, 1);
  f.room.Tick(f.now);
  uint32_t n = f.out.LastPing(1);
  f.now += 2;
  f.Say(1, R"({"t":"pong","ping":)" + std::to_string(n) + R"(,"c":0})");
  f.Say(1, R"({"t":"pong","ping":)" + std::to_string(n) + R"(,"c":0})");
  EXPECT_NE(ClocksOf(f).find(R"("samples":1})"), std::string::npos) << ClocksOf(f);
  f.now += 25;
  f.room.Tick(f.now);
  uint32_t late = f.out.LastPing(1);
  f.now += Room::kPingLifeMs + 100;
  f.room.Tick(f.now);
  f.Say(1, R"({"t":"pong","ping":)" + std::to_string(late) + R"(,"c":0})");
  EXPECT_NE(ClocksOf(f).find(R"("samples":1})"), std::string::npos) << ClocksOf(f);
}

struct Presses : phones::RoomObserver {
  std::vector<double> counted;
  void Released(int, double, double) override {}
  void Pressed(int, double pressed, double) override { counted.push_back(pressed); }
};

TEST(PhoneRoomTest, APressCountsNoEarlierThanItsLinkExplainsNorBeforeTheOffer) {
  // A phone whose clock runs 5 s ahead, on a link of 30 ms each way (its
  // bound): a press arrives `arrives` ms after the offer began, stamped
  // `stamp` ms after the offer began (on the game's clock).
  constexpr double kBound = 30;
  struct {
    const char* what;
    double arrives, stamp, counted;
  } cases[] = {
      {"an honest press", 500, 470, 470},
      {"a press stamped far in the past", 500, -1e7, 500 - kBound - phones::BuzzArbiter::kMarginMs},
      {"a press stamped in the future", 500, 1e7, 500},
      {"a press stamped before the offer", 10, -1000, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    Presses seen;
    f.room.SetObserver(&seen);
    f.View(Wait::None, 1);
    f.Join(1, 1);
    f.Sync(1, 5000, kBound);
    f.View(Wait::Offer, 1, "Berlin");
    double start = f.now;
    f.now = start + c.arrives;
    f.Press(1, start + c.stamp + 5000);
    ASSERT_EQ(seen.counted.size(), 1u);
    EXPECT_NEAR(seen.counted[0] - start, c.counted, 0.01);
  }
}

TEST(PhoneRoomTest, TheEarlierPressWinsAndALaterOneCannotClaimMore) {
  // Phone 1 on a link of `link` ms each way, phone 2 on one of 1 ms; phone 2
  // presses at 0 (arriving at 1), phone 1's press arrives at `arrives`
  // stamped `stamp`.
  struct {
    const char* what;
    double link, arrives, stamp;
    int winner;
  } cases[] = {
      {"an honest press 25 ms earlier over a slow link", 30, 5, -25, 1},
      {"an honest press 20 ms later over a slow link", 30, 50, 20, 2},
      {"a press 20 ms later that claims to be an hour early", 1, 21, -3.6e6, 2},
      {"a press 20 ms later stamped in the future", 1, 21, 1e7, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.View(Wait::None, 2);
    f.Join(1, 1);
    f.Join(2, 2);
    f.Sync(1, 5000, c.link);
    f.Sync(2, -700, 1);
    f.View(Wait::Offer, 2, "Berlin");
    f.Pass(500);
    double t0 = f.now;
    f.now = t0 + 1;
    f.Press(2, t0 - 700);
    f.Pass(std::max(0.0, c.arrives - 1));
    f.now = t0 + c.arrives;
    f.Press(1, t0 + c.stamp + 5000);
    f.Pass(100);
    EXPECT_EQ(f.Buzzes(), std::vector<int>{c.winner});
  }
}

TEST(PhoneRoomTest, APhoneOnAPlaceNotInTheGameJamsNothing) {
  Fixture f;
  f.View(Wait::None, 2);
  f.Join(1, 1);
  f.Join(3, 3);
  f.Sync(1, 0, 2);
  f.Sync(3, 0, 2);
  for (int offer = 0; offer < 3; ++offer) {
    f.View(Wait::Offer, 2, "Berlin");
    f.now += 100;
    f.Press(3, f.now - 200);
    f.now += 5;
    f.Press(1, f.now);
    f.Pass(10);  // released within its fast link's bound, not held for place 3
    f.View(Wait::None, 2);
    f.Pass(100);
  }
  EXPECT_EQ(f.Buzzes(), (std::vector<int>{1, 1, 1}));
  // Place 3's phone is shown no buzzer.
  EXPECT_EQ(f.out.Last(3, R"("panel":"buzzer")"), "");
}

TEST(PhoneRoomTest, APageThatOnlyLooksKeepsNobodyOut) {
  Fixture f;
  f.View(Wait::None, 3);
  // Three pages that say hello and take no place, then two players.
  for (ConnId c = 10; c < 13; ++c) f.Join(c, 0);
  f.Join(1, 1);
  f.Join(2, 2);
  f.Join(3, 3);
  EXPECT_EQ(f.room.PlaceOf(3), 3);
  EXPECT_FALSE(f.out.Closed(3));
  // Ten seconds without a place: closed, told why (the players' phones
  // answer their pings meanwhile).
  for (int s = 0; s <= Room::kNoPlaceMs / 1000; ++s) {
    f.Pass(1000);
    for (ConnId c = 1; c <= 3; ++c) f.Say(c, R"({"t":"take","place":1})");
  }
  for (ConnId c = 10; c < 13; ++c) {
    EXPECT_TRUE(f.out.Closed(c));
    EXPECT_NE(f.out.Last(c, R"("t":"idle")"), "");
  }
  for (ConnId c = 1; c <= 3; ++c) EXPECT_FALSE(f.out.Closed(c)) << c;
  // More pages that only look than the room holds: the oldest goes.
  Fixture g;
  for (ConnId c = 100; c < 100 + Room::kMaxWithoutPlace + 1; ++c) {
    g.Join(c, 0);
    g.now += 1;
  }
  EXPECT_TRUE(g.out.Closed(100));
  EXPECT_FALSE(g.out.Closed(101));
}

TEST(PhoneRoomTest, AReconnectingPhoneGetsItsPlaceBackAndAFourthIsRefused) {
  struct {
    const char* what;
    double away_ms;  // before the same phone comes back on a new connection
    bool place_back;
  } cases[] = {
      {"a reload", 0, true},
      {"back after half a minute", 30000, true},
      {"back after two minutes, and the place was taken", 120000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.View(Wait::None, 3);
    f.Join(1, 1);
    f.Join(2, 2);
    f.Join(3, 3);
    // A fourth phone is told and closed at once.
    f.Join(4, 0);
    EXPECT_TRUE(f.out.Closed(4));
    EXPECT_NE(f.out.Last(4, "Es spielen schon drei Telefone mit"), "");
    if (c.away_ms > 0) {
      f.room.Closed(2, "gone", f.now);
      f.Pass(c.away_ms);
      if (c.away_ms > Room::kReserveMs) f.Join(5, 2);  // another phone takes the free place
    }
    f.room.Opened(6, f.now);
    f.Say(6, R"({"t":"hello","id":"phone2"})");
    EXPECT_EQ(f.room.PlaceOf(6) == 2, c.place_back);
    // After a tick nothing is left due: the server would spin on it.
    f.room.Tick(f.now);
    EXPECT_GT(f.room.NextTick(), f.now);
    if (c.away_ms == 0) {
      EXPECT_TRUE(f.out.Closed(2));  // the old connection of that phone
    }
  }
}

TEST(PhoneRoomTest, FloodsAreDroppedAndSaidAtMostOnceASecond) {
  Fixture f;
  f.View(Wait::YesNo, 1);
  f.Join(1, 1);
  size_t lines = f.out.lines.size();
  for (int i = 0; i < 200; ++i) f.Say(1, R"({"t":"key","key":"J"})");
  // The allowance: 50 at once (two went to hello and take).
  EXPECT_EQ(f.out.inputs.size(), static_cast<size_t>(Room::kRatePerSecond - 2));
  f.now += 100;  // five more are allowed a tenth of a second later
  for (int i = 0; i < 20; ++i) f.Say(1, R"({"t":"key","key":"J"})");
  EXPECT_EQ(f.out.inputs.size(), static_cast<size_t>(Room::kRatePerSecond - 2 + 5));
  EXPECT_EQ(f.out.lines.size(), lines + 1);
  // Garbage and reconnects of many connections: still one line a second for all.
  for (ConnId c = 50; c < 3050; ++c) {
    f.room.Opened(c, f.now);
    f.Say(c, "not json");
    f.room.Closed(c, "gone", f.now);
  }
  f.now += 1;
  EXPECT_LE(f.out.lines.size(), lines + 3);
}

TEST(PhoneRoomTest, TheAnswerReachesThePhonesAfterTheScreenLetterByLetter) {
  Fixture f;
  f.View(Wait::None, 2);
  f.Join(1, 1);
  // The status line is about to be typed: nothing of it is shown yet.
  f.View(Wait::None, 2, "", true);
  f.View(Wait::Offer, 2, "", true);
  std::string first = f.out.Last(1, R"("t":"state")");
  EXPECT_NE(first.find(R"("status":"")"), std::string::npos) << first;
  EXPECT_NE(first.find(R"("panel":"buzzer")"), std::string::npos) << first;
  std::string word = "Bär";
  for (size_t n = 1; n <= 3; ++n) {
    std::string shown = n == 1 ? "B" : n == 2 ? "Bä" : "Bär";
    double drawn = f.now;
    f.View(Wait::Offer, 2, shown, true);
    // Not before the screen has had a frame for it.
    f.Pass(Room::kScreenFirstMs - 1);
    EXPECT_EQ(f.out.Last(1, R"("status":")" + shown + "\""), "");
    f.Pass(2);
    EXPECT_NE(f.out.Last(1, R"("status":")" + shown + "\""), "") << "at " << f.now - drawn;
    f.now += 40;
  }
}

TEST(PhoneRoomTest, TheWinnerLearnsItBeforeTheBuzzerGoesAndTheEndIsSaid) {
  Fixture f;
  f.View(Wait::None, 2);
  f.Join(1, 1);
  f.Join(2, 2);
  f.View(Wait::Offer, 2, "Berlin");
  f.now += 200;
  f.Press(2, 0);
  f.Pass(20);
  ASSERT_EQ(f.Buzzes(), std::vector<int>{2});
  size_t before1 = f.out.sent[1].size(), before2 = f.out.sent[2].size();
  f.room.BuzzTaken(2, f.now);
  f.View(Wait::None, 2);
  EXPECT_EQ(f.out.sent[2][before2], R"({"t":"buzzed","player":2,"won":true})");
  EXPECT_EQ(f.out.sent[1][before1], R"({"t":"buzzed","player":2,"won":false})");
  f.room.GameEnds();
  for (ConnId c : {1, 2}) {
    EXPECT_EQ(f.out.sent[c].back(), R"({"t":"end"})");
    EXPECT_TRUE(f.out.Closed(c));
  }
}

TEST(PhoneRoomTest, AnAnswerCountsOnlyForTheWaitItWasGivenAt) {
  Fixture f;
  f.View(Wait::None, 2);
  f.Join(1, 1);
  f.View(Wait::YesNo, 2);
  uint32_t asked = f.serial;
  f.View(Wait::None, 2);
  f.View(Wait::YesNo, 2);
  f.Say(1, R"({"t":"key","key":"N","serial":)" + std::to_string(asked) + "}");
  EXPECT_TRUE(f.out.inputs.empty());
  f.Say(1, R"({"t":"key","key":"N","serial":)" + std::to_string(f.serial) + "}");
  ASSERT_EQ(f.out.inputs.size(), 1u);
  EXPECT_EQ(f.out.inputs[0].kind, PhoneInput::No);
  // The keyboard's question after Escape is no phone's to answer.
  GameView end = Game(Wait::YesNo, 2, "", ++f.serial);
  end.headline = "Wollen Sie das Spiel beenden? (J/N)";
  end.keyboards_question = true;
  f.room.ViewChanged(end, f.now);
  f.Say(1, R"({"t":"key","key":"J"})");
  EXPECT_EQ(f.out.inputs.size(), 1u);
}

// ---- a phone that shows the screen ------------------------------------------

// A picture that differs from the last one, so that each makes a frame.
pc::Image Picture(int k) {
  pc::Image img;
  img.width = 16;
  img.height = 8;
  img.pixels.assign(16 * 8, pc::kEgaPalette[0]);
  img.pixels[static_cast<std::size_t>(k % 128)] = pc::kEgaPalette[1 + k % 15];
  return img;
}

// The serial of the last frame sent to `c`, 0 for none.
uint32_t LastFrame(const Recorder& out, ConnId c) {
  auto it = out.frames.find(c);
  if (it == out.frames.end() || it->second.empty()) return 0;
  phones::ScreenView view;
  std::string why;
  for (const std::string& m : it->second) EXPECT_TRUE(phones::ApplyScreenMessage(m, &view, &why)) << why;
  return view.serial;
}

TEST(PhoneRoomTest, AWatchersPressCountsAtTheFrameItSawAsFarAsTheRoomRecordedIt) {
  // Phone 1 shows the screen over a link of 120 ms each way; its player
  // presses 200 ms after a frame showed (the frame was taken 5 ms before the
  // room sent it). Its press arrives 440 ms after the frame went, naming a
  // frame and a delay; what the room recorded decides.
  constexpr double kOneWay = 120, kReaction = 200, kLag = 5;
  constexpr double kSeen = 2 * kOneWay + Room::kFrameGapMs + Room::kDrawMs + phones::BuzzArbiter::kMarginMs;
  enum Frame { Seen, Forged, Others, Older };
  struct {
    const char* what;
    Frame frame;
    double delay, counted;  // counted: after the frame was sent
  } cases[] = {
      {"an honest press", Seen, kReaction, kReaction - kLag},
      {"a delay of nothing: no earlier than its round trip explains", Seen, 0, 440 - kSeen},
      {"a delay longer than the frame has been out", Seen, 1e6, 440 - kLag},
      // The ordinary rule: its own stamp, checked against its one-way bound.
      {"a frame never sent", Forged, kReaction, kOneWay + kReaction},
      {"a frame sent to another phone only", Others, kReaction, kOneWay + kReaction},
      {"a frame whose successor showed long ago", Older, kReaction,
       kOneWay + kReaction},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    Presses seen;
    f.room.SetObserver(&seen);
    f.room.SetMaxHold(1000);
    f.View(Wait::None, 2);
    f.Join(1, 1);
    f.Join(2, 2);
    f.Sync(1, 5000, kOneWay);
    f.Sync(2, 0, 1);
    f.Say(2, R"({"t":"screen","on":true})");
    for (int k = 0; k < 3; ++k) {  // frames phone 1 never gets
      f.room.ScreenFrame(Picture(k), f.now - kLag, f.now);
      f.Pass(50);
    }
    f.Say(1, R"({"t":"screen","on":true})");
    f.View(Wait::Offer, 2, "Berlin");
    f.Pass(100);
    f.room.ScreenFrame(Picture(10), f.now - kLag, f.now);
    double sent = f.now;
    uint32_t frame = LastFrame(f.out, 1);
    ASSERT_NE(frame, 0u);
    if (c.frame == Older) {
      f.Pass(50);
      f.room.ScreenFrame(Picture(11), f.now - kLag, f.now);
    }
    uint32_t named = c.frame == Forged ? 999 : c.frame == Others ? LastFrame(f.out, 2) : frame;
    ASSERT_GT(named, frame * (c.frame == Others));
    f.Pass(440 - (f.now - sent));
    // Its own clock: the press as it was made, 200 ms after the frame showed.
    double stamp = sent + kOneWay + kReaction + 5000;
    f.Say(1, R"({"t":"press","c":)" + std::to_string(stamp) + R"(,"f":)" + std::to_string(named) +
                 R"(,"d":)" + std::to_string(c.delay) + "}");
    ASSERT_EQ(seen.counted.size(), 1u);
    EXPECT_NEAR(seen.counted[0] - sent, c.counted, 0.5);
  }
}

TEST(PhoneRoomTest, AWatcherReactingAsFastAsTheRoomWinsAsOftenAndAPhoneTooSlowIsTold) {
  // Phone 1 watches over 120 ms each way, phone 2 over 1 ms; both see the
  // same frame and press `r1`, `r2` ms after it showed on their own screen.
  struct {
    double r1, r2, hold;
    int winner;
    bool told_slow;
  } cases[] = {
      {180, 200, 500, 1, false}, {200, 180, 500, 2, false},
      // Held only 55 ms: the nearer phone's later press has gone first.
      {180, 200, 0, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r1 << " against " << c.r2 << ", hold " << c.hold);
    Fixture f;
    f.room.SetMaxHold(c.hold);
    f.View(Wait::None, 2);
    f.Join(1, 1);
    f.Join(2, 2);
    f.Sync(1, 5000, 120);
    f.Sync(2, -300, 1);
    for (ConnId p : {1, 2}) f.Say(p, R"({"t":"screen","on":true})");
    f.View(Wait::Offer, 2, "Berlin");
    f.Pass(100);
    f.room.ScreenFrame(Picture(3), f.now - 2, f.now);
    double sent = f.now;
    uint32_t s1 = LastFrame(f.out, 1), s2 = LastFrame(f.out, 2);
    auto press = [&](ConnId p, uint32_t frame, double reaction, double offset) {
      f.Say(p, R"({"t":"press","c":)" + std::to_string(f.now + offset) + R"(,"f":)" + std::to_string(frame) +
                   R"(,"d":)" + std::to_string(reaction) + "}");
    };
    double at2 = sent + 1 + c.r2 + 1, at1 = sent + 120 + c.r1 + 120;
    f.Pass(at2 - f.now);
    press(2, s2, c.r2, -300);
    f.Pass(at1 - f.now);
    press(1, s1, c.r1, 5000);
    f.Pass(600);
    EXPECT_EQ(f.Buzzes(), std::vector<int>{c.winner});
    EXPECT_EQ(f.out.Last(1, R"("slow":true)") != "", c.told_slow) << f.out.Last(1, R"("t":"link")");
    EXPECT_EQ(f.out.Last(2, R"("slow":true)"), "");
  }
}

TEST(PhoneRoomTest, TheScreenGoesOnlyToSeatedWatchersAtMostThirtyTimesASecond) {
  Fixture f;
  f.View(Wait::None, 1);
  f.Join(1, 1);
  f.Join(5, 0);  // only looks
  f.Say(5, R"({"t":"screen","on":true})");
  f.Say(1, R"({"t":"screen","on":true})");
  EXPECT_EQ(f.room.Watchers(), 1);
  // A picture every 5 ms for a second: about 30 frames, the last one sent.
  for (int k = 0; k < 200; ++k) {
    f.room.ScreenFrame(Picture(k), f.now, f.now);
    f.Pass(5);
  }
  f.Pass(100);
  EXPECT_EQ(f.out.frames.count(5), 0u);
  std::size_t n = f.out.frames[1].size();
  EXPECT_GE(n, 28u);
  EXPECT_LE(n, 32u);
  phones::ScreenView view;
  std::string why;
  for (const std::string& m : f.out.frames[1]) ASSERT_TRUE(phones::ApplyScreenMessage(m, &view, &why)) << why;
  EXPECT_EQ(view.palette[view.pixels[199 % 128]], pc::kEgaPalette[1 + 199 % 15]);
  // A connection that cannot take more gets the whole screen once it can.
  f.out.busy = true;
  f.room.ScreenFrame(Picture(300), f.now, f.now);
  f.Pass(50);
  n = f.out.frames[1].size();
  f.out.busy = false;
  f.Pass(50);
  ASSERT_EQ(f.out.frames[1].size(), n + 1);
  EXPECT_EQ(f.out.frames[1].back()[1] & phones::kScreenWhole, phones::kScreenWhole);
  // Switched off: nothing more.
  f.Say(1, R"({"t":"screen","on":false})");
  n = f.out.frames[1].size();
  f.room.ScreenFrame(Picture(302), f.now, f.now);
  f.Pass(100);
  EXPECT_EQ(f.out.frames[1].size(), n);
  EXPECT_EQ(f.room.Watchers(), 0);
}

TEST(PhoneRoomTest, ASilentPhoneLosesItsLink) {
  Fixture f;
  f.View(Wait::None, 1);
  f.Join(1, 1);
  f.Pass(Room::kSilentMs + 10);
  EXPECT_TRUE(f.out.Closed(1));
}

}  // namespace
