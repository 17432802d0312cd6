// SPDX-License-Identifier: MIT
// The program's command line: one table of options, from which the parser
// works and the usage text is written; the manual page lists the same.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/pc/host.h"
#include "platform/view/view_options.h"

namespace launcher {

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
  std::string phones_url;      // --phones-url: the join address's public part (a proxy's, a tunnel's)
  uint32_t phones_hold_ms = 0;  // --phones-hold: the longest hold for a remote press; 0: the room's own
  uint32_t max_time_s = 24 * 60 * 60;  // headless: virtual seconds before the run is stopped
};

// Exit code of the runner itself, beside kExitInterrupted.
inline constexpr int kExitUsage = 64;
// What an option's action returns to let the parse go on.
inline constexpr int kGoOn = -1;

struct OptionRow {
  const char* name;     // "--data"
  const char* value;    // its value's name in the usage ("DIR"); null for none
  const char* meaning;  // the usage's lines, split by '\n'
  // kGoOn, or the exit code (after a fault, which it has said on stderr).
  int (*apply)(const char* value, Options* o);
  const char* alias = nullptr;  // another spelling, not shown
};

// Every option, in the usage's order.
std::span<const OptionRow> OptionTable();

// A decimal number from 0 to 4294967295, as the options take it.
bool ParseNumber(const char* s, uint32_t* out);

// Checks --phones-url's value and gives it with the one '/' before the
// session key's query; false with the reason in *error.
bool ParsePublicUrl(const std::string& text, std::string* out, std::string* error);

// Parses --buzzer P=JOY:BUTTON; false with the reason in *error.
bool ParseBuzzerMapping(const std::string& text, pc::BuzzerMapping* out, std::string* error);

// Parses argv. Returns kGoOn, otherwise the exit code (after --help, --version or a fault).
int ParseOptions(int argc, char** argv, Options* opts);
std::string UsageText();

}  // namespace launcher
