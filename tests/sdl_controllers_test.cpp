// Controllers as the players' buzzers, on the real window backend (dummy video
// driver) with SDL's virtual joysticks standing in for the devices.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "shared/globals.h"
#include "app/main_sequence.h"
#include "platform/pc/cp437.h"
#include "platform/pc/buzzer.h"
#include "platform/pc/machine.h"
#include "launcher/runner.h"
#include "platform/sdl/controllers.h"
#include "platform/sdl/sdl_backend.h"
#include "quiz/status_line.h"
#include "support.h"
#include "trace_log.h"

namespace {

using Clock = std::chrono::steady_clock;

// One virtual device. Planned presses are made from SDL's update of the
// device, on the thread that pumps the events, so they come in the order planned.
class Virtual {
 public:
  enum Kind { Pad, PartySet, Stick };
  Virtual(Kind kind, const std::string& name) : name_(name) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    if (kind == Pad) {
      desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
      desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
      desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
      desc.naxes = SDL_CONTROLLER_AXIS_MAX;
      desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    } else {
      desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
      desc.nbuttons = kind == PartySet ? 20 : 4;
      desc.naxes = kind == PartySet ? 0 : 2;
    }
    desc.name = name_.c_str();
    desc.userdata = this;
    desc.Update = [](void* self) { static_cast<Virtual*>(self)->Update(); };
    desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
      if (low || high) ++static_cast<Virtual*>(self)->rumbles;
      return 0;
    };
    desc.SetLED = [](void* self, Uint8 r, Uint8 g, Uint8 b) {
      static_cast<Virtual*>(self)->led = r << 16 | g << 8 | b;
      return 0;
    };
    desc.SetPlayerIndex = [](void* self, int index) { static_cast<Virtual*>(self)->player_index = index; };
    int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    joy_ = SDL_JoystickOpen(index);
    EXPECT_NE(joy_, nullptr) << SDL_GetError();
    id = SDL_JoystickInstanceID(joy_);
    if (kind == Pad) Trigger(false);
  }
  ~Virtual() { Unplug(); }

  void Set(int button, bool down) { SDL_JoystickSetVirtualButton(joy_, button, down ? 1 : 0); }
  void Trigger(bool down) {
    SDL_JoystickSetVirtualAxis(joy_, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                               down ? SDL_JOYSTICK_AXIS_MAX : SDL_JOYSTICK_AXIS_MIN);
  }
  // Called at every update of the device, before the planned presses.
  std::function<void()> on_update;
  // Presses button at the first update at which `when` holds.
  void Plan(int button, std::function<bool()> when) { plans_.push_back({button, std::move(when)}); }
  void Unplug() {
    if (!joy_) return;
    SDL_JoystickClose(joy_);
    joy_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }

  SDL_JoystickID id = -1;
  int rumbles = 0, led = -1, player_index = -2;
  Clock::time_point pressed_at{};  // when a planned press was made
  // The program's own clock, to set a press beside the game's trace; and
  // what it said when the last planned press was made.
  std::function<uint64_t()> program_clock;
  uint64_t pressed_program_ms = 0;

 private:
  struct Planned {
    int button;
    std::function<bool()> when;
  };
  void Update() {
    if (on_update) on_update();
    for (auto it = plans_.begin(); it != plans_.end();) {
      if (it->when()) {
        Set(it->button, true);
        pressed_at = Clock::now();
        if (program_clock) pressed_program_ms = program_clock();
        it = plans_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::string name_;
  SDL_Joystick* joy_ = nullptr;
  std::vector<Planned> plans_;
};

class Buzzers : public ::testing::Test {
 protected:
  void Start(const std::vector<std::string>& mappings = {}) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    launcher::Options opts;
    opts.mute = true;
    for (const std::string& m : mappings) {
      pc::BuzzerMapping b;
      std::string error;
      ASSERT_TRUE(launcher::ParseBuzzerMapping(m, &b, &error)) << error;
      opts.buzzers.push_back(b);
    }
    std::string error;
    backend_ = pc::MakeSdlBackend(opts, &error);
    ASSERT_TRUE(backend_) << error;
    pc::ResetMachine(pc::Adapter::VGA, backend_.get());
    // A game of three: every player's buzz counts.
    Str names[4];
    int16_t scores[4] = {};
    AnnounceStatus(Str(), 3, names, scores);
  }
  void TearDown() override {
    devices_.clear();
    pc::ResetMachine(pc::Adapter::VGA, nullptr);
    backend_.reset();
    unsetenv("SDL_VIDEODRIVER");
  }
  Virtual& Plug(Virtual::Kind kind, const std::string& name) {
    devices_.push_back(std::make_unique<Virtual>(kind, name));
    Look();
    return *devices_.back();
  }
  // The program looks at the keyboard a few times without reading, as during an offer.
  static void Look() {
    for (int i = 0; i < 3; ++i) KeyPressed();
  }
  // Looks, then reads what was typed.
  static std::string Typed() {
    Look();
    std::string s;
    while (KeyPressed()) s += ReadKey();
    return s;
  }
  // A press and its release while the game is busy (no offer, no wait for a
  // key); then the game reads what it typed and goes on.
  static std::string Click(Virtual& v, int button) {
    v.Set(button, true);
    Look();
    v.Set(button, false);
    std::string s = Typed();
    Delay(1);
    return s;
  }
  // A press and its release while an answer is on offer.
  static std::string ClickDuringOffer(Virtual& v, int button) {
    AnnounceWait(KeyWait::Offer);
    v.Set(button, true);
    Look();
    v.Set(button, false);
    Look();
    std::string s;
    while (KeyPressed()) s += ReadKey();
    AnnounceWait(KeyWait::None);
    Delay(1);
    return s;
  }
  // What a press and its release while an answer is on offer typed (the
  // player's key of a buzz).
  static std::string Buzz(Virtual& v, int button) { return ClickDuringOffer(v, button); }
  // A press while the game waits for a yes or a no.
  static char PressWhileWaiting(Virtual& v, int button) {
    AnnounceWait(KeyWait::YesNo);
    v.Plan(button, [] { return true; });
    char c = ReadKey();
    AnnounceWait(KeyWait::None);
    v.Set(button, false);
    Look();
    return c;
  }
  static std::string ReleaseAndFlush(const std::vector<Virtual*>& all) {
    for (Virtual* v : all)
      for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) v->Set(b, false);
    Delay(50);
    std::string s;
    while (KeyPressed()) s += ReadKey();
    return s;
  }

  // The graphics screen of a game of two, ready for the game's offers.
  static void StartOffers() {
    RegisterGraphicsDrivers();
    RegisterBGIfont(TriplexFontProc);
    StartGraphics();
    PlayerCount = 2;
    LastKey = 0;
  }
  // The codes the game read, in order, from a trace.
  static std::string Read(const test::TraceLog& trace) {
    std::string s;
    for (const auto& e : trace.Of("key")) s += static_cast<char>(e["code"].get<int>());
    return s;
  }

  std::unique_ptr<pc::Backend> backend_;
  std::list<std::unique_ptr<Virtual>> devices_;
};

constexpr int kX = SDL_CONTROLLER_BUTTON_X;

TEST_F(Buzzers, ControllersConnectedInTurnArePlayersOneTwoThree) {
  Start();
  Virtual& a = Plug(Virtual::Pad, "pad one");
  Virtual& b = Plug(Virtual::Pad, "pad two");
  Virtual& c = Plug(Virtual::Pad, "pad three");
  Virtual& d = Plug(Virtual::Pad, "pad four");
  EXPECT_EQ(Buzz(b, kX), "N");  // controller 2 is player 2
  EXPECT_EQ(Buzz(a, kX), "Y");
  EXPECT_EQ(Buzz(c, kX), "+");
  EXPECT_EQ(Buzz(d, kX), "") << "a fourth controller has no player";
  EXPECT_EQ(Click(a, kX), "") << "a buzz counts only for an offer";
  // SDL's player index counts from 0; each player's light has its own colour.
  EXPECT_EQ(a.player_index, 0);
  EXPECT_EQ(b.player_index, 1);
  EXPECT_EQ(c.player_index, 2);
  EXPECT_EQ(d.player_index, -1);
  EXPECT_NE(a.led, b.led);
  EXPECT_NE(b.led, c.led);
  EXPECT_GT(a.led, 0);
}

struct ButtonCase {
  const char* what;
  int button;
  const char* busy;   // typed while the game is busy (drawing, a pause): only Escape
  const char* offer;  // typed while an answer is on offer
  char waiting;       // typed while it waits for a key; 0 for nothing
};

// While an answer is on offer there is nothing to say yes or no to: every
// button but Escape's is the player's buzzer. At a yes/no question each keeps
// its meaning, and a buzz is "a key"; in between only Escape counts.
TEST_F(Buzzers, GameControllerButtons) {
  const ButtonCase cases[] = {
      {"X buzzes", SDL_CONTROLLER_BUTTON_X, "", "Y", '\t'},
      {"Y buzzes", SDL_CONTROLLER_BUTTON_Y, "", "Y", '\t'},
      {"a shoulder buzzes", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "", "Y", '\t'},
      {"A is yes when asked, a buzz during an answer", SDL_CONTROLLER_BUTTON_A, "", "Y", 'J'},
      {"B is no when asked, a buzz during an answer", SDL_CONTROLLER_BUTTON_B, "", "Y", 'N'},
      {"Back is Escape", SDL_CONTROLLER_BUTTON_BACK, "\x1b", "\x1b", '\x1b'},
      {"Start is a key, a buzz during an answer", SDL_CONTROLLER_BUTTON_START, "", "Y", '\t'},
      {"the pad's cross buzzes during an answer", SDL_CONTROLLER_BUTTON_DPAD_UP, "", "Y", 0},
  };
  Start();
  Virtual& pad = Plug(Virtual::Pad, "pad");
  Plug(Virtual::Pad, "pad two");
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Click(pad, c.button), c.busy);
    EXPECT_EQ(ClickDuringOffer(pad, c.button), c.offer);
    if (c.waiting) {
      EXPECT_EQ(PressWhileWaiting(pad, c.button), c.waiting);
    }
    EXPECT_EQ(Typed(), "");
  }
  AnnounceWait(KeyWait::Offer);
  pad.Trigger(true);
  EXPECT_EQ(Typed(), "Y") << "a trigger pulled buzzes";
  pad.Trigger(false);
  EXPECT_EQ(Typed(), "");
  AnnounceWait(KeyWait::None);
  devices_.back()->Set(SDL_CONTROLLER_BUTTON_B, true);
  AnnounceWait(KeyWait::Offer);
  EXPECT_EQ(Typed(), "N") << "the second pad is player 2's";
  AnnounceWait(KeyWait::None);
  devices_.back()->Set(SDL_CONTROLLER_BUTTON_B, false);
  EXPECT_EQ(Typed(), "");
}

TEST_F(Buzzers, PartySetGivesOneHandsetToEachPlayer) {
  Start();
  Virtual& set = Plug(Virtual::PartySet, "Buzz");
  EXPECT_EQ(Buzz(set, 0), "Y");
  EXPECT_EQ(Buzz(set, 5), "N");
  EXPECT_EQ(Buzz(set, 10), "+");
  EXPECT_EQ(Buzz(set, 15), "") << "the fourth handset has no player";
  EXPECT_EQ(Click(set, 12), "") << "green answers only when asked";
  EXPECT_EQ(ClickDuringOffer(set, 12), "+") << "during an answer green buzzes";
  EXPECT_EQ(ClickDuringOffer(set, 8), "N") << "and so does orange";
  EXPECT_EQ(ClickDuringOffer(set, 1), "Y") << "and yellow";
  EXPECT_EQ(ClickDuringOffer(set, 9), "\x1b") << "blue is always Escape";
  EXPECT_EQ(PressWhileWaiting(set, 12), 'J');
  EXPECT_EQ(PressWhileWaiting(set, 8), 'N') << "orange is no";
  EXPECT_EQ(PressWhileWaiting(set, 5), '\t') << "the red button never answers";
  EXPECT_EQ(Click(set, 4), "\x1b") << "blue is Escape";
}

TEST_F(Buzzers, MappingWins) {
  // Player 3 on the first handset's red button of the set at joystick 0;
  // player 2 on button 3 of the plain joystick at number 1.
  Start({"3=0:0", "2=1:3"});
  Virtual& set = Plug(Virtual::PartySet, "Buzz");
  Virtual& stick = Plug(Virtual::Stick, "arcade box");
  Virtual& pad = Plug(Virtual::Pad, "pad");
  EXPECT_EQ(Buzz(set, 0), "+");
  EXPECT_EQ(Buzz(set, 5), "") << "a mapped device buzzes only with its mapped buttons";
  EXPECT_EQ(Buzz(stick, 3), "N");
  EXPECT_EQ(Buzz(stick, 0), "");
  EXPECT_EQ(Buzz(pad, kX), "Y") << "the players of mappings are not given to others";
}

TEST_F(Buzzers, AControllerPulledOutAndInAgainKeepsItsPlayer) {
  Start();
  auto a = std::make_unique<Virtual>(Virtual::Pad, "pad one");
  Virtual& b = Plug(Virtual::Pad, "pad two");
  Look();
  a->Unplug();
  Look();
  Virtual& c = Plug(Virtual::Pad, "pad three");
  EXPECT_EQ(Buzz(c, kX), "+") << "player 1 is kept for the one who left";
  a = std::make_unique<Virtual>(Virtual::Pad, "pad one");
  Look();
  EXPECT_EQ(Buzz(*a, kX), "Y");
  EXPECT_EQ(Buzz(b, kX), "N");
}

TEST_F(Buzzers, AHeldButtonGivesOneKey) {
  Start();
  Virtual& pad = Plug(Virtual::Pad, "pad");
  AnnounceWait(KeyWait::Offer);
  pad.Set(kX, true);
  auto until = Clock::now() + std::chrono::milliseconds(800);  // past any typematic delay
  std::string typed;
  while (Clock::now() < until) {
    typed += Typed();
    Delay(20);
  }
  pad.Set(kX, false);
  typed += Typed();
  AnnounceWait(KeyWait::None);
  EXPECT_EQ(typed, "Y");
}

// Two presses of one offer that both wait before the game reads are both
// typed, in the order they were made; the offer then reads both and gives the
// answer to the one read first, as it does with two keys typed on the keyboard.
TEST_F(Buzzers, PressesWaitingTogetherAreTypedInTurnAndTheFirstCounts) {
  Start();
  Virtual& a = Plug(Virtual::Pad, "pad one");
  Virtual& b = Plug(Virtual::Pad, "pad two");
  StartOffers();
  struct Case {
    Virtual* first;
    Virtual* second;
    const char* read;
    int16_t scorer;
  };
  for (const Case& c : {Case{&a, &b, "YN", 1}, Case{&b, &a, "NY", 2}}) {
    SCOPED_TRACE(c.read);
    a.rumbles = b.rumbles = 0;
    AnnounceWait(KeyWait::Offer);
    c.first->Set(kX, true);
    Look();
    c.second->Set(kX, true);
    Look();
    test::TraceLog trace;
    ShowStatusLine(true, "DIE RICHTIGE ANTWORT"_cp);
    EXPECT_EQ(Read(trace), c.read);
    EXPECT_EQ(BuzzingPlayer, c.scorer);
    EXPECT_EQ(c.first->rumbles, 1) << "the winner's controller rumbles";
    EXPECT_EQ(c.second->rumbles, 0);
    EXPECT_EQ(ReleaseAndFlush({&a, &b}), "");
  }
}

TEST_F(Buzzers, ListsWhatIsConnected) {
  Start({"2=5:1"});
  Plug(Virtual::Pad, "pad one");
  Plug(Virtual::PartySet, "Buzz");
  // The backend's own view is what --buzzers prints; a second one sees the same devices.
  pc::Controllers list({});
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    SDL_Event e{};
    e.type = SDL_JOYDEVICEADDED;
    e.jdevice.which = i;
    list.Handle(e, nullptr);
  }
  std::string text = list.Describe();
  EXPECT_NE(text.find("joystick 0: pad one (game controller"), std::string::npos) << text;
  EXPECT_NE(text.find("player 1: X, Y"), std::string::npos) << text;
  EXPECT_NE(text.find("joystick 1: Buzz (party buzzer set, 20 buttons"), std::string::npos) << text;
  EXPECT_NE(text.find("handset 4 (buttons 15 to 19): no player"), std::string::npos) << text;
  list.CloseAll();
}

// The race in real time, through the game's own offer: player 1 presses,
// player 2 presses 50 or 20 ms after him. The second press is made only once
// the first has been, so a slow machine can delay both but never swap them.
// What the game's rule promises: the first buzz it reads owns the answer,
// however close the second came, also when both were waiting together; the
// first scores and his controller rumbles. Once it has read the first the
// offer ends at once (within 20 ms; a loaded machine may stop the program
// just then, now and again).
TEST_F(Buzzers, RaceGoesToTheFirst) {
  Start();
  Virtual& a = Plug(Virtual::Pad, "pad one");
  Virtual& b = Plug(Virtual::Pad, "pad two");
  b.program_clock = [this] { return backend_->Now(); };
  StartOffers();
  test::TraceLog trace(backend_.get());
  constexpr int kRunsEach = 5, kSlowEndsAllowed = 2;
  int slow = 0, together = 0;
  std::string runs;
  for (int apart_ms : {50, 20}) {
    for (int run = 0; run < kRunsEach; ++run) {
      SCOPED_TRACE(std::to_string(apart_ms) + " ms apart, run " + std::to_string(run));
      a.rumbles = b.rumbles = 0;
      LastKey = 0;
      auto start = Clock::now();
      auto offset = std::chrono::milliseconds(130 + 140 * run);  // somewhere in the answer
      a.Plan(kX, [=] { return Clock::now() >= start + offset; });
      b.Plan(kX, [&, apart_ms] {
        return a.pressed_at >= start && Clock::now() >= a.pressed_at + std::chrono::milliseconds(apart_ms);
      });
      trace.Clear();
      ShowStatusLine(true, "DIE RICHTIGE ANTWORT"_cp);
      int16_t scorer = BuzzingPlayer;
      ShowStatusLine(false, ""_cp);  // what the game shows next; its time is the offer's end
      for (int i = 0; i < 500 && b.pressed_at < start; ++i) Delay(10);
      ASSERT_GE(b.pressed_at, start) << "player 2 never pressed";

      // The game's own account: the player keys it read during the offer, and when.
      uint64_t first_read = 0, end = 0;
      std::string read;
      for (const auto& e : trace.events()) {
        if (e["ev"] == "status" && !e["typing"].get<bool>()) {
          end = e["t"].get<uint64_t>();
          break;
        }
        if (e["ev"] != "key") continue;
        char c = static_cast<char>(e["code"].get<int>());
        if (c != 'Y' && c != 'N') continue;
        if (read.empty()) first_read = e["t"].get<uint64_t>();
        read += c;
      }
      ASSERT_FALSE(read.empty()) << "the game read no buzz during the offer";
      ASSERT_EQ(read[0], 'Y') << "player 1 pressed first";
      EXPECT_EQ(scorer, 1) << "read: " << read;
      EXPECT_EQ(a.rumbles, 1);
      EXPECT_EQ(b.rumbles, 0);
      runs += std::to_string(apart_ms) + " ms apart: read " + read + " at " + std::to_string(first_read) +
              " ms, second pressed at " + std::to_string(b.pressed_program_ms) + " ms, offer ended at " +
              std::to_string(end) + " ms\n";
      ReleaseAndFlush({&a, &b});
      if (read.size() > 1) ++together;
      if (end - first_read > 20) ++slow;
    }
  }
  EXPECT_LE(slow, kSlowEndsAllowed) << "the offer went on after the first buzz was read:\n" << runs;
  RecordProperty("runs_read_together", together);
  RecordProperty("runs_slow_to_end", slow);
  RecordProperty("runs", runs);
}

// Three people with controllers play a whole game in real time; the keyboard
// only types the number of players, the names, the level and the guess.
TEST_F(Buzzers, AWholeGameWithControllersInTheirHands) {
  test::TempDir dir;
  test::WriteMinimalContent(dir);
  pc::SetContentDir(dir.path());
  Start();
  Virtual& anna = Plug(Virtual::Pad, "pad one");
  Virtual& bert = Plug(Virtual::Pad, "pad two");
  Virtual& cleo = Plug(Virtual::Pad, "pad three");
  test::TraceLog trace;

  // The players watch the screen: what was shown last, and how long ago.
  std::size_t seen = 0;
  auto last_change = Clock::now(), last_act = Clock::now(), start = Clock::now();
  std::string status, headline, page, typed_by_keyboard;
  bool typing = false, buzz_due = false;
  Virtual* holding = nullptr;
  int holding_button = 0;
  auto press = [&](Virtual& v, int button) {
    v.Set(button, true);
    holding = &v;
    holding_button = button;
    last_act = Clock::now();
  };
  auto type = [&](const std::string& keys) {
    for (char c : keys) pc::PushKey(static_cast<uint8_t>(c));
    typed_by_keyboard += keys;
    last_act = Clock::now();
  };
  anna.on_update = [&] {
    auto now = Clock::now();
    if (now > start + std::chrono::seconds(90)) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);  // a player gives up: the run ends with 130
      return;
    }
    const auto& ev = trace.events();
    bool fresh = ev.size() != seen;
    for (; seen < ev.size(); ++seen) {
      const auto& e = ev[seen];
      std::string s = e.value("s", "");
      if (e["ev"] == "headline") headline = s;
      if (e["ev"] == "status") {
        status = s, typing = e["typing"];
        // Bert buzzes on the right answer, even if the offer began while a
        // button was still held.
        buzz_due = typing && ((headline.find("Frankreich") != std::string::npos &&
                               status.find("Paris") != std::string::npos) ||
                              (headline.find("Italien") != std::string::npos &&
                               status.find("Rom") != std::string::npos));
      }
      if (e["ev"] == "line") page += s + "\n";
      if (e["ev"] == "clrscr" || e["ev"] == "initgraph") page.clear();
      last_change = now;
    }
    if (holding && now > last_act + std::chrono::milliseconds(40)) {
      holding->Set(holding_button, false);
      holding = nullptr;
    }
    if (holding) return;
    if (buzz_due) {
      buzz_due = false;
      press(bert, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
      return;
    }
    if (fresh && !typing) {
      if (status == "1. _") return type("ANNA\r");
      if (status == "2. _") return type("BERT\r");
      if (status == "3. _") return type("CLEO\r");
      if (status == "ein(e) _") return type("hund\r");
    }
    // During an answer every button buzzes: the others keep their hands still.
    if (typing) return;
    // Everything else waits for a key: answer it once the screen is still.
    if (now < last_change + std::chrono::milliseconds(300) ||
        now < last_act + std::chrono::milliseconds(300))
      return;
    if (status == "Wieviele Personen? (1-3)" && headline.empty()) return type("3");
    if (headline == "Welchen Schwierigkeitsgrad? (1-5)") return type("1");
    if (headline == "Noch ein Spielchen? (Ja/Nein)") return press(cleo, SDL_CONTROLLER_BUTTON_B);
    if (page.find("(Ja/Nein)") != std::string::npos) return press(anna, SDL_CONTROLLER_BUTTON_A);
    press(anna, SDL_CONTROLLER_BUTTON_START);  // a page, a table, the points
  };

  int code = -1;
  try {
    MainSequence();
  } catch (const pc::HaltSignal& h) {
    code = h.code;
  }
  anna.on_update = nullptr;
  pc::SetContentDir(".");
  std::string last;
  for (std::size_t i = trace.events().size() > 30 ? trace.events().size() - 30 : 0;
       i < trace.events().size(); ++i)
    last += trace.events()[i].dump() + "\n";
  EXPECT_EQ(code, 0) << "the last events:\n" << last;
  EXPECT_EQ(PlayerCount, 3);
  EXPECT_EQ(PlayerScore[1], 0);
  EXPECT_GT(PlayerScore[2], 2) << "two points for the answer, some for the picture";
  EXPECT_EQ(PlayerScore[3], 0);
  EXPECT_EQ(typed_by_keyboard, "3ANNA\rBERT\rCLEO\r1hund\r");
  EXPECT_EQ(bert.rumbles, 1);
  auto took = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
  RecordProperty("seconds", std::to_string(took));
}

}  // namespace
