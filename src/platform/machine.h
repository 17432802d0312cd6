// Inside the emulated PC: the state that the operations of pc.h work on, and
// the thin interface to whatever shows it to a person (a window) or to nobody
// (headless). Only the platform layer includes this header.
#pragma once
#include <cstdint>
#include <string>

#include "platform/pc.h"

namespace pc {

enum class Adapter { None, CGA, EGA, VGA, Hercules };
enum class ScreenMode { Text, CGAHi, EGAHi, HercHi };

inline constexpr int kTextCols = 80, kTextRows = 25;
inline constexpr uint16_t kSegCGA = 0xB800, kSegEGA = 0xA000, kSegHerc = 0xB000;
inline constexpr int kCgaBytes = 16384, kEgaPlaneBytes = 65536, kHercBytes = 65536;
inline constexpr int kKeyBufferSlots = 16;  // one slot stays free: 15 keys

// Raised by Halt: unwinds to the entry point, which ends the process (or, in
// tests and fuzzers, simply returns).
struct HaltSignal {
  int code;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Milliseconds since start: virtual time headless, real time in a window.
  virtual uint64_t Now() = 0;
  // Lets ms pass; keys that arrive meanwhile go into the type-ahead buffer.
  virtual void Wait(uint32_t ms) = 0;
  // Called before every look at the keyboard; `blocking` when the program
  // cannot go on without a key (ReadKey on an empty buffer). A backend that
  // can never deliver one ends the run with HaltSignal{130}.
  virtual void PollInput(bool blocking) = 0;
  // The screen content or mode changed.
  virtual void ScreenChanged() {}
  // Starts a square tone (hz > 0) or stops it (0).
  virtual void Tone(uint16_t hz) { (void)hz; }
  // The console's bell (character 7): the BIOS beep, 896 Hz for half a
  // second. It sounds on its own while the program goes on, so a message
  // written with bells is on the screen while they ring.
  virtual void Bell() {}
  // A program end with a message the player must be able to read.
  virtual void FatalEnd() {}
  // Seed for Randomize: the clock, unless the run was given one.
  virtual uint32_t RandomizeSeed() = 0;
  // Whether plain message lines may go to standard output.
  virtual bool StdoutIsFree() { return true; }
};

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
  uint16_t tone = 0;

  Backend* backend = nullptr;
};

extern Machine* g_current_machine;
inline Machine& M() { return *g_current_machine; }
// A fresh machine with the given adapter, driven by `backend` (not owned).
void ResetMachine(Adapter adapter, Backend* backend);

// Keyboard buffer, fed by the backends. A key the full buffer cannot take is lost, as on the BIOS.
bool PushKey(uint8_t ch, uint8_t scan = 0);
int KeysWaiting();
void ClearKeys();
// Feeds codes as a script or robot gives them: 0 followed by a code is one extended key.
void PushCodes(const uint8_t* codes, int n);

// Screen geometry of the current mode.
int ScreenWidth();
int ScreenHeight();
void MarkScreenChanged();

uint16_t MaxX();
uint16_t MaxY();

}  // namespace pc
