// SPDX-License-Identifier: MIT
#include "platform/sdl/controllers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace pc {

using input::GuestEvent;
using input::Outcome;

namespace {

// Players who come back later find their number waiting; a table of this
// many absent devices is enough for any party.
constexpr std::size_t kRememberedDevices = 16;
// Two thresholds keep a trigger held near one of them from buzzing repeatedly: after a press above
// 16000, a value of 12000 changes nothing, and only one below 8000 arms it again.
constexpr Sint16 kTriggerPressed = 16000, kTriggerReleased = 8000;
constexpr Uint16 kRumbleLow = 0x5000, kRumbleHigh = 0xC000;
constexpr Uint32 kRumbleMs = 150;

struct Rgb {
  Uint8 r, g, b;
};
// Indexed by player number; entry 0 is the dim light of a pad without a player.
constexpr Rgb kPlayerLight[4] = {{24, 24, 24}, {0, 64, 255}, {255, 32, 0}, {0, 200, 40}};

// The buttons that buzz when no answer is on offer. A, B, Start and Back are left out because
// ControllerButton gives them meanings of their own.
bool IsBuzzButton(int b) {
  return b == SDL_CONTROLLER_BUTTON_X || b == SDL_CONTROLLER_BUTTON_Y ||
         b == SDL_CONTROLLER_BUTTON_LEFTSHOULDER || b == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
}

std::string Lower(std::string s) {
  // The cast to unsigned char matters: tolower is undefined for a negative char, which a device
  // name outside ASCII can contain.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string PlayerText(int p) { return p ? "player " + std::to_string(p) : "no player"; }

}  // namespace

Controllers::Controllers(std::vector<BuzzerMapping> mappings) : mappings_(std::move(mappings)) {}

Controllers::~Controllers() { CloseAll(); }

// A pad owns the joystick behind it, so only one of the two is closed. Clearing the list lets the
// destructor run after an explicit call without closing anything twice.
void Controllers::CloseAll() {
  for (Device& d : devices_) {
    if (d.pad) SDL_GameControllerClose(d.pad);
    else if (d.joy) SDL_JoystickClose(d.joy);
  }
  devices_.clear();
}

// The pointer goes into devices_, so it must not be kept across an Add or Remove.
Controllers::Device* Controllers::Find(SDL_JoystickID id) {
  for (Device& d : devices_)
    if (d.id == id) return &d;
  return nullptr;
}

// A GUID takes precedence over the number. Identical models can share a GUID, and then one mapping
// names all of them.
bool Controllers::Names(const BuzzerMapping& m, const Device& d) const {
  return m.guid.empty() ? m.joystick == d.number : m.guid == d.guid;
}

// Returns 0 when no mapping fits. With 1=0:3 followed by 2=0:3, button 3 of joystick 0 belongs to
// player 2.
int Controllers::MappedPlayer(const Device& d, int button) const {
  int player = 0;
  for (const BuzzerMapping& m : mappings_)  // the last mapping of a button counts
    if (m.button == button && Names(m, d)) player = m.player;
  return player;
}

// Gives the lowest number that is neither held nor remembered, then one taken from a departed
// device, else 0. also_taken carries the seats of the device being added, which is not in devices_
// yet. If player 2 is connected and player 1 has left, a newcomer gets 3; the next one after that
// gets 1, and the departed seat becomes 0.
int Controllers::FreePlayer(const std::vector<int>& also_taken) {
  auto held = [&](int p) {
    if (std::count(also_taken.begin(), also_taken.end(), p)) return true;
    for (const BuzzerMapping& m : mappings_)
      if (m.player == p) return true;  // the players' own choice stands
    for (const Device& d : devices_)
      if (std::count(d.seats.begin(), d.seats.end(), p)) return true;
    return false;
  };
  for (int p = 1; p <= 3; ++p) {
    bool remembered = false;
    for (const Departed& g : departed_)
      if (std::count(g.seats.begin(), g.seats.end(), p)) remembered = true;
    if (!held(p) && !remembered) return p;
  }
  // Every number is kept for someone away: the one who left first gives his up.
  for (Departed& g : departed_)
    for (int& p : g.seats)
      if (p && !held(p)) return std::exchange(p, 0);
  return 0;
}

// The index is only a position in SDL's current list; the instance id stays with the device while
// it is connected, so later events are matched by that.
void Controllers::Add(int index) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
  Device* known = Find(id);
  if (known) {
    // A game controller is announced twice, once as a joystick.
    if (!known->pad && SDL_IsGameController(index) && (known->pad = SDL_GameControllerOpen(index))) {
      // SDL counts the opens of a joystick. The pad now holds its own, so the first one is given
      // back and joy is fetched from the pad.
      SDL_JoystickClose(known->joy);
      known->joy = SDL_GameControllerGetJoystick(known->pad);
      known->kind = Kind::Controller;
      BindButtons(*known);
      // A pad has one seat. If the device was first taken for a party set, the player of its first
      // handset stays and the other numbers become free.
      known->seats.resize(1);
      ShowPlayer(*known);
    }
    return;
  }
  Device d;
  if (SDL_IsGameController(index)) d.pad = SDL_GameControllerOpen(index);
  d.joy = d.pad ? SDL_GameControllerGetJoystick(d.pad) : SDL_JoystickOpen(index);
  if (!d.joy) {
    std::fprintf(stderr, "korvalint: cannot open joystick %d: %s\n", index, SDL_GetError());
    return;
  }
  d.id = SDL_JoystickInstanceID(d.joy);
  d.number = index;
  // SDL may return null here, which a std::string cannot be assigned from.
  const char* name = SDL_JoystickName(d.joy);
  d.name = name ? name : "";
  // Room for 32 hex digits and the terminating zero.
  char guid[33];
  SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(d.joy), guid, sizeof guid);
  d.guid = guid;
  if (const char* s = SDL_JoystickGetSerial(d.joy)) d.serial = s;
  if (const char* s = SDL_JoystickPath(d.joy)) d.path = s;
  // Twenty buttons alone do not make a party set: the device must also have no axes or carry
  // "buzz" in its name, in upper or lower case. Otherwise it stays an ordinary joystick.
  int buttons = SDL_JoystickNumButtons(d.joy);
  if (d.pad) {
    d.kind = Kind::Controller;
  } else if (buttons == kHandsets * kHandsetButtons &&
             (SDL_JoystickNumAxes(d.joy) == 0 || Lower(d.name).find("buzz") != std::string::npos)) {
    d.kind = Kind::PartySet;
  }
  BindButtons(d);
  // Must come before Seat, which hands out no numbers to a mapped device.
  for (const BuzzerMapping& m : mappings_)
    if (Names(m, d)) d.mapped = true;
  Seat(d);
  devices_.push_back(std::move(d));
  ShowPlayer(devices_.back());
}

// Buttons that the pad's mapping ties to a hat or an axis keep -1, as there is no joystick button
// event to stand in for them. Without a pad the whole table is -1.
void Controllers::BindButtons(Device& d) {
  d.raw_of_button.assign(SDL_CONTROLLER_BUTTON_MAX, -1);
  for (int b = 0; d.pad && b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    SDL_GameControllerButtonBind bind =
        SDL_GameControllerGetBindForButton(d.pad, static_cast<SDL_GameControllerButton>(b));
    if (bind.bindType == SDL_CONTROLLER_BINDTYPE_BUTTON) d.raw_of_button[b] = bind.value.button;
  }
}

void Controllers::Seat(Device& d) {
  d.seats.assign(d.kind == Kind::PartySet ? kHandsets : 1, 0);
  if (d.mapped) return;  // its players come from the mappings
  // A device that comes back takes its old numbers again: the same serial
  // number where the device has one, else the same GUID, preferably at the
  // same place (two identical pads without serials cannot be told apart).
  int best = -1, best_score = -1;
  // A matching serial scores 2, the same path 1, the GUID alone 0. If just one side has a serial
  // the entry is skipped. On equal scores the device that left first wins, because only a higher
  // score replaces the best.
  for (std::size_t i = 0; i < departed_.size(); ++i) {
    const Departed& g = departed_[i];
    if (g.guid != d.guid) continue;
    int score;
    if (!g.serial.empty() || !d.serial.empty()) {
      if (g.serial != d.serial) continue;
      score = 2;
    } else {
      score = !d.path.empty() && g.path == d.path ? 1 : 0;
    }
    if (score > best_score) best = static_cast<int>(i), best_score = score;
  }
  if (best >= 0) {
    const Departed& g = departed_[static_cast<std::size_t>(best)];
    // Bounded by both lists, since the device may have been remembered with a different number of
    // seats.
    for (std::size_t s = 0; s < d.seats.size() && s < g.seats.size(); ++s) d.seats[s] = g.seats[s];
    // The numbers are held by the connected device from here on; leaving the entry would let a
    // second device claim them as well.
    departed_.erase(departed_.begin() + best);
  }
  // Passing d.seats keeps the handsets of one set apart. A party set connected alone gets 1, 2, 3
  // and 0, so its fourth handset has no player. A remembered seat that was given up meanwhile is 0
  // and gets a new number here too.
  for (int& p : d.seats)
    if (!p) p = FreePlayer(d.seats);
}

// SDL counts players from 0 and takes -1 for none, hence p - 1. A party set is skipped because one
// index cannot stand for four seats.
void Controllers::ShowPlayer(Device& d) {
  int p = d.seats.empty() ? 0 : d.seats[0];
  if (d.kind == Kind::PartySet) return;
  SDL_JoystickSetPlayerIndex(d.joy, p ? p - 1 : -1);
  if (d.pad) {
    SDL_GameControllerSetPlayerIndex(d.pad, p ? p - 1 : -1);
    if (SDL_GameControllerHasLED(d.pad)) {
      const Rgb& c = kPlayerLight[p];
      SDL_GameControllerSetLED(d.pad, c.r, c.g, c.b);
    }
  }
}

// The seats are remembered before the device is erased so that Seat can give them back. A mapped
// device holds no numbers of its own and is not remembered. When a seventeenth entry is added, the
// oldest is dropped and its numbers become free.
void Controllers::Remove(SDL_JoystickID id) {
  for (auto it = devices_.begin(); it != devices_.end(); ++it) {
    if (it->id != id) continue;
    if (!it->mapped) {
      departed_.push_back(Departed{it->guid, it->serial, it->path, it->seats});
      if (departed_.size() > kRememberedDevices) departed_.erase(departed_.begin());
    }
    if (it->pad) SDL_GameControllerClose(it->pad);
    else SDL_JoystickClose(it->joy);
    devices_.erase(it);
    return;
  }
}

void Controllers::Buzz(Device& d, int player, Source* to) {
  if (!to) return;
  // What a buzz means at this moment is the input rule's: the player's key
  // during an offer, "a key" at a wait, nothing in between. A device without
  // a player only turns pages.
  GuestEvent e = player ? GuestEvent::Buzz(player) : GuestEvent::AnyKey();
  // Marked only when the rule took the press as a buzz, so that Acknowledge does not rumble a
  // device whose press had no such effect.
  if (to->Submit(e) == Outcome::Buzzed) d.buzzed[static_cast<std::size_t>(player)] = true;
}

void Controllers::Answer(const GuestEvent& e, Source* to) {
  if (to) to->Submit(e);
}

void Controllers::ControllerButton(Device& d, int b, Source* to) {
  // SDL reports a pad's press both as a controller button and as a joystick button. If the raw
  // button is mapped, JoystickButton buzzes for it, and acting here as well would submit the press
  // twice.
  if (d.mapped && b >= 0 && b < static_cast<int>(d.raw_of_button.size()) &&
      d.raw_of_button[b] >= 0 && MappedPlayer(d, d.raw_of_button[b]))
    return;  // the joystick button event carries it
  // While an answer is on offer a player grabs the pad and presses whatever
  // is under his thumb: every button but Back (the players' way to stop) is
  // his buzzer then.
  if (to && to->wait() == KeyWait::Offer && b != SDL_CONTROLLER_BUTTON_BACK) {
    // A mapped device passes 0 for its unmapped buttons, so they count as "a key" and never as a
    // player's buzz.
    Buzz(d, d.mapped ? 0 : d.seats[0], to);
    return;
  }
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return Answer(GuestEvent::Yes(), to);
    case SDL_CONTROLLER_BUTTON_B: return Answer(GuestEvent::No(), to);
    case SDL_CONTROLLER_BUTTON_START: return Answer(GuestEvent::AnyKey(), to);
    case SDL_CONTROLLER_BUTTON_BACK: return Answer(GuestEvent::Escape(), to);
    default: break;
  }
  // Reached outside an offer only; the stick clicks, the directional pad and the rest do nothing
  // then.
  if (IsBuzzButton(b)) Buzz(d, d.mapped ? 0 : d.seats[0], to);
}

// Mappings are looked up first, for every kind of device. What is left depends on the kind: a pad
// ignores it here, a plain joystick buzzes with it, and a party set splits it into handset and
// colour.
void Controllers::JoystickButton(Device& d, int n, Source* to) {
  if (int p = d.mapped ? MappedPlayer(d, n) : 0) {
    Buzz(d, p, to);
    return;
  }
  if (d.kind == Kind::Controller) return;  // its controller event carries it
  if (d.kind == Kind::Joystick) {
    Buzz(d, d.mapped ? 0 : d.seats[0], to);
    return;
  }
  // Buttons are numbered straight through the set: button 13 is 13 / 5 = 2, the third handset, and
  // 13 % 5 = 3, its orange button, which answers no.
  int handset = n / kHandsetButtons;
  if (handset >= kHandsets) return;
  int seat = d.mapped ? 0 : d.seats[static_cast<std::size_t>(handset)];
  if (to && to->wait() == KeyWait::Offer && n % kHandsetButtons != 4) {  // all but blue, as on a pad
    Buzz(d, seat, to);
    return;
  }
  switch (n % kHandsetButtons) {
    case 0: Buzz(d, seat, to); break;
    case 1: Answer(GuestEvent::AnyKey(), to); break;  // yellow
    case 2: Answer(GuestEvent::Yes(), to); break;     // green
    case 3: Answer(GuestEvent::No(), to); break;      // orange
    default: Answer(GuestEvent::Escape(), to); break;  // blue
  }
}

// For an added device, which is an index; for the other events it is an instance id. That is why
// Add and Find are given different things. Coming and going return false, as no button went down.
bool Controllers::Handle(const SDL_Event& e, Source* to) {
  switch (e.type) {
    case SDL_JOYDEVICEADDED: Add(e.jdevice.which); return false;
    case SDL_CONTROLLERDEVICEADDED: Add(e.cdevice.which); return false;
    case SDL_JOYDEVICEREMOVED: Remove(e.jdevice.which); return false;
    case SDL_CONTROLLERBUTTONDOWN:
      if (Device* d = Find(e.cbutton.which); d && d->pad) {
        ControllerButton(*d, e.cbutton.button, to);
        return true;
      }
      return false;
    case SDL_JOYBUTTONDOWN:
      if (Device* d = Find(e.jbutton.which)) {
        JoystickButton(*d, e.jbutton.button, to);
        return true;
      }
      return false;
    case SDL_CONTROLLERAXISMOTION: {
      Device* d = Find(e.caxis.which);
      // Only the two triggers matter; -1 stands for the sticks, which are ignored.
      int t = e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT    ? 0
              : e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT ? 1
                                                                 : -1;
      if (!d || !d->pad || t < 0) return false;
      // Axis events arrive continuously while a trigger moves, so this flag turns one pull into
      // one buzz.
      bool& down = d->trigger_down[static_cast<std::size_t>(t)];
      if (!down && e.caxis.value > kTriggerPressed) {
        down = true;
        Buzz(*d, d->mapped ? 0 : d->seats[0], to);
        return true;
      }
      if (down && e.caxis.value < kTriggerReleased) down = false;
      return false;
    }
    default: return false;
  }
}

// The marks of all players are cleared on every device, not just this player's. Otherwise a press
// that lost the race would make its device rumble at a later question.
void Controllers::Acknowledge(int player) {
  if (player < 1 || player > 3) return;
  for (Device& d : devices_) {
    if (d.buzzed[static_cast<std::size_t>(player)]) {
      if (d.pad) SDL_GameControllerRumble(d.pad, kRumbleLow, kRumbleHigh, kRumbleMs);
      else SDL_JoystickRumble(d.joy, kRumbleLow, kRumbleHigh, kRumbleMs);
    }
    d.buzzed.fill(false);
  }
}

// Asks SDL for button counts, so the devices must still be open.
std::string Controllers::Describe() const {
  std::string out;
  if (devices_.empty()) out += "No game controller, joystick or party buzzer set is connected.\n";
  for (const Device& d : devices_) {
    out += "joystick " + std::to_string(d.number) + ": " + d.name + " (";
    out += d.kind == Kind::Controller ? "game controller"
           : d.kind == Kind::PartySet ? "party buzzer set"
                                      : "joystick";
    out += ", " + std::to_string(SDL_JoystickNumButtons(d.joy)) + " buttons, GUID " + d.guid;
    if (!d.serial.empty()) out += ", serial " + d.serial;
    out += ")\n";
    if (d.mapped) {
      // Lists raw joystick button numbers, the same ones --buzzer takes, also for a pad.
      for (int b = 0; b < SDL_JoystickNumButtons(d.joy); ++b)
        if (int p = MappedPlayer(d, b))
          out += "  button " + std::to_string(b) + ": player " + std::to_string(p) + "'s buzzer\n";
    }
    if (d.kind == Kind::Controller) {
      if (!d.mapped)
        out += "  " + PlayerText(d.seats[0]) + ": X, Y, shoulder buttons and triggers buzz\n";
      out += "  A yes, B no, Back Escape, Start a key; during an answer every button but Back buzzes\n";
    } else if (d.kind == Kind::PartySet) {
      for (int h = 0; h < kHandsets; ++h) {
        out += "  handset " + std::to_string(h + 1) + " (buttons " +
               std::to_string(h * kHandsetButtons) + " to " +
               std::to_string(h * kHandsetButtons + kHandsetButtons - 1) + "): ";
        if (!d.mapped) out += PlayerText(d.seats[static_cast<std::size_t>(h)]) + ", red buzzes, ";
        out += "green yes, orange no, blue Escape, yellow a key; during an answer every button but blue buzzes\n";
      }
    } else if (!d.mapped) {
      out += "  " + PlayerText(d.seats[0]) + ": every button buzzes\n";
    }
  }
  // Mappings that match nothing are repeated in the option's own form, such as "--buzzer 2=1:0",
  // so that the player can see which one to correct.
  for (const BuzzerMapping& m : mappings_) {
    bool connected = false;
    for (const Device& d : devices_) connected = connected || Names(m, d);
    if (!connected)
      out += "--buzzer " + std::to_string(m.player) + "=" +
             (m.guid.empty() ? std::to_string(m.joystick) : m.guid) + ":" +
             std::to_string(m.button) + ": that joystick is not connected\n";
  }
  return out;
}

int ListBuzzers(const ViewOptions& opts) {
  // Has to be set before SDL_Init; it leaves interrupt and termination signals to the program
  // instead of turning them into SDL events.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "korvalint: no controllers: %s\n", SDL_GetError());
    return 1;
  }
  std::string text;
  {
    // The inner block makes the destructor close the devices before SDL_Quit.
    Controllers c(opts.buzzers);
    // Some drivers find their devices a moment after the start.
    Uint32 until = SDL_GetTicks() + 300;
    SDL_Event e;
    // Devices are found through their added events, so the queue is polled for 300 ms, with
    // presses going nowhere because the source is null. SDL_TICKS_PASSED also holds when the tick
    // counter wraps round.
    do {
      while (SDL_PollEvent(&e)) c.Handle(e, nullptr);
      SDL_Delay(10);
    } while (!SDL_TICKS_PASSED(SDL_GetTicks(), until));
    text = c.Describe();
  }
  SDL_Quit();
  std::fputs(text.c_str(), stdout);
  return 0;
}

}  // namespace pc
