// SPDX-License-Identifier: MIT
// Inside the emulated PC: the state that the operations of pc.h work on. Only
// the platform layer includes this header (and tests that look at the screen).
#pragma once
#include <cstdint>
#include <string>

#include "platform/pc/host.h"
#include "platform/pc/pc.h"

namespace pc {

enum class ScreenMode { Text, CGAHi, EGAHi, HercHi };

inline constexpr int kTextCols = 80, kTextRows = 25;
inline constexpr uint16_t kSegCGA = 0xB800, kSegEGA = 0xA000, kSegHerc = 0xB000;
inline constexpr int kCgaBytes = 16384, kEgaPlaneBytes = 65536, kHercBytes = 65536;
inline constexpr int kKeyBufferSlots = 16;  // one slot stays free: 15 keys

struct TextCell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
};

struct Machine {
  Adapter adapter = Adapter::VGA;
  ScreenMode mode = ScreenMode::Text;
  int max_x = -1, max_y = -1;  // of the graphics mode, for the drawing's clipping
  int16_t graph_result = grOk;
  bool drivers_registered[3] = {false, false, false};
  bool font_registered = false;
  bool check_break = true;

  // Video memory. The EGA keeps four planes; a plain CPU store goes to all four.
  uint8_t cga[kCgaBytes] = {};
  uint8_t ega[4][kEgaPlaneBytes] = {};
  uint8_t herc[kHercBytes] = {};
  TextCell text[kTextRows][kTextCols];
  int cursor_row = 0, cursor_col = 0;
  uint8_t attr = 0x07;
  uint64_t screen_version = 0;  // bumped on every change a viewer could see

  // Graphics library state.
  uint16_t color = 15, fill_color = 15, fill_pattern = SolidFill;
  int h_just = LeftText, v_just = TopText;
  int cp_x = 0, cp_y = 0;
  int font = 0, font_size = 1;
  int mult_x = 1, div_x = 1, mult_y = 1, div_y = 1;

  // BIOS type-ahead buffer: each entry is scan code << 8 | character.
  uint16_t keys[kKeyBufferSlots] = {};
  int key_head = 0, key_tail = 0;
  int pending_scan = -1;  // second half of an extended key

  uint32_t rand_seed = 0;
  uint32_t randomize_seed = 0;  // what Randomize takes from the clock
  uint16_t tone = 0;

  Backend* backend = nullptr;
};

extern Machine* g_current_machine;
inline Machine& M() { return *g_current_machine; }

// Ends the run: through Halt, or through the I/O check with the file's name.
[[noreturn]] void EndRun(const HaltSignal& end);

// Tells the backend that the screen a viewer sees has changed.
void MarkScreenChanged();

}  // namespace pc
