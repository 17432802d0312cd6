// SPDX-License-Identifier: MIT
// The program around the game: options, the choice of backend, the content
// directory, the trace, and how the run ends.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/host.h"
#include "platform/view/view_options.h"

namespace launcher {

// Parses --buzzer P=JOY:BUTTON; false with the reason in *error.
bool ParseBuzzerMapping(const std::string& text, pc::BuzzerMapping* out, std::string* error);

struct Options : pc::ViewOptions {
  bool headless = false;
  bool control = false;
  bool has_seed = false;
  uint32_t seed = 0;
  std::string data_dir, pack, keys_file, trace_file, screenshot_file, scores_file;
  pc::Adapter adapter = pc::Adapter::VGA;
  bool list_buzzers = false;  // --buzzers: list the controllers and end
  bool phones = false;        // --phones: the players' phones are buzzers too
  uint16_t phones_port = 8790;
  uint32_t max_time_s = 24 * 60 * 60;  // headless: virtual seconds before the run is stopped
};

// The content packs that come with the game; the first is the default.
inline constexpr const char* kBundledPacks[] = {"general", "family"};

// Exit code of the runner itself, beside kExitInterrupted.
inline constexpr int kExitUsage = 64;

// Parses argv. Returns -1 to go on, otherwise the exit code (after --help, --version or a fault).
int ParseOptions(int argc, char** argv, Options* opts);
std::string UsageText();

// A window backend, when the program was built with one.
using WindowFactory = std::function<std::unique_ptr<pc::Backend>(const pc::ViewOptions&, std::string* error)>;

// Runs `game` on the emulated PC as the options say and returns the exit code.
int RunProgram(const Options& opts, void (*game)(), const WindowFactory& window);

// Where the game's files are: --data; else the bundled pack named by --pack;
// else the current directory when it holds a catalogue or an index, else the
// default bundled pack (`*bundled` says when a bundled pack was chosen).
// Empty when a pack asked for by name is not installed.
std::string FindContentDir(const std::string& requested, bool* bundled = nullptr,
                           const std::string& pack = "");

// The game's directory in the player's data directory: $XDG_DATA_HOME/korvalint,
// else ~/.local/share/korvalint; empty without a home directory.
std::string PlayerDataDir();

// The host file of the game's high-score table: --scores; for a content
// directory the player named, empty (its own KORVLINT.HSC); for the bundled
// content, one table for each content directory in PlayerDataDir().
std::string ScoresFile(const Options& opts, const std::string& content_dir, bool bundled);

}  // namespace launcher
