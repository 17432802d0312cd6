// SPDX-License-Identifier: MIT
// The desktop's keyboard and the players' controllers as the PC's keyboard:
// the window's events become keys in the type-ahead buffer, the desktop's own
// key repeat gives way to the BIOS's typematic, and at a fatal end any key
// only says that the message was read.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/input_rule.h"
#include "platform/pc/host.h"
#include "platform/sdl/controllers.h"

namespace pc {

// The keys the window keeps for itself.
enum class WindowKey { None, ToggleFullscreen, Screenshot };

class WindowInput {
 public:
  explicit WindowInput(std::vector<BuzzerMapping> buzzers)
      : keyboard_(rule_.Register(input::SourceKind::Keyboard, "keyboard")),
        pads_(rule_.Register(input::SourceKind::Controller, "controllers")),
        controllers_(std::move(buzzers)) {
    for (int p = 0; p <= 3; ++p)
      phones_[p] = rule_.Register(input::SourceKind::Phone, "phone " + std::to_string(p));
  }

  WindowKey KeyDown(const SDL_KeyboardEvent& k);
  void KeyUp(const SDL_KeyboardEvent& k);
  void Text(const char* text);
  void Controller(const SDL_Event& e);
  // Events from the phones, taken from their thread, each with its phone's
  // place (0 when the server does not say).
  void Arrived(const std::vector<input::PlaceEvent>& events);
  // The game looks at the keyboard (Backend::PollInput), until EndLook.
  void BeginLook(bool blocking) { rule_.BeginLook(blocking); }
  void EndLook() { rule_.EndLook(); }
  void WaitChanged() { rule_.WaitChanged(); }
  bool offer() const { return rule_.wait() == KeyWait::Offer; }
  // A key held when the window loses the keyboard never comes up.
  void ReleaseHeld() { held_ = HeldKey{}; }
  // The held key's repeats due by `now`.
  void Repeat(uint64_t now);
  // The earlier of `due` and the next repeat.
  uint64_t NextDue(uint64_t due) const;

  // While a fatal message waits to be read, keys and buttons are taken as
  // having read it.
  void BeginFatalWait();
  void EndFatalWait() { fatal_wait_ = false; }
  bool fatal_wait() const { return fatal_wait_; }
  bool fatal_key() const { return fatal_key_; }

  void BuzzTaken(int player) { controllers_.Acknowledge(player); }
  void Close() { controllers_.CloseAll(); }

 private:
  struct HeldKey {
    bool active = false;
    SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
    std::vector<DosKey> codes;
    uint64_t next_ns = 0;
  };

  void Deliver(const std::vector<DosKey>& keys) { keyboard_->Type(keys); }

  // The rule first: the registrations go before it.
  input::InputRule rule_;
  std::unique_ptr<input::InputRule::Source> keyboard_, pads_;
  std::unique_ptr<input::InputRule::Source> phones_[4];  // by place, 0 for unknown
  Controllers controllers_;
  HeldKey held_;
  bool text_belongs_to_held_ = false;
  bool drop_next_text_ = false;
  char swallow_text_ = 0;
  bool fatal_wait_ = false, fatal_key_ = false;
};

}  // namespace pc
