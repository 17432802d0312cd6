// SPDX-License-Identifier: MIT
// What a press on a controller, the page's touch controls or a phone means at
// each of the game's waits, judged by the one input rule, on the headless
// backend: the game's own waits read what the rule lets through.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input_rule.h"
#include "quiz/status_line.h"
#include "support.h"
#include "trace_log.h"
#include "ui/keyboard.h"
#include "ui/screen_layout.h"

namespace {

using input::GuestEvent;
using input::InputRule;
using input::SourceKind;
using test::Pc;

// A guest and a keyboard: at the first look of the game's wait the guest's
// events go to the rule; when the game then waits on an empty buffer and the
// rule has nothing for it, the keyboard types its keys, one a look.
class Guest : public pc::KeySource {
 public:
  Guest(SourceKind kind, std::vector<GuestEvent> events, std::string keyboard)
      : kind_(kind), events_(std::move(events)), keyboard_(std::move(keyboard)) {}
  void Attach(InputRule* rule) override {
    rule_ = rule;
    source_ = rule->Register(kind_, "guest");
    keys_ = rule->Register(SourceKind::Keyboard, "keyboard");
  }
  void Poll(uint64_t&, bool blocking) override {
    if (!sent_ && pc::CurrentWaitState().wait != KeyWait::None) {
      sent_ = true;
      for (const GuestEvent& e : events_) source_->Submit(e);
      if (pc::KeysWaiting() > 0) return;
    }
    if (!blocking || pc::KeysWaiting() > 0 || rule_->HasQueued()) return;
    if (typed_ >= keyboard_.size()) throw pc::HaltSignal{pc::kExitInterrupted};
    keys_->Type({pc::DosKey{static_cast<uint8_t>(keyboard_[typed_++]), 0}});
  }
  // Sends the events again at the next wait.
  void Again(std::vector<GuestEvent> events) {
    events_ = std::move(events);
    sent_ = false;
  }

 private:
  SourceKind kind_;
  std::vector<GuestEvent> events_;
  std::string keyboard_;
  std::size_t typed_ = 0;
  bool sent_ = false;
  InputRule* rule_ = nullptr;
  std::unique_ptr<InputRule::Source> source_, keys_;
};

// The codes the game read, in order.
std::string Read(const test::TraceLog& trace) {
  std::string s;
  for (const auto& e : trace.Of("key")) s += static_cast<char>(e["code"].get<int>());
  return s;
}

enum class Wait { Offer, YesNo, EndQuestion, Digits, Page, Name, PictureName, Again };

// Runs one of the game's waits in a game of two; what the game read, and for
// an offer the buzzing player, for a line what it returned, for a question
// the answer.
std::string Play(Wait wait, Pc& machine) {
  PlayerCount = 2;
  PlayerName[1] = "ANNA"_cp;
  PlayerName[2] = "BERT"_cp;
  std::string out;
  test::TraceLog trace;
  int code = machine.Run([&] {
    switch (wait) {
      case Wait::Offer:
        ShowStatusLine(true, "PARIS"_cp);
        out = "buzz " + std::to_string(BuzzingPlayer);
        break;
      case Wait::YesNo:
      case Wait::EndQuestion:
      case Wait::Again:
        DrawHeadline(wait == Wait::YesNo         ? "Die Regeln lesen? (J/N)"_cp
                     : wait == Wait::EndQuestion ? "Wollen Sie das Spiel beenden? (J/N)"_cp
                                                 : "Noch ein Spielchen? (Ja/Nein)"_cp);
        out = AskYesNo() ? "yes" : "no";
        break;
      case Wait::Digits:
        ShowStatusLine(false, "Wieviele Personen? (1-3)"_cp);
        WaitKey();
        out = std::string(1, LastKey);
        break;
      case Wait::Page:
        DrawHeadline("Punkte"_cp);
        ShowStatusLine(false, "Weiter mit einer Taste"_cp);
        WaitKey();
        out = std::string(1, LastKey);
        break;
      case Wait::Name: out = "line " + InputLine("1. "_cp).utf8(); break;
      case Wait::PictureName: out = "line " + InputLine("ein(e) "_cp).utf8(); break;
    }
  });
  return code == -1 ? out + " | read " + Read(trace) : "halted " + std::to_string(code);
}

// The keyboard's keys that end a wait whatever the guest did: a lower-case
// answer, a key that no guest sends, Enter.
std::string KeyboardFor(Wait wait) {
  switch (wait) {
    case Wait::YesNo:
    case Wait::EndQuestion:
    case Wait::Again: return "n";
    case Wait::Digits:
    case Wait::Page: return "x";
    case Wait::Name:
    case Wait::PictureName: return "\r";
    case Wait::Offer: return "";
  }
  return "";
}

struct Case {
  const char* what;
  Wait wait;
  GuestEvent event;
  const char* expected;
  const char* phone = nullptr;  // a phone's outcome, where it differs
};

TEST(InputRule, WhatEachPressMeansAtEachWait) {
  const GuestEvent buzz = GuestEvent::Buzz(2), yes = GuestEvent::Yes(), no = GuestEvent::No(),
                   letter = GuestEvent::Line("q", false), line = GuestEvent::Line("anna", true),
                   digit = GuestEvent::Digit('2'), key = GuestEvent::AnyKey();
  const Case cases[] = {
      {"an offer: the buzz is its player's key", Wait::Offer, buzz, "buzz 2 | read N"},
      {"an offer: a no is not player 2's buzz", Wait::Offer, no, "buzz -1 | read "},
      {"an offer: a yes means nothing", Wait::Offer, yes, "buzz -1 | read "},
      {"an offer: a letter means nothing", Wait::Offer, letter, "buzz -1 | read "},
      {"an offer: a line means nothing", Wait::Offer, line, "buzz -1 | read "},
      {"an offer: a player of no game does not buzz", Wait::Offer, GuestEvent::Buzz(3), "buzz -1 | read "},
      {"a question: a buzz is a key, never a no", Wait::YesNo, buzz, "no | read \tn"},
      {"a question: yes", Wait::YesNo, yes, "yes | read J"},
      {"a question: no", Wait::YesNo, no, "no | read N"},
      {"a question: a letter means nothing", Wait::YesNo, letter, "no | read n"},
      {"a question: a line means nothing", Wait::YesNo, line, "no | read n"},
      {"the question after Escape: a buzz", Wait::EndQuestion, buzz, "no | read \tn"},
      {"the question after Escape is the keyboard's", Wait::EndQuestion, yes, "yes | read J",
       "no | read n"},
      {"the question after Escape: no", Wait::EndQuestion, no, "no | read N", "no | read n"},
      {"the question after Escape: a letter", Wait::EndQuestion, letter, "no | read n"},
      {"another game: a buzz never ends the evening", Wait::Again, buzz, "no | read \tn"},
      {"another game: yes", Wait::Again, yes, "yes | read J"},
      {"another game: no", Wait::Again, no, "no | read N"},
      {"another game: a line", Wait::Again, line, "no | read n"},
      {"digits: a buzz is a key", Wait::Digits, buzz, "\t | read \t"},
      {"digits: the digit asked for", Wait::Digits, digit, "2 | read 2"},
      {"digits: one not asked for", Wait::Digits, GuestEvent::Digit('4'), "x | read x"},
      {"digits: a yes is no digit", Wait::Digits, yes, "x | read x"},
      {"digits: a no", Wait::Digits, no, "x | read x"},
      {"digits: a letter", Wait::Digits, letter, "x | read x"},
      {"digits: a line", Wait::Digits, line, "x | read x"},
      {"a page: a buzz turns it", Wait::Page, buzz, "\t | read \t"},
      {"a page: a key turns it", Wait::Page, key, "\t | read \t"},
      {"a page: a yes turns it", Wait::Page, yes, "\t | read \t"},
      {"a page: a no turns it, as a key", Wait::Page, no, "\t | read \t"},
      {"a page: a digit turns it, as a key", Wait::Page, digit, "\t | read \t"},
      {"a page: a letter", Wait::Page, letter, "x | read x"},
      {"a page: a line", Wait::Page, line, "x | read x"},
      {"a name: a buzz is no letter", Wait::Name, buzz, "line  | read \t\r"},
      {"a name: a yes is no letter", Wait::Name, yes, "line  | read \r"},
      {"a name: a no is no letter", Wait::Name, no, "line  | read \r"},
      {"a name: a letter typed in the field", Wait::Name, letter, "line Q | read q\r"},
      {"a name: a line, with its Enter", Wait::Name, line, "line ANNA | read anna\r"},
      {"a name: a digit is no letter", Wait::Name, digit, "line  | read \r"},
      {"the picture's name: a buzz", Wait::PictureName, buzz, "line  | read \t\r"},
      {"the picture's name: a no", Wait::PictureName, no, "line  | read \r"},
      {"the picture's name: a letter", Wait::PictureName, letter, "line Q | read q\r"},
      {"the picture's name: a line", Wait::PictureName, GuestEvent::Line("Dogge", true),
       "line DOGGE | read Dogge\r"},
  };
  for (SourceKind kind : {SourceKind::Controller, SourceKind::Touch, SourceKind::Phone}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(input::KindName(kind)) + ": " + c.what);
      Pc machine(pc::Adapter::EGA, ".", "");
      machine.EnterGraphics();
      machine.backend().SetKeys(std::make_unique<Guest>(kind, std::vector<GuestEvent>{c.event}, KeyboardFor(c.wait)));
      EXPECT_EQ(Play(c.wait, machine), kind == SourceKind::Phone && c.phone ? c.phone : c.expected);
    }
  }
}

// The rule for the keyboard is no rule: it types what it types, also a
// player's key at a question.
TEST(InputRule, TheKeyboardTypesWhatItTypes) {
  Pc machine(pc::Adapter::EGA, ".", "N\n");
  machine.EnterGraphics();
  EXPECT_EQ(Play(Wait::Again, machine), "no | read N");
  auto keyboard = machine.backend().input().Register(SourceKind::Keyboard, "keyboard");
  EXPECT_EQ(keyboard->Submit(GuestEvent::Yes()), input::Outcome::Dropped) << "the keyboard presses no buzzers";
}

// Escape is the room's: a pad and the page stop the game, a guest's phone cannot.
TEST(InputRule, EscapeIsTheRoomsAtAnyMoment) {
  for (SourceKind kind : {SourceKind::Controller, SourceKind::Touch, SourceKind::Phone}) {
    SCOPED_TRACE(input::KindName(kind));
    Pc machine(pc::Adapter::EGA, ".", "");
    machine.EnterGraphics();
    auto source = machine.backend().input().Register(kind, "guest");
    source->Submit(GuestEvent::Escape());  // the game is busy: no wait
    EXPECT_EQ(pc::KeysWaiting(), kind == SourceKind::Phone ? 0 : 1);
  }
}

// A line longer than the type-ahead buffer comes whole, at the game's pace,
// with its Enter; of 30 letters the game's line takes its 18.
TEST(InputRule, ALongLineArrivesWhole) {
  struct {
    const char* what;
    const char* line;
    const char* name;
  } cases[] = {
      {"15 letters", "abcdefghijklmno", "ABCDEFGHIJKLMNO"},
      {"18 letters", "Jürgen Schmidtbaur", "JüRGEN SCHMIDTBAUR"},
      {"30 letters, of which the line takes 18", "abcdefghijklmnopqrstuvwxyzabcd", "ABCDEFGHIJKLMNOPQR"},
      {"digits and signs are left out as the line refuses them", "R2-D2 & C-3PO", "RD  CPO"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pc machine(pc::Adapter::EGA, ".", "");
    machine.EnterGraphics();
    machine.backend().SetKeys(
        std::make_unique<Guest>(SourceKind::Phone, std::vector<GuestEvent>{GuestEvent::Line(c.line, true)}, ""));
    std::string name;
    ASSERT_EQ(machine.Run([&] { name = InputLine("1. "_cp).utf8(); }), -1) << "its Enter came";
    EXPECT_EQ(name, c.name);
  }
}

// Select all and paste, or an autocorrection: the page's field changes by
// many keys at once; the game gets them all, and its line and the field agree.
TEST(InputRule, ABurstFromThePageArrivesWhole) {
  Pc machine(pc::Adapter::EGA, ".", "");
  machine.EnterGraphics();
  machine.backend().SetKeys(
      std::make_unique<Guest>(SourceKind::Touch, std::vector<GuestEvent>{GuestEvent::Line("anna", false)}, ""));
  std::string name;
  int code = machine.Run([&] { name = InputLine("1. "_cp).utf8(); });
  // An edit has no Enter: the run stops where the keyboard has none either.
  EXPECT_EQ(code, pc::kExitInterrupted);
  EXPECT_EQ(pc::CurrentWaitState().status.utf8(), "1. Anna_");

  // The field goes from "anna" to 18 other letters: 4 Backspaces and 18 keys.
  Pc again(pc::Adapter::EGA, ".", "");
  again.EnterGraphics();
  again.backend().SetKeys(std::make_unique<Guest>(
      SourceKind::Touch,
      std::vector<GuestEvent>{GuestEvent::Line("anna", false), GuestEvent::Line("Friedrich Schiller", false)}, ""));
  code = again.Run([&] { name = InputLine("1. "_cp).utf8(); });
  EXPECT_EQ(code, pc::kExitInterrupted);
  EXPECT_EQ(pc::CurrentWaitState().status.utf8(), "1. Friedrich Schiller_") << "the field and the game agree";

  Pc done(pc::Adapter::EGA, ".", "");
  done.EnterGraphics();
  done.backend().SetKeys(std::make_unique<Guest>(
      SourceKind::Touch,
      std::vector<GuestEvent>{GuestEvent::Line("anna", false), GuestEvent::Line("Friedrich Schiller", false),
                              GuestEvent::Line("Friedrich Schiller", true)},
      ""));
  ASSERT_EQ(done.Run([&] { name = InputLine("1. "_cp).utf8(); }), -1);
  EXPECT_EQ(name, "FRIEDRICH SCHILLER");
}

// Two lines from one phone, at once: the first is the name asked for, the
// second was made for the same prompt and goes with it; the next player's
// name is the next player's.
TEST(InputRule, TwoLinesFromOnePhoneGiveOneName) {
  Pc machine(pc::Adapter::EGA, ".", "");
  machine.EnterGraphics();
  machine.backend().SetKeys(std::make_unique<Guest>(
      SourceKind::Phone, std::vector<GuestEvent>{GuestEvent::Line("anna", true), GuestEvent::Line("bert", true)},
      "cleo\r"));
  std::string first, second;
  ASSERT_EQ(machine.Run([&] {
    first = InputLine("1. "_cp).utf8();
    second = InputLine("2. "_cp).utf8();
  }),
            -1);
  EXPECT_EQ(first, "ANNA");
  EXPECT_EQ(second, "CLEO") << "the keyboard typed player 2's name";
}

// A press names the wait it was made for: one for an earlier offer, or for a
// wait the game has not shown yet, counts for none.
TEST(InputRule, APressCountsOnlyForItsOffer) {
  Pc machine(pc::Adapter::EGA, ".", "");
  machine.EnterGraphics();
  PlayerCount = 2;
  InputRule& rule = machine.backend().input();
  auto phone = rule.Register(SourceKind::Phone, "phone 1");
  int64_t first_offer = -1;
  struct Spy : pc::KeySource {
    std::function<void()> at_look;
    void Poll(uint64_t&, bool) override { at_look(); }
  };
  auto spy = std::make_unique<Spy>();
  std::vector<input::Outcome> outcomes;
  bool second = false;
  spy->at_look = [&] {
    pc::WaitState s = pc::CurrentWaitState();
    if (s.wait != KeyWait::Offer) return;
    if (!second) {
      if (first_offer < 0) first_offer = s.serial;
      return;
    }
    if (!outcomes.empty()) return;
    outcomes.push_back(phone->Submit(GuestEvent::Buzz(1, first_offer)));
    outcomes.push_back(phone->Submit(GuestEvent::Buzz(1, s.serial + 5)));
  };
  machine.backend().SetKeys(std::move(spy));
  int16_t buzz = 0;
  ASSERT_EQ(machine.Run([&] {
    ShowStatusLine(true, "ROM"_cp);
    second = true;
    ShowStatusLine(true, "PARIS"_cp);
    buzz = BuzzingPlayer;
  }),
            -1);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0], input::Outcome::Dropped) << "made for the earlier offer";
  EXPECT_EQ(outcomes[1], input::Outcome::Dropped) << "made for a wait not yet shown";
  EXPECT_EQ(buzz, -1);
}

// A key script speaks for the buzzers too, and the rule judges them as in
// the window: a phone's name, then the page's buzzer at a page.
TEST(InputRule, AKeyScriptSpeaksForTheBuzzers) {
  Pc machine(pc::Adapter::EGA, ".", "!phone1 line jürgen\n!touch buzz 1\n");
  machine.EnterGraphics();
  std::string name;
  ASSERT_EQ(machine.Run([&] {
    name = InputLine("1. "_cp).utf8();
    WaitKey();
  }),
            -1);
  EXPECT_EQ(name, "JüRGEN");
  EXPECT_EQ(LastKey, '\t');
  EXPECT_TRUE(machine.ScriptDone());
}

}  // namespace
