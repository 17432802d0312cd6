// SPDX-License-Identifier: MIT
// The program around the game: the choice of backend, the trace, and how the
// run ends, as the options (options.h) say.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "launcher/options.h"
#include "platform/pc/host.h"
#include "platform/view/view_options.h"

namespace launcher {

// A window backend, when the program was built with one.
using WindowFactory = std::function<std::unique_ptr<pc::Backend>(const pc::ViewOptions&, std::string* error)>;

// Runs `game` on the emulated PC as the options say and returns the exit code.
int RunProgram(const Options& opts, void (*game)(), const WindowFactory& window);

}  // namespace launcher
