// SPDX-License-Identifier: MIT
// The emulated PC as its hosts see it: the program around the game, the
// backends, the tests and the tools. They choose the adapter and the backend
// that shows the PC to a person (a window) or to nobody (headless), feed its
// keyboard and learn how a run ended. The content directory and the files'
// names are dos_names.h.
#pragma once
#include <cstdint>
#include <string>

#include "platform/pc/buzzer.h"
#include "platform/pc/pstring.h"

namespace pc {

enum class Adapter { None, CGA, EGA, VGA, Hercules };

// The exit code of a run that nobody could finish: the window was closed, or
// the keys ran out.
inline constexpr int kExitInterrupted = 130;

// Raised by Halt and by the I/O check: unwinds to the entry point, which ends
// the process (or, in tests and fuzzers, simply returns).
struct HaltSignal {
  explicit HaltSignal(int exit_code) : code(exit_code) {}
  // An ending through the I/O check: the DOS error number and the name the game used.
  HaltSignal(int dos_error, const Str& name) : code(dos_error), io_error(true), file(name) {}
  int code;
  bool io_error = false;
  Str file;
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
  // can never deliver one ends the run with HaltSignal{kExitInterrupted}.
  virtual void PollInput(bool blocking) = 0;
  // The screen content or mode changed.
  virtual void ScreenChanged() {}
  // Starts a square tone (hz > 0) or stops it (0).
  virtual void Tone(uint16_t hz) { (void)hz; }
  // The console's bell (character 7): the BIOS beep, 896 Hz for half a
  // second. It sounds on its own while the program goes on, so a message
  // written with bells is on the screen while they ring.
  virtual void Bell() {}
  // A program end with a message the player must be able to read; the
  // machine is back in text mode, where the message stands.
  virtual void FatalEnd() {}
  // A line of a fatal message (UTF-8, with its line end), for whoever reads
  // beside the screen: standard output unless the backend keeps it elsewhere.
  virtual void Message(const std::string& line);
  // The game took player's buzz (1..3) for the answer on offer (buzzer.h).
  virtual void BuzzTaken(int player) { (void)player; }
  // What the keyboard waits for, or the status line, changed (buzzer.h);
  // CurrentWaitState() has the new state. Called on the game's thread.
  virtual void WaitChanged() {}
};

// What the game announced last of its waits and its status line, for buzzers
// that show a player what to press. Safe to read from any thread; `serial`
// grows with every change.
struct WaitState {
  KeyWait wait = KeyWait::None;
  Str status;  // code page 437
  // Of a status line being typed out, the letters drawn so far; -1 when the
  // whole status line stands.
  int16_t typed = -1;
  Str headline;  // the headline bar's text, code page 437 (a choice of level asks there)
  int16_t player_count = 0;
  Str names[4];  // 1..player_count, code page 437
  int16_t scores[4] = {};
  uint32_t serial = 0;
};
WaitState CurrentWaitState();

// A fresh machine with the given adapter, driven by `backend` (not owned);
// Randomize takes `randomize_seed` as the clock's value.
void ResetMachine(Adapter adapter, Backend* backend, uint32_t randomize_seed = 0);

// Keyboard buffer, fed by the backends. A key the full buffer cannot take is lost, as on the BIOS.
bool PushKey(uint8_t ch, uint8_t scan = 0);
int KeysWaiting();
void ClearKeys();
// Feeds codes as a script or robot gives them: 0 followed by a code is one extended key.
void PushCodes(const uint8_t* codes, int n);

}  // namespace pc
