// SPDX-License-Identifier: MIT
#include "app/main_sequence.h"
#include "launcher/runner.h"
#ifdef KORVALINT_HAVE_SDL
#include "platform/sdl/sdl_backend.h"
#endif

int main(int argc, char** argv) {
  pc::Options opts;
  int code = pc::ParseOptions(argc, argv, &opts);
  if (code >= 0) return code;
  pc::WindowFactory window;
#ifdef KORVALINT_HAVE_SDL
  window = pc::MakeSdlBackend;
#endif
  return pc::RunProgram(opts, MainSequence, window);
}
