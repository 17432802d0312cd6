// SPDX-License-Identifier: MIT
#include "platform/pc/machine.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "platform/pc/buzzer.h"
#include "platform/pc/trace.h"

namespace pc {
namespace {
// Runs the console, keyboard, speaker, delay and random number operations on one shared machine
// and hands time, input and sound to its backend. Output changes the text cells and cursor first,
// then raises the screen version and tells the backend. Keys travel from the backend through a
// ring buffer to ReadKey. What buzzers show lives apart under its own mutex, because other threads
// read it.
std::unique_ptr<Machine> g_machine = std::make_unique<Machine>();

Backend& B() {
  static struct NullBackend : Backend {
    uint64_t now = 0;
    uint64_t Now() override { return now; }
    void Wait(uint32_t ms) override { now += ms; }
    void PollInput(bool blocking) override {
      if (blocking) throw HaltSignal{kExitInterrupted};
    }
  } null_backend;
  Machine& m = M();
  return m.backend ? *m.backend : null_backend;
}

// Read by network and page threads while the game runs: guarded, and kept
// outside the machine so that a reset never races a reader.
std::mutex wait_state_mutex;
WaitState wait_state;

void ResetWaitState() {
  std::lock_guard<std::mutex> lock(wait_state_mutex);
  // The serial survives the reset and still grows, so a reader comparing serials notices the
  // change.
  uint32_t serial = wait_state.serial;
  wait_state = WaitState{};
  wait_state.serial = serial + 1;
}
}  // namespace

Machine* g_current_machine = g_machine.get();

void ResetMachine(Adapter adapter, Backend* backend, uint32_t randomize_seed) {
  // Renewed in place: allocating the video memory afresh costs more than many
  // a test or fuzz input that runs on it.
  g_machine->~Machine();
  // Building at the same address keeps g_current_machine valid; keys, cursor and seeds return to
  // their defaults.
  new (g_machine.get()) Machine();
  g_machine->adapter = adapter;
  g_machine->backend = backend;
  g_machine->randomize_seed = randomize_seed;
  ResetWaitState();
}

void Backend::Message(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void EndRun(const HaltSignal& end) {
  if (end.code != 0) {
    // The message was written to the text screen: whoever looks last, a
    // player in the window or a headless run's screenshot, must see it even
    // when the game ended in graphics mode.
    M().mode = ScreenMode::Text;
    // The mode must already be Text here, since a backend may redraw at once.
    MarkScreenChanged();
    B().FatalEnd();
  }
  throw end;
}

void MarkScreenChanged() {
  ++M().screen_version;
  B().ScreenChanged();
}

// ---- keyboard buffer ----------------------------------------------------------
bool PushKey(uint8_t ch, uint8_t scan) {
  Machine& m = M();
  // Equal head and tail mean empty, so one slot stays unused: with head 0 and tail 15, next is 0
  // and the key is refused.
  int next = (m.key_tail + 1) % kKeyBufferSlots;
  if (next == m.key_head) return false;
  m.keys[m.key_tail] = static_cast<uint16_t>(scan << 8 | ch);
  m.key_tail = next;
  return true;
}

int KeysWaiting() {
  Machine& m = M();
  // Adding the slot count keeps a wrapped difference positive: tail 2 and head 14 give 4 keys.
  return (m.key_tail - m.key_head + kKeyBufferSlots) % kKeyBufferSlots;
}

void ClearKeys() {
  Machine& m = M();
  m.key_head = m.key_tail = 0;
  // Otherwise the next ReadKey would still return the second half of a key already fetched.
  m.pending_scan = -1;
}

void PushCodes(const uint8_t* codes, int n) {
  for (int i = 0; i < n; ++i) {
    // The codes 0, 72 become one entry; a 0 at the very end has no partner and goes in as a plain
    // code.
    if (codes[i] == 0 && i + 1 < n) {
      PushKey(0, codes[i + 1]);
      ++i;
    } else {
      PushKey(codes[i], 0);
    }
  }
}

}  // namespace pc

using namespace pc;

// ---- console ------------------------------------------------------------------
void SetCheckBreak(bool on) { M().check_break = on; }

void ClrScr() {
  Machine& m = M();
  for (auto& row : m.text)
    for (auto& c : row) c = TextCell{' ', m.attr};
  m.cursor_row = m.cursor_col = 0;
  TraceEvent("clrscr");
  if (m.mode == ScreenMode::Text) MarkScreenChanged();
}

void TextColor(uint8_t color) {
  Machine& m = M();
  // Keeps the background bits and takes the low four colour bits and bit 7: attribute 17h with
  // colour 14 becomes 1Eh.
  m.attr = static_cast<uint8_t>((m.attr & 0x70) | (color & 0x8F));
}
void TextBackground(uint8_t color) {
  Machine& m = M();
  m.attr = static_cast<uint8_t>((m.attr & 0x8F) | ((color & 7) << 4));
}
void LowVideo() { M().attr &= static_cast<uint8_t>(~0x08); }
void HighVideo() { M().attr |= 0x08; }

namespace {
void NewLine(Machine& m) {
  m.cursor_col = 0;
  if (++m.cursor_row >= kTextRows) {
    // The rows overlap, which memmove allows; the freed bottom row takes the current attribute.
    std::memmove(&m.text[0], &m.text[1], sizeof(m.text[0]) * (kTextRows - 1));
    for (auto& c : m.text[kTextRows - 1]) c = TextCell{' ', m.attr};
    m.cursor_row = kTextRows - 1;
  }
}

// As the console driver writes: the cursor wraps after the 80th column.
void PutText(const Str& text) {
  Machine& m = M();
  for (int i = 1; i <= text.Length(); ++i) {
    uint8_t c = text.Byte(i);
    if (c == 13) {
      m.cursor_col = 0;
    } else if (c == 10) {
      NewLine(m);
    } else if (c == 7) {
      TraceEvent("bell");
      B().Bell();
    } else if (c == 8) {
      if (m.cursor_col > 0) --m.cursor_col;
    } else {
      m.text[m.cursor_row][m.cursor_col] = TextCell{c, m.attr};
      // Wrapping at once keeps the cursor inside the grid for the next store. A WriteLn of exactly
      // 80 characters from column 0 therefore leaves an empty row below it.
      if (++m.cursor_col >= kTextCols) NewLine(m);
    }
  }
  if (m.mode == ScreenMode::Text) MarkScreenChanged();
}
}  // namespace

void Write(const Str& text) { PutText(text); }

void WriteLn(const Str& text) {
  PutText(text);
  NewLine(M());
  TraceEvent("line", {{"s", text}});
  // The line break may have scrolled the screen after PutText gave its notice.
  if (M().mode == ScreenMode::Text) MarkScreenChanged();
}

void WriteMessageLn(const Str& text) {
  WriteLn(text);
  B().Message(text.utf8() + '\n');
}

bool KeyPressed() {
  B().PollInput(false);
  return M().pending_scan >= 0 || KeysWaiting() > 0;
}

// An extended key takes two calls: entry 4800h returns 0 and leaves 72 pending, which the next
// call returns before looking at the buffer.
char ReadKey() {
  Machine& m = M();
  int code;
  if (m.pending_scan >= 0) {
    B().PollInput(false);
    code = m.pending_scan;
    m.pending_scan = -1;
  } else {
    while (KeysWaiting() == 0) B().PollInput(true);
    uint16_t k = m.keys[m.key_head];
    m.key_head = (m.key_head + 1) % kKeyBufferSlots;
    code = k & 0xFF;
    if (code == 0) m.pending_scan = k >> 8;
  }
  TraceEvent("key", {{"code", code}});
  return static_cast<char>(code);
}

void Sound(uint16_t hz) {
  M().tone = hz;
  B().Tone(hz);
  TraceEvent("sound", {{"hz", hz}});
}

void NoSound() {
  M().tone = 0;
  B().Tone(0);
  TraceEvent("nosound");
}

void Delay(uint16_t ms) { B().Wait(ms); }

// The runtime's generator: a fixed linear congruence and a multiply-shift
// range reduction, so a seeded run is the same on every build.
void Randomize() { M().rand_seed = M().randomize_seed; }

uint16_t Random(uint16_t n) {
  Machine& m = M();
  m.rand_seed = m.rand_seed * 134775813u + 1u;
  // Scales the 32-bit state to 0..n-1: state 80000000h with n = 6 gives 3. For n = 0 the result is
  // 0, yet the state has still advanced.
  return static_cast<uint16_t>((static_cast<uint64_t>(m.rand_seed) * n) >> 32);
}

void AcknowledgeBuzz(int16_t player) { B().BuzzTaken(player); }

void AnnounceWait(KeyWait wait) {
  {
    std::lock_guard<std::mutex> lock(wait_state_mutex);
    if (wait_state.wait == wait) return;
    wait_state.wait = wait;
    ++wait_state.serial;
  }
  // Called after the lock is released: a backend that calls CurrentWaitState from here would
  // otherwise block on the same mutex.
  B().WaitChanged();
}

void AnnounceStatus(const Str& text, int16_t player_count, const Str names[], const int16_t scores[],
                    bool typing) {
  {
    std::lock_guard<std::mutex> lock(wait_state_mutex);
    WaitState& w = wait_state;
    w.status = text;
    w.typed = typing ? 0 : -1;
    // Entries are 1-based and index 0 is unused. The clamp keeps the loop within the four slots,
    // and slots above the count are emptied so no earlier player lingers.
    w.player_count = player_count < 0 ? 0 : player_count > 3 ? 3 : player_count;
    for (int i = 1; i <= 3; ++i) {
      w.names[i] = i <= w.player_count ? names[i] : Str();
      w.scores[i] = i <= w.player_count ? scores[i] : 0;
    }
    ++w.serial;
  }
  B().WaitChanged();
}

void AnnounceTyped(int16_t letters) {
  {
    std::lock_guard<std::mutex> lock(wait_state_mutex);
    // Progress counts only while a line is being typed; once the whole line stands, late reports
    // are dropped.
    if (wait_state.typed < 0 || wait_state.typed == letters) return;
    wait_state.typed = letters;
    ++wait_state.serial;
  }
  B().WaitChanged();
}

void AnnounceHeadline(const Str& text) {
  std::lock_guard<std::mutex> lock(wait_state_mutex);
  wait_state.headline = text;
  ++wait_state.serial;
}

WaitState pc::CurrentWaitState() {
  std::lock_guard<std::mutex> lock(wait_state_mutex);
  return wait_state;
}

// Only a to z change; accented letters of code page 437 stay as they are.
char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

void Halt(int code) { EndRun(HaltSignal{code}); }
