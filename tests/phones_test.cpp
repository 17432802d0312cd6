// SPDX-License-Identifier: MIT
// The phones' buzzers without a network: what a message may hold, which
// controls a phone shows at each wait and which keys they give, the clock
// sync of the pings, and the hold-and-earliest-wins rule of a buzz.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/phones/fair_buzz.h"
#include "platform/phones/game_link.h"
#include "platform/phones/phone_protocol.h"
#include "platform/view/keymap.h"

namespace {

using phones::BuzzArbiter;
using phones::ClockSync;
using phones::Controls;
using phones::Kind;
using phones::Message;
using phones::Panel;

TEST(PhoneMessageTest, WellFormedMessages) {
  struct {
    const char* json;
    Kind kind;
  } cases[] = {
      {R"({"t":"hello","id":"a1_B-"})", Kind::Hello},
      {R"({"t":"take","place":3})", Kind::Take},
      {R"({"t":"pong","ping":12,"c":-4})", Kind::Pong},
      {R"({"t":"line","s":"Anna","serial":4})", Kind::Line},
      {R"({"t":"press","c":1234.25})", Kind::Press},
      {R"({"t":"press","c":1234.25,"serial":17})", Kind::Press},
      {R"({"t":"key","key":"J"})", Kind::Key},
      {R"({"t":"key","key":"weiter"})", Kind::Key},
      {R"({"t":"line","s":"Müßig"})", Kind::Line},
      {R"( {"c":1,"t":"press","extra":[1,2]} )", Kind::Press},
      {R"({"t":"press","c":5,"f":3,"d":210.5})", Kind::Press},
      {R"({"t":"screen","on":true})", Kind::Screen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    Message m;
    std::string why;
    ASSERT_TRUE(phones::ParseMessage(c.json, &m, &why)) << why;
    EXPECT_EQ(m.kind, c.kind);
  }
  Message m;
  std::string why;
  ASSERT_TRUE(phones::ParseMessage(R"({"t":"key","key":"weiter"})", &m, &why));
  EXPECT_EQ(m.key, phones::kWeiter);
}

TEST(PhoneMessageTest, AnythingElseIsRefusedWithAReason) {
  std::string big = R"({"t":"line","s":")" + std::string(600, 'a') + R"("})";
  const char* cases[] = {
      "", "null", "[1]", "\"press\"", "{", R"({"t":1})", R"({"t":"shutdown"})",
      R"({"t":"hello"})", R"({"t":"hello","id":""})", R"({"t":"hello","id":"a/b"})",
      R"({"t":"hello","id":"012345678901234567890123456789012"})",
      R"({"t":"take","place":0})", R"({"t":"take","place":4})", R"({"t":"take","place":1.5})",
      R"({"t":"take","place":"1"})", R"({"t":"press"})", R"({"t":"press","c":"now"})",
      R"({"t":"press","c":1e300})", R"({"t":"press","c":1,"serial":-1})", R"({"t":"press","c":1,"serial":2.5})",
      R"({"t":"press","c":1,"f":3})", R"({"t":"press","c":1,"d":3})", R"({"t":"press","c":1,"f":0,"d":3})",
      R"({"t":"press","c":1,"f":2.5,"d":3})", R"({"t":"press","c":1,"f":2,"d":-1})",
      R"({"t":"screen"})", R"({"t":"screen","on":1})", R"({"t":"pong","ping":-1,"c":0})", R"({"t":"pong","ping":1.5,"c":0})", R"({"t":"pong","c":0})", R"({"t":"key","key":"Y"})",
      R"({"t":"key","key":"\u001b"})", R"({"t":"line","s":"ABCDEFGHIJKLMNOPQRS"})", big.c_str(),
  };
  for (const char* c : cases) {
    SCOPED_TRACE(std::string(c).substr(0, 80));
    Message m;
    std::string why;
    EXPECT_FALSE(phones::ParseMessage(c, &m, &why));
    EXPECT_FALSE(why.empty());
  }
}

std::vector<uint8_t> Codes(const std::vector<pc::DosKey>& keys) {
  std::vector<uint8_t> out;
  for (const pc::DosKey& k : keys) out.push_back(k.ch);
  return out;
}

phones::GameView View(phones::Wait wait, const char* status, int players = 3, const char* headline = "",
                      int digits = 0, bool keyboards_question = false) {
  phones::GameView v;
  v.wait = wait;
  v.status = status;
  v.headline = headline;
  v.players = players;
  v.digits = digits;
  v.keyboards_question = keyboards_question;
  return v;
}

TEST(PhoneAddressTest, AProxysForwardedAddressCountsOnlyFromThisMachineAndWhenTheHostSaidSo) {
  struct {
    const char* peer;
    const char* forwarded;
    bool behind_proxy;
    const char* counted;
  } cases[] = {
      {"127.0.0.1", "203.0.113.7", true, "203.0.113.7"},
      {"::1", "2001:db8::5", true, "2001:db8::5"},
      {"::ffff:127.0.0.1", "203.0.113.7", true, "203.0.113.7"},
      // A guest's own header comes first; the proxy adds the address it saw last.
      {"127.0.0.1", "10.9.9.9, 203.0.113.7", true, "203.0.113.7"},
      {"127.0.0.1", "", true, "127.0.0.1"},
      {"127.0.0.1", "203.0.113.7, not-an-address", true, "127.0.0.1"},
      {"127.0.0.1", "203.0.113.7", false, "127.0.0.1"},
      // A phone on the network cannot name another address.
      {"192.168.1.20", "127.0.0.1", true, "192.168.1.20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.peer) + " / " + c.forwarded);
    EXPECT_EQ(phones::ClientAddress(c.peer, c.forwarded, c.behind_proxy), c.counted);
  }
}

TEST(PhoneControlsTest, EachWaitShowsWhatItNeeds) {
  using W = phones::Wait;
  struct {
    const char* what;
    phones::GameView view;
    int place, last_winner;
    Panel panel;
    int digits;
    bool typing;
  } cases[] = {
      {"nothing to press", View(W::None, ""), 1, 0, Panel::Idle, 0, false},
      {"an answer on offer", View(W::Offer, "Berlin"), 2, 0, Panel::Buzzer, 0, false},
      {"an offer to a player not in the game", View(W::Offer, "Berlin", 2), 3, 0, Panel::Idle, 0, false},
      {"a yes/no question", View(W::YesNo, "", 3, "Noch ein Spielchen? (Ja/Nein)"), 3, 0, Panel::YesNo, 0, false},
      {"the keyboard's question after Escape", View(W::YesNo, "", 3, "Wollen Sie das Spiel beenden? (J/N)", 0, true), 1, 0,
       Panel::Idle, 0, false},
      {"a page", View(W::AnyKey, "2 Punkte, ANNA!"), 1, 0, Panel::Weiter, 0, false},
      {"the players' number", View(W::AnyKey, "Wieviele Personen? (1-3)", 0, "", 3), 1, 0, Panel::Digits, 3, false},
      {"the level, asked in the headline", View(W::AnyKey, "2. BERND_", 2, "Welchen Schwierigkeitsgrad? (1-5)", 5), 1, 0,
       Panel::Digits, 5, false},
      {"a page while the last name still stands", View(W::AnyKey, "2. BERND_", 2, "     L E V E L  3"), 1, 0,
       Panel::Weiter, 0, false},
      {"the first player's name", View(W::Line, "1. _"), 1, 0, Panel::Line, 0, true},
      {"another player's name", View(W::Line, "2. An_"), 1, 0, Panel::Line, 0, false},
      {"the guess of the right answer's player", View(W::Line, "ein(e) _"), 3, 3, Panel::Line, 0, true},
      {"another's guess", View(W::Line, "ein(e) _"), 2, 3, Panel::Line, 0, false},
      {"no place yet", View(W::YesNo, ""), 0, 0, Panel::Idle, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Controls got = phones::ControlsFor(c.view, c.place, c.last_winner);
    EXPECT_EQ(got.panel, c.panel);
    EXPECT_EQ(got.digits, c.digits);
    EXPECT_EQ(got.typing, c.typing);
  }
}

TEST(PhoneControlsTest, ButtonsMeanSomethingOnlyAtTheirWait) {
  auto msg = [](const char* json) {
    Message m;
    std::string why;
    EXPECT_TRUE(phones::ParseMessage(json, &m, &why)) << why;
    return m;
  };
  using In = phones::PhoneInput;
  Controls yesno{Panel::YesNo, 0, false}, weiter{Panel::Weiter, 0, false}, digits{Panel::Digits, 3, false},
      line{Panel::Line, 0, true}, watching{Panel::Line, 0, false}, buzzer{Panel::Buzzer, 0, false};
  struct {
    const char* json;
    Controls controls;
    bool means;
    In::Kind kind;
  } cases[] = {
      {R"({"t":"key","key":"N"})", yesno, true, In::No},
      {R"({"t":"key","key":"J"})", yesno, true, In::Yes},
      {R"({"t":"key","key":"weiter"})", weiter, true, In::AnyKey},
      {R"({"t":"key","key":"3"})", digits, true, In::Digit},
      {R"({"t":"line","s":"Jörg ß"})", line, true, In::Line},
      // A button of another wait, pressed late, means nothing: a "no" must
      // never reach an offer, where it is player 2's buzz.
      {R"({"t":"key","key":"N"})", buzzer, false, In::No},
      {R"({"t":"key","key":"4"})", digits, false, In::Digit},
      {R"({"t":"key","key":"J"})", weiter, false, In::Yes},
      {R"({"t":"line","s":"Jörg"})", watching, false, In::Line},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    auto in = phones::InputFor(msg(c.json), c.controls, 2, 9);
    ASSERT_EQ(in.has_value(), c.means);
    if (!in) continue;
    EXPECT_EQ(in->kind, c.kind);
    EXPECT_EQ(in->player, 2);
    EXPECT_EQ(in->serial, 9u);
  }
  // A name arrives as the game's characters, ended by Enter.
  auto in = phones::InputFor(msg(R"({"t":"line","s":"Jörg ß"})"), line, 1, 0);
  ASSERT_TRUE(in);
  const input::GuestEvent e = phones::GuestInputOf(*in).event;
  EXPECT_TRUE(e.enter);
  EXPECT_EQ(Codes(pc::MapText(e.text)), (std::vector<uint8_t>{'J', 0x94, 'r', 'g', ' ', 0xE1}));
}

TEST(PhoneControlsTest, TheGamesWaitAsTheRoomSeesIt) {
  // The digits and the keyboard's question are the input rule's reading.
  struct {
    const char* what;
    KeyWait wait;
    const char* status;
    const char* headline;
    int digits;
    bool keyboards;
  } cases[] = {
      {"the players' number", KeyWait::AnyKey, "Wieviele Personen? (1-3)", "", 3, false},
      {"the level", KeyWait::AnyKey, "2. BERND_", "Welchen Schwierigkeitsgrad? (1-5)", 5, false},
      {"a page", KeyWait::AnyKey, "2. BERND_", "     L E V E L  3", 0, false},
      {"the question after Escape", KeyWait::YesNo, "", "Wollen Sie das Spiel beenden? (J/N)", 0, true},
      {"another game", KeyWait::YesNo, "", "Noch ein Spielchen? (Ja/Nein)", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pc::WaitState s;
    s.wait = c.wait;
    s.status = Str(std::string_view(c.status));
    s.headline = Str(std::string_view(c.headline));
    phones::GameView v = phones::ViewOfGame(s);
    EXPECT_EQ(v.digits, c.digits);
    EXPECT_EQ(v.keyboards_question, c.keyboards);
    EXPECT_EQ(v.headline, c.headline);
  }
  // Of an answer being typed, only what the screen shows.
  pc::WaitState s;
  s.wait = KeyWait::Offer;
  s.status = Str(std::string_view("K\x94ln"));
  s.typed = 2;
  phones::GameView v = phones::ViewOfGame(s);
  EXPECT_EQ(v.status, "Kö");
  EXPECT_TRUE(v.typing);
}

TEST(PhoneStateTest, NameAndPointsOfThePhonesPlayer) {
  phones::GameView s = View(phones::Wait::Offer, "Kohlendioxid", 2);
  s.names[2] = "MüLLER";
  s.scores[2] = -3;
  std::string j = phones::StateJson(s, 2, phones::ControlsFor(s, 2, 0));
  EXPECT_NE(j.find(R"("name":"MüLLER")"), std::string::npos) << j;
  EXPECT_NE(j.find(R"("points":-3)"), std::string::npos) << j;
  EXPECT_NE(j.find(R"("panel":"buzzer")"), std::string::npos) << j;
  EXPECT_EQ(phones::StateJson(s, 3, phones::ControlsFor(s, 3, 0)).find("name"), std::string::npos);
}

TEST(ClockSyncTest, TheShortestRoundTripGivesTheOffset) {
  ClockSync c;
  EXPECT_FALSE(c.Synced());
  // The phone's clock runs 5000 ms ahead; the way there takes `up`, back `down`.
  struct {
    double sent, up, down;
  } pings[] = {{100, 30, 30}, {200, 2, 3}, {300, 60, 10}, {400, 8, 8}};
  for (const auto& p : pings) c.Add(p.sent, p.sent + p.up + 5000, p.sent + p.up + p.down);
  EXPECT_TRUE(c.Synced());
  EXPECT_NEAR(c.Offset(), 5000 - 0.5, 1e-9);  // the 2 + 3 ms sample, off by half its asymmetry
  EXPECT_NEAR(c.BestRoundTrip(), 5, 1e-9);
  EXPECT_NEAR(c.OneWayBound(), 35, 1e-9);  // half the 70 ms round trip
  EXPECT_NEAR(c.ToGame(6000, 1000), 1000.5, 1e-9);
  c.Add(500, 0, 490);  // an answer before the question: no sample
  EXPECT_EQ(c.Count(), 4);
}

TEST(ClockSyncTest, OldSamplesLeave) {
  ClockSync c;
  c.Add(0, 0, 1);  // 1 ms round trip, offset -0.5
  for (int i = 1; i <= ClockSync::kSamples; ++i) c.Add(i * 100.0, i * 100.0 + 10 + 7, i * 100.0 + 20);
  EXPECT_NEAR(c.BestRoundTrip(), 20, 1e-9);
  EXPECT_NEAR(c.Offset(), 7, 1e-9);
}

TEST(ClockSyncTest, ADriftingClockIsFollowed) {
  // A phone's clock 1 % fast behind a 60 ms link each way, pinged once a
  // second: its time at the game's time t is 3000 + 1.01 t.
  auto phone_at = [](double t) { return 3000 + 1.01 * t; };
  ClockSync c;
  for (int i = 0; i < ClockSync::kSamples; ++i) {
    double sent = 1000.0 * i;
    c.Add(sent, phone_at(sent + 60), sent + 120);
  }
  EXPECT_NEAR(c.Drift(), 0.01, 1e-6);
  // A press made at the game's time 15500 arrives 60 ms later.
  EXPECT_NEAR(c.ToGame(phone_at(15500), 15560), 15500, 1.0);
  // Without the drift the offset of the best sample (all alike here) would
  // be off by up to 150 ms.
}

TEST(ClockSyncTest, AFreshSampleOutweighsAnOldOneOfAShorterTrip) {
  ClockSync c;
  c.Add(0, 0 + 2 + 100, 4);  // 4 ms round trip, offset 100
  // Ten seconds later the offset is 130 (the clock moved), seen over 10 ms trips.
  c.Add(10000, 10000 + 5 + 130, 10010);
  EXPECT_NEAR(c.BestRoundTrip(), 10, 1e-9);
}

// Two phones: 0 behind a slow link (60 ms each way), 1 on a fast one.
BuzzArbiter TwoPhones() {
  BuzzArbiter a;
  a.SetPhone(0, true, 1, 60);
  a.SetPhone(1, true, 2, 1);
  a.OfferBegan(1000);
  return a;
}

TEST(BuzzArbiterTest, TheEarlierPressWinsThoughItArrivesLater) {
  BuzzArbiter a = TwoPhones();
  // Phone 1 presses at 1100, phone 2 at 1130; phone 2's press is there first.
  ASSERT_TRUE(a.Press(1, 1130, 1131));
  EXPECT_EQ(a.Release(1131), 0);  // held: a press from phone 1 may be on its way
  double due = a.DueAt();
  EXPECT_LE(due, 1131 + BuzzArbiter::kMaxHoldMs);
  ASSERT_TRUE(a.Press(0, 1100, 1160));
  EXPECT_EQ(a.Release(1160), 1);  // the earliest, and nothing can be earlier now
  EXPECT_EQ(a.Winner(), 0);
  EXPECT_FALSE(a.Press(1, 1131, 1161));  // the offer is decided
  EXPECT_LT(a.DueAt(), 0);
}

TEST(BuzzArbiterTest, ALoneSlowPhoneIsNotHeldForItself) {
  BuzzArbiter a = TwoPhones();
  ASSERT_TRUE(a.Press(0, 1100, 1160));
  // Only the fast phone could still have an earlier press on its way, for
  // 1 ms and the margin: that lies before this press arrived, so it goes at once.
  EXPECT_NEAR(a.DueAt(), 1100 + 1 + BuzzArbiter::kMarginMs, 1e-9);
  EXPECT_EQ(a.Release(1160), 1);
}

TEST(BuzzArbiterTest, TheHoldIsBoundedAfterTheFirstArrival) {
  BuzzArbiter a;
  a.SetPhone(0, true, 1, 400);  // a phone on a link slower than any fair wait
  a.SetPhone(1, true, 2, 1);
  a.OfferBegan(0);
  ASSERT_TRUE(a.Press(1, 100, 101));
  EXPECT_NEAR(a.DueAt(), 101 + BuzzArbiter::kMaxHoldMs, 1e-9);
  EXPECT_EQ(a.Release(101 + BuzzArbiter::kMaxHoldMs), 2);
}

TEST(BuzzArbiterTest, PressesOutsideAnOfferAndOfPhonesWithoutAPlaceAreDropped) {
  BuzzArbiter a;
  a.SetPhone(0, true, 1, 5);
  a.SetPhone(1, true, 0, 5);
  EXPECT_FALSE(a.Press(0, 10, 10));  // no offer
  a.OfferBegan(100);
  EXPECT_FALSE(a.Press(1, 110, 110));  // no place
  EXPECT_FALSE(a.Press(7, 110, 110));
  EXPECT_FALSE(a.Press(-1, 110, 110));
  // A clock far off puts the press neither before the offer nor after its arrival.
  ASSERT_TRUE(a.Press(0, -1e9, 120));
  EXPECT_NEAR(a.PressedAt(0), 120 - 5 - BuzzArbiter::kMarginMs, 1e-9);
  a.OfferEnded();
  EXPECT_LT(a.DueAt(), 0);  // too late for the offer that ended
  EXPECT_EQ(a.Release(1e9), 0);
}

TEST(BuzzArbiterTest, APhoneThatLeavesIsNotWaitedFor) {
  BuzzArbiter a = TwoPhones();
  a.SetPhone(0, false, 0, 0);
  ASSERT_TRUE(a.Press(1, 1130, 1131));
  EXPECT_NEAR(a.DueAt(), 1130, 1e-9);
  EXPECT_EQ(a.Release(1131), 2);
}

TEST(BuzzArbiterTest, EveryOfferStartsUndecided) {
  BuzzArbiter a = TwoPhones();
  ASSERT_TRUE(a.Press(1, 1130, 1131));
  EXPECT_EQ(a.Release(1200), 2);
  a.OfferEnded();
  a.OfferBegan(5000);
  ASSERT_TRUE(a.Press(1, 5100, 5101));
  ASSERT_TRUE(a.Press(0, 5050, 5110));
  EXPECT_EQ(a.Release(5110), 1);
}

}  // namespace
