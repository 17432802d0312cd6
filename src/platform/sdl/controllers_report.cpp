// SPDX-License-Identifier: MIT
// What --buzzers prints: the devices connected and what their buttons do.
#include <cstdio>
#include <string>

#include "platform/sdl/controllers.h"

namespace pc {

namespace {
// Seat value 0 means that nobody holds the seat.
std::string PlayerText(int p) { return p ? "player " + std::to_string(p) : "no player"; }
}  // namespace

// The device must be open, since its button count is read from SDL. Mapped buttons come first,
// then what the remaining ones do for this kind of device.
std::string Controllers::DescribeDevice(const Device& d) const {
  std::string out;
  out += "joystick " + std::to_string(d.number) + ": " + d.name + " (";
  out += d.kind == Kind::Controller ? "game controller"
         : d.kind == Kind::PartySet ? "party buzzer set"
                                    : "joystick";
  out += ", " + std::to_string(SDL_JoystickNumButtons(d.joy)) + " buttons, GUID " + d.guid;
  if (!d.serial.empty()) out += ", serial " + d.serial;
  out += ")\n";
  if (d.mapped) {
    // Goes through the buttons rather than the mappings, so a button mapped twice appears once,
    // with the player that MappedPlayer settles on.
    for (int b = 0; b < SDL_JoystickNumButtons(d.joy); ++b)
      if (int p = MappedPlayer(d, b))
        out += "  button " + std::to_string(b) + ": player " + std::to_string(p) + "'s buzzer\n";
  }
  if (d.kind == Kind::Controller) {
    // A mapped device has no seat numbers, so naming a player here would only say "no player".
    if (!d.mapped)
      out += "  " + PlayerText(d.seats[0]) + ": X, Y, shoulder buttons and triggers buzz\n";
    out += "  A yes, B no, Back Escape, Start a key; during an answer every button but Back buzzes\n";
  } else if (d.kind == Kind::PartySet) {
    // Handsets are shown from 1 but buttons from 0: handset 2 has buttons 5 to 9.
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
  return out;
}

std::string Controllers::Describe() const {
  std::string out;
  if (devices_.empty()) out += "No game controller, joystick or party buzzer set is connected.\n";
  for (const Device& d : devices_) out += DescribeDevice(d);
  for (const BuzzerMapping& m : mappings_) {
    bool connected = false;
    // A GUID mapping counts as connected as soon as one device carries it.
    for (const Device& d : devices_) connected = connected || Names(m, d);
    if (!connected)
      out += "--buzzer " + std::to_string(m.player) + "=" +
             (m.guid.empty() ? std::to_string(m.joystick) : m.guid) + ":" +
             std::to_string(m.button) + ": that joystick is not connected\n";
  }
  return out;
}

// Returns 1 when SDL cannot start. Finding no device is not a failure: the text says so and the
// result is 0.
int ListBuzzers(const ViewOptions& opts) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "korvalint: no controllers: %s\n", SDL_GetError());
    return 1;
  }
  std::string text;
  {
    // Lives in its own block so that its devices are closed while SDL is still running.
    Controllers c(opts.buzzers);
    // Some drivers find their devices a moment after the start.
    Uint32 until = SDL_GetTicks() + 300;
    SDL_Event e;
    // Handle adds devices as their events arrive; the short delay keeps the wait from using a
    // whole processor.
    do {
      while (SDL_PollEvent(&e)) c.Handle(e, nullptr);
      SDL_Delay(10);
    } while (!SDL_TICKS_PASSED(SDL_GetTicks(), until));
    // Taken before the block ends, because the description needs open devices; only the finished
    // text outlives them.
    text = c.Describe();
  }
  SDL_Quit();
  std::fputs(text.c_str(), stdout);
  return 0;
}

}  // namespace pc
