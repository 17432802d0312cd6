// SPDX-License-Identifier: MIT
// The desktop's keyboard and the players' controllers as the PC's keyboard:
// the window's events become keys in the type-ahead buffer, the desktop's own
// key repeat gives way to the BIOS's typematic, and at a fatal end any key
// only says that the message was read.
#pragma once
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "platform/pc/host.h"
#include "platform/sdl/controllers.h"

namespace pc {

// The keys the window keeps for itself.
enum class WindowKey { None, ToggleFullscreen, Screenshot };

class WindowInput {
 public:
  explicit WindowInput(std::vector<BuzzerMapping> buzzers) : controllers_(std::move(buzzers)) {}

  WindowKey KeyDown(const SDL_KeyboardEvent& k);
  void KeyUp(const SDL_KeyboardEvent& k);
  void Text(const char* text);
  void Controller(const SDL_Event& e, const ButtonContext& ctx);
  // Keys from a buzzer of another thread (the phones).
  void Arrived(const std::vector<DosKey>& keys);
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

  Controllers controllers_;
  HeldKey held_;
  bool text_belongs_to_held_ = false;
  bool drop_next_text_ = false;
  char swallow_text_ = 0;
  bool fatal_wait_ = false, fatal_key_ = false;
};

}  // namespace pc
