// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_input.h"

#include <algorithm>

#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_keymap.h"

namespace pc {

namespace {

// The BIOS typematic defaults: half a second, then 10.9 characters a second.
constexpr uint64_t kRepeatDelayNs = 500 * kMs;
// 10/109 is 1/10.9 in whole numbers: 91743119 ns, about 92 ms between repeats.
constexpr uint64_t kRepeatPeriodNs = 1000000000ull * 10 / 109;

}  // namespace

WindowKey WindowInput::KeyDown(const SDL_KeyboardEvent& k) {
  SDL_Keycode sym = k.keysym.sym;
  uint16_t mod = k.keysym.mod;
  if (k.repeat) {
    // The desktop's own repeat; the typematic below stands in for the BIOS's.
    drop_next_text_ = true;
    return WindowKey::None;
  }
  // A fresh press drops what the last key left behind, so a swallow still pending cannot eat this
  // key's text, and the older key stops repeating.
  drop_next_text_ = false;
  swallow_text_ = 0;
  held_ = HeldKey{};
  text_belongs_to_held_ = false;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) return WindowKey::ToggleFullscreen;
  if (sym == SDLK_F12) return WindowKey::Screenshot;
  if (fatal_wait_) {
    bool modifier = sym == SDLK_LSHIFT || sym == SDLK_RSHIFT || sym == SDLK_LCTRL ||
                    sym == SDLK_RCTRL || sym == SDLK_LALT || sym == SDLK_RALT ||
                    sym == SDLK_LGUI || sym == SDLK_RGUI || sym == SDLK_MODE;
    // A modifier alone does not count, so Alt+Enter can still be pressed while the message stands.
    if (!modifier) fatal_key_ = true;
    return WindowKey::None;
  }
  if (IsBreak(sym, mod)) return WindowKey::None;
  KeyMeaning m = MapKeyEvent(sym, mod);
  held_.scancode = k.keysym.scancode;
  // Set even when the key has no code yet: Text fills in only the codes, and the delay still runs
  // from the press.
  held_.next_ns = MonotonicNs() + kRepeatDelayNs;
  if (m.has_key) {
    Deliver({m.key});
    swallow_text_ = m.swallow_text;
    held_.codes = {m.key};
    held_.active = true;
  } else {
    text_belongs_to_held_ = true;
  }
  return WindowKey::None;
}

void WindowInput::KeyUp(const SDL_KeyboardEvent& k) {
  // Letting go of an earlier key leaves the repeat of a later one running.
  if (k.keysym.scancode == held_.scancode) held_ = HeldKey{};
}

void WindowInput::Text(const char* text) {
  if (drop_next_text_) {
    drop_next_text_ = false;
    return;
  }
  if (swallow_text_ && text[0] == swallow_text_ && text[1] == 0) {
    swallow_text_ = 0;
    return;
  }
  if (fatal_wait_) return;
  std::vector<DosKey> keys = MapText(text);
  Deliver(keys);
  if (text_belongs_to_held_ && !keys.empty()) {
    held_.codes = keys;
    held_.active = true;
  }
  text_belongs_to_held_ = false;
}

void WindowInput::Controller(const SDL_Event& e) {
  bool pressed = controllers_.Handle(e, fatal_wait_ ? nullptr : pads_.get());
  if (fatal_wait_) fatal_key_ = fatal_key_ || pressed;
}

void WindowInput::Arrived(const std::vector<input::PlaceEvent>& events) {
  if (fatal_wait_) {
    fatal_key_ = fatal_key_ || !events.empty();
    return;
  }
  // A place outside 1 to 3 goes to slot 0, which also keeps the index inside the array.
  for (const input::PlaceEvent& e : events)
    phones_[e.place >= 1 && e.place <= 3 ? e.place : 0]->Submit(e.event);
}

void WindowInput::Repeat(uint64_t now) {
  if (!held_.active) return;
  // Catches up after a late call: 200 ms past next_ns, three repeats are delivered (at 0, 92 and
  // 183 ms).
  while (now >= held_.next_ns) {
    Deliver(held_.codes);
    held_.next_ns += kRepeatPeriodNs;
  }
}

uint64_t WindowInput::NextDue(uint64_t due) const {
  return held_.active ? std::min(due, held_.next_ns) : due;
}

// Forgets the held key because Repeat does not look at fatal_wait_ and would go on typing it.
void WindowInput::BeginFatalWait() {
  fatal_wait_ = true;
  fatal_key_ = false;
  held_ = HeldKey{};
}

}  // namespace pc
