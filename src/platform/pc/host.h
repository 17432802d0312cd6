// SPDX-License-Identifier: MIT
// The emulated PC as its hosts see it: the program around the game, the
// backends, the tests and the tools. They choose the adapter, the content
// directory and the backend that shows the PC to a person (a window) or to
// nobody (headless), feed its keyboard and learn how a run ended.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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
  // A program end with a message the player must be able to read.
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
  Str headline;  // the headline bar's text, code page 437 (a choice of level asks there)
  int16_t player_count = 0;
  Str names[4];  // 1..player_count, code page 437
  int16_t scores[4] = {};
  uint32_t serial = 0;
};
WaitState CurrentWaitState();
// The headline bar now shows `text`; the next announced wait carries it.
void NoteHeadline(const Str& text);

// A fresh machine with the given adapter, driven by `backend` (not owned);
// Randomize takes `randomize_seed` as the clock's value.
void ResetMachine(Adapter adapter, Backend* backend, uint32_t randomize_seed = 0);

// Keyboard buffer, fed by the backends. A key the full buffer cannot take is lost, as on the BIOS.
bool PushKey(uint8_t ch, uint8_t scan = 0);
int KeysWaiting();
void ClearKeys();
// Feeds codes as a script or robot gives them: 0 followed by a code is one extended key.
void PushCodes(const uint8_t* codes, int n);

// How a person sees and hears the PC.
enum class MonoTint { White, Amber, Green };
// How the window enlarges the PC's picture to its 4:3 place: sharp (each
// pixel by the largest whole number that fits, the small rest smoothed),
// nearest (plain nearest-pixel sampling) or integer (a whole-number vertical
// scale, the width to 4:3).
enum class ScaleMode { Sharp, Nearest, Integer };
// --buzzer P=JOY:BUTTON: that button of that joystick is player P's buzzer.
struct BuzzerMapping {
  int player = 0;     // 1..3
  int joystick = -1;  // the joystick's number as --buzzers lists it, or -1 with a GUID
  std::string guid;   // 32 hex digits, lower case, when given instead of a number
  int button = 0;
};
struct ViewOptions {
  MonoTint mono = MonoTint::White;
  bool mute = false;
  ScaleMode scale = ScaleMode::Sharp;
  bool fullscreen = false;
  std::vector<BuzzerMapping> buzzers;  // and how the players' buzzers are held
};

// ---- files ------------------------------------------------------------------
// Tests: the next replacement file's writes fail like a full disk once
// `bytes` bytes have gone in; negative turns it off. Used up by one failure.
void SimulateDiskFullAfter(long bytes);
// Tests: the next commit kills the process once the new version is on disk,
// just before it is renamed into place, as a power cut or a kill -9 there would.
void SimulateKillBeforeRename(bool on);
// Tests: every commit holds its turn for `ms` milliseconds of real time once
// the new version is on disk, before it is renamed into place, so that other
// copies' saves meet it there (the runner sets it from KORVALINT_HOLD_SAVE_MS).
void SimulateHoldBeforeRename(long ms);
// Tests: locks fail as on a file system without them.
void SimulateNoLocks(bool on);
// Tests: how long a save waits for its turn (default 10 s).
void SetLockPatience(long ms);
// A host whose files are copies of a store that other programs share (the
// browser's storage, shared by the page's tabs) takes the store's turn for
// every save: `take` once the file's own lock is held, before the file is read
// again and replaced (false: the save cannot be made), `give` when the turn
// ends, with `written` once the new version is in place. Null: no such store.
struct SharedStoreTurn {
  bool (*take)(const std::string& path) = nullptr;
  void (*give)(const std::string& path, bool written) = nullptr;
};
void SetSharedStoreTurn(SharedStoreTurn turn);
// A leftover of a cut-off save older than this is removed by the next save.
inline constexpr long kLeftoverAgeSeconds = 600;

// Fuzzers and tests: a file held in memory that DOS names find before the
// content directory, for reading only (text and byte files).
void SetMemoryFile(const std::string& name, std::string bytes);
void ClearMemoryFiles();

// A DOS name that stands for a host file outside the content directory, so
// that shared content keeps the table of each player in that player's own
// directory. With `make_dirs` the directories on the way are made when the
// file is first created; without, a missing directory fails like a file that
// cannot be created. An empty host path drops the mapping.
void MapDosName(const std::string& name, const std::string& host_path, bool make_dirs = false);

// The content directory that DOS names resolve in.
void SetContentDir(const std::string& dir);
const std::string& ContentDir();
// The host path for a DOS name, or a DOS error number (kDosFileNotFound for a
// refused name). With `for_create` a missing file resolves to its new path.
int ResolveDosName(const Str& name, std::string* host_path, bool for_create = false);
int DosErrorFromErrno(int err);
// The report of the I/O check for a failed operation on `name`.
Str IOErrorReport(int dos_error, const Str& name);

}  // namespace pc
