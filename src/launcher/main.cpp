// SPDX-License-Identifier: MIT
#include <cstdio>

#include "app/main_sequence.h"
#include "launcher/runner.h"
#ifdef KORVALINT_HAVE_SDL
#include "launcher/phone_window.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/controllers.h"
#endif

int main(int argc, char** argv) {
  launcher::Options opts;
  int code = launcher::ParseOptions(argc, argv, &opts);
  // Zero after --help or --version and the usage code after a fault both end the program here;
  // only the negative kGoOn passes.
  if (code >= 0) return code;
  if (opts.list_buzzers) {
#ifdef KORVALINT_HAVE_SDL
    return pc::ListBuzzers(opts);
#else
    std::fprintf(stderr, "korvalint: built without a window, so without controllers\n");
    return 1;
#endif
  }
  launcher::WindowFactory window;
#ifdef KORVALINT_HAVE_SDL
  window = pc::MakeSdlBackend;
  if (opts.phones) {
    phones::ServerOptions so;
    so.port = opts.phones_port;
    so.public_url = opts.phones_url;
    so.hold_ms = opts.phones_hold_ms;
    // The lambda holds a copy of so, which is gone once this block ends, while RunProgram gets the
    // factory only afterwards.
    window = [so](const pc::ViewOptions& view, std::string* error) {
      return pc::MakeWindowWithPhones(view, so, error);
    };
  }
#else
  if (opts.phones) std::fprintf(stderr, "korvalint: built without a window, so without phones\n");
#endif
  // Without SDL the factory goes in empty, and --phones brings only a message.
  return launcher::RunProgram(opts, MainSequence, window);
}
