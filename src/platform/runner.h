// The program around the game: options, the choice of backend, the content
// directory, the trace, and how the run ends.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/render.h"

namespace pc {

// --buzzer P=JOY:BUTTON: that button of that joystick is player P's buzzer.
struct BuzzerMapping {
  int player = 0;    // 1..3
  int joystick = -1;  // the joystick's number as --buzzers lists it, or -1 with a GUID
  std::string guid;  // 32 hex digits, lower case, when given instead of a number
  int button = 0;
};
// Parses P=JOY:BUTTON; false with the reason in *error.
bool ParseBuzzerMapping(const std::string& text, BuzzerMapping* out, std::string* error);

// How the window enlarges the PC's picture to its 4:3 place: sharp (each
// pixel by the largest whole number that fits, the small rest smoothed),
// nearest (plain nearest-pixel sampling) or integer (a whole-number vertical
// scale, the width to 4:3).
enum class ScaleMode { Sharp, Nearest, Integer };

struct Options {
  bool headless = false;
  bool control = false;
  bool has_seed = false;
  uint32_t seed = 0;
  std::string data_dir, pack, keys_file, trace_file, screenshot_file, scores_file;
  Adapter adapter = Adapter::VGA;
  MonoTint mono = MonoTint::White;
  bool mute = false;
  ScaleMode scale = ScaleMode::Sharp;
  bool fullscreen = false;
  std::vector<BuzzerMapping> buzzers;
  bool list_buzzers = false;
  uint32_t max_time_s = 24 * 60 * 60;  // headless: virtual seconds before the run is stopped
};

// The content packs that come with the game; the first is the default.
inline constexpr const char* kBundledPacks[] = {"general", "family"};

// Exit codes of the runner itself.
inline constexpr int kExitUsage = 64, kExitInterrupted = 130;

// Parses argv. Returns -1 to go on, otherwise the exit code (after --help, --version or a fault).
int ParseOptions(int argc, char** argv, Options* opts);
std::string UsageText();

// A window backend, when the program was built with one.
using WindowFactory = std::function<std::unique_ptr<Backend>(const Options&, std::string* error)>;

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

}  // namespace pc
