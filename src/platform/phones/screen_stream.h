// SPDX-License-Identifier: MIT
// The PC's screen for a phone that shows it: each frame as the rectangles
// that changed since the viewer's last frame, in palette indices, deflated,
// and stamped with the game's time so that a press can be judged against
// what its player saw. One stream a viewer: a viewer that joins late gets the
// whole screen first. Pure arithmetic on images; the server sends the bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/render.h"

namespace phones {

// The message's layout, little-endian:
//   0  'S'          tag: a screen frame (text messages are JSON)
//   1  flags        bit 0: the whole screen; bit 1: a palette follows
//   2  u16 width    the PC's screen in its own pixels (drawn at 4:3)
//   4  u16 height
//   6  u32 serial   frames of this stream, counted from 1
//  10  u32 time     the game's clock (ms) when the frame was taken
//  14  u32 length   of the body before deflating
//  18  body, zlib-deflated: [u8 n, n × RGB] if bit 1, then u16 count and
//      count × (u16 x, y, w, h, w·h index bytes, row by row)
inline constexpr char kScreenTag = 'S';
inline constexpr std::size_t kScreenHeaderBytes = 18;
inline constexpr uint8_t kScreenWhole = 1, kScreenPalette = 2;

class ScreenStream {
 public:
  // The message for `image` taken at `game_ms`; empty when nothing changed
  // (or the image is empty).
  std::string Encode(const pc::Image& image, uint32_t game_ms);
  // The next frame carries the whole screen and its palette.
  void Restart();
  uint32_t Serial() const { return serial_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> shown_;  // palette indices the viewer holds
  std::vector<uint32_t> palette_;
  bool palette_sent_ = false;
  uint32_t serial_ = 0;
  uint8_t IndexOf(uint32_t rgb);
};

// What a viewer holds after the frames it was sent.
struct ScreenView {
  int width = 0, height = 0;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> pixels;  // indices, row by row
  uint32_t serial = 0, game_ms = 0;
};
// Applies one message, as the phone's page does; false with the reason for
// a message that is cut, inconsistent or out of the screen.
bool ApplyScreenMessage(std::string_view message, ScreenView* view, std::string* why);

}  // namespace phones
