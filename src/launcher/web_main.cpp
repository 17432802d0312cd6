// SPDX-License-Identifier: MIT
// The entry points of the browser edition. The page starts a game and passes
// it the keyboard and the sound card's requests (the content checker has its
// own entry, in tools/check/web_check.cpp).
#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "app/main_sequence.h"
#include "launcher/bundled_packs.h"
#include "launcher/run_setup.h"
#include "platform/pc/file_test_hooks.h"
#include "platform/pc/host.h"
#include "platform/view/placement.h"
#include "platform/web/web_backend.h"

namespace {
// Trace events go to the page (its tests read them).
EM_JS(void, korva_js_trace, (const char* line), {
  if (Module.korvaTrace) Module.korvaTrace(UTF8ToString(line));
});

pc::MonoTint Tint(int mono) {
  return mono == 1 ? pc::MonoTint::Amber : mono == 2 ? pc::MonoTint::Green : pc::MonoTint::White;
}
}  // namespace

extern "C" {

// Plays the content in `dir` until the program ends and returns its exit
// code. adapter: 0 none, 1 CGA, 2 EGA, 3 VGA, 4 Hercules; mono: 0 white,
// 1 amber, 2 green. A non-empty `scores` keeps the high scores there instead
// of beside the content (bundled content is read-only).
EMSCRIPTEN_KEEPALIVE int korva_play(int adapter, int mono, const char* dir, const char* scores,
                                    unsigned seed, int trace) {
  using namespace pc;
  Adapter a = adapter == 0   ? Adapter::None
              : adapter == 1 ? Adapter::CGA
              : adapter == 2 ? Adapter::EGA
              : adapter == 4 ? Adapter::Hercules
                             : Adapter::VGA;
  launcher::RunSettings run;
  run.adapter = a;
  run.seed = seed;
  run.content_dir = dir;
  run.scores_file = scores;
  run.make_scores_dirs = true;
  if (trace) run.trace_echo = [](const std::string& line) { korva_js_trace(line.c_str()); };
  std::unique_ptr<Backend> backend = MakeWebBackend(Tint(mono));
  return launcher::RunSetup(run, backend.get()).Play(MainSequence);
}

// The bundled packs by name, the default first, one a line.
EMSCRIPTEN_KEEPALIVE const char* korva_packs() {
  static std::string names;
  names.clear();
  for (const char* p : launcher::kBundledPacks) names += std::string(p) + "\n";
  return names.c_str();
}

EMSCRIPTEN_KEEPALIVE void korva_stop() { pc::StopWebGame(); }

// Tests: every save holds its turn this long before its new version goes in
// place, so that two tabs' saves meet there.
EMSCRIPTEN_KEEPALIVE void korva_hold_saves(int ms) { pc::SimulateHoldBeforeRename(ms); }

EMSCRIPTEN_KEEPALIVE void korva_set_mono(int mono) { pc::SetWebMono(Tint(mono)); }

EMSCRIPTEN_KEEPALIVE int korva_key(const char* key, const char* code, int mods) {
  return pc::WebKeyDown(key, code, mods) ? 1 : 0;
}

// A touch control: what 0 buzzer (arg: the player), 1 Ja, 2 Nein, 3 a digit
// (arg: its character), 4 Weiter, 5 Esc, 6 the Name field's line ended by
// Enter, 7 the field's text as edited (text: UTF-8), for the wait of serial
// `wait` that the page showed. 1 when the game gets a key of it.
EMSCRIPTEN_KEEPALIVE int korva_touch(int what, int arg, const char* text, double wait) {
  using input::GuestEvent;
  int64_t w = wait >= 0 && wait < 9e15 ? static_cast<int64_t>(wait) : -1;
  GuestEvent e;
  switch (what) {
    case 0: e = GuestEvent::Buzz(arg, w); break;
    case 1: e = GuestEvent::Yes(w); break;
    case 2: e = GuestEvent::No(w); break;
    case 3: e = GuestEvent::Digit(static_cast<char>(arg), w); break;
    case 4: e = GuestEvent::AnyKey(w); break;
    case 5: e = GuestEvent::Escape(); break;
    case 6:
    case 7: e = GuestEvent::Line(text ? text : "", what == 6, w); break;
    default: return 0;
  }
  return pc::WebTouch(e) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const float* korva_audio(int n, int sample_rate) {
  return pc::WebAudioFill(n, sample_rate);
}

EMSCRIPTEN_KEEPALIVE int korva_audio_quiet() { return pc::WebAudioQuiet() ? 1 : 0; }

// The window's placement rule for the page. mode: 0 sharp, 1 nearest,
// 2 integer. Into out: x, y, w, h of the placed picture, then the width and
// height it is first enlarged to when sharp.
EMSCRIPTEN_KEEPALIVE void korva_place(int src_w, int src_h, int out_w, int out_h, int mode,
                                      int* out) {
  pc::ScaleMode m = mode == 1 ? pc::ScaleMode::Nearest
                    : mode == 2 ? pc::ScaleMode::Integer
                                : pc::ScaleMode::Sharp;
  pc::Placement p = pc::PlaceScreen(src_w, src_h, out_w, out_h, m);
  pc::Size pre = pc::SharpPrescale(src_w, src_h, p);
  out[0] = p.x, out[1] = p.y, out[2] = p.w, out[3] = p.h, out[4] = pre.w, out[5] = pre.h;
}

}  // extern "C"
