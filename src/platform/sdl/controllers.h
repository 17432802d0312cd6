// SPDX-License-Identifier: MIT
// Game controllers, joysticks and party buzzer sets as the players' buzzers.
// A press is submitted to the input rule as what its player did (a buzz, a
// yes, a no, "a key", Escape), and the rule decides which key that is at the
// game's wait; what this adds is who holds which button.
#pragma once
#include <SDL2/SDL.h>

#include <array>
#include <string>
#include <vector>

#include "platform/input/input_rule.h"
#include "platform/pc/host.h"
#include "platform/view/view_options.h"
#include "platform/sdl/sdl_keymap.h"

namespace pc {

// A party buzzer set: one joystick of four handsets with five buttons each,
// the big red one first, then yellow, green, orange, blue.
inline constexpr int kHandsets = 4, kHandsetButtons = 5;

class Controllers {
 public:
  explicit Controllers(std::vector<BuzzerMapping> mappings);
  ~Controllers();
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  using Source = input::InputRule::Source;
  // A joystick or game controller event; what its button means goes to `to`
  // (null: nowhere). True when a button of a device went down (any button,
  // any device).
  bool Handle(const SDL_Event& e, Source* to);
  // The game took player's buzz: the devices that buzzed for him since the
  // last time rumble.
  void Acknowledge(int player);
  // What is connected and what its buttons do, for --buzzers.
  std::string Describe() const;
  // Closes every device (before SDL_Quit).
  void CloseAll();

 private:
  enum class Kind { Controller, PartySet, Joystick };
  struct Device {
    SDL_JoystickID id = -1;
    int number = 0;  // the device index when it came
    SDL_Joystick* joy = nullptr;
    SDL_GameController* pad = nullptr;
    Kind kind = Kind::Joystick;
    std::string name, guid, serial, path;
    bool mapped = false;          // named by a --buzzer mapping: only mapped buttons buzz
    std::vector<int> seats;       // player of each seat, 0 for none
    std::array<bool, 4> buzzed{};  // buzzed for player p since the last acknowledgement
    std::array<bool, 2> trigger_down{};
    std::vector<int> raw_of_button;  // a game controller's button -> its joystick button, or -1
  };
  struct Departed {
    std::string guid, serial, path;
    std::vector<int> seats;
  };

  void Add(int device_index);
  void Remove(SDL_JoystickID id);
  Device* Find(SDL_JoystickID id);
  int MappedPlayer(const Device& d, int button) const;
  bool Names(const BuzzerMapping& m, const Device& d) const;
  int FreePlayer(const std::vector<int>& also_taken);
  void BindButtons(Device& d);
  void Seat(Device& d);
  void ShowPlayer(Device& d);
  void Buzz(Device& d, int player, Source* to);
  static void Answer(const input::GuestEvent& e, Source* to);
  void ControllerButton(Device& d, int button, Source* to);
  void JoystickButton(Device& d, int button, Source* to);

  std::vector<BuzzerMapping> mappings_;
  std::vector<Device> devices_;
  std::vector<Departed> departed_;  // oldest first
};

// --buzzers: prints what is connected and how it is mapped; the exit code.
int ListBuzzers(const ViewOptions& opts);

}  // namespace pc
