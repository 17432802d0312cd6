// SPDX-License-Identifier: MIT
// Test scaffolding: a fresh emulated PC on the headless backend, a scratch
// content directory, and the real executable for end-to-end runs.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>


#include "platform/headless/keyscript.h"
#include "launcher/test_machine.h"
#include "platform/pc/dos_names.h"
#include "platform/pc/dosfile.h"
#include "platform/pc/io_check.h"
#include "platform/pc/machine.h"
#include "shared/globals.h"
#include "shared/helpers.h"

namespace test {

// A scratch directory that disappears with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

// Keys from a function asked at every look at the keyboard, like a player who
// watches the screen. `decide` gets whether the program blocks and returns the
// codes to type now (none at a blocking look ends the run with 130).
class PlayerKeys : public pc::KeySource {
 public:
  using Decide = std::function<std::vector<uint8_t>(bool blocking)>;
  explicit PlayerKeys(Decide decide) : decide_(std::move(decide)) {}
  void Poll(uint64_t& now, bool blocking) override;

 private:
  Decide decide_;
};

// The test machine with the given adapter and content directory; keys from a
// script text, or from a player who decides them as the program runs.
class Pc : public launcher::TestMachine {
 public:
  explicit Pc(pc::Adapter adapter = pc::Adapter::VGA, const std::string& content_dir = ".",
              const std::string& script = "", uint32_t seed = 1);
  Pc(pc::Adapter adapter, const std::string& content_dir, PlayerKeys::Decide decide,
     uint32_t seed = 1);
  // Starts graphics in the adapter's game mode and fills ScreenMetrics.
  void EnterGraphics();
  // Text of a text-screen row (trailing blanks kept).
  std::string TextRow(int row) const;
  // The colour a pixel of the graphics screen shows (0..15); -1 off the screen.
  int Pixel(int x, int y) const;
};

// The smallest content a whole game runs on: one picture "hun" (named "Hund"
// or "Dogge"), two questions of one category, a tiny title picture.
void WriteMinimalContent(const TempDir& dir);

struct RunResult {
  int code = -1;
  std::string out, err;
};
// Runs the real executable (or the copy `exe`) with the arguments
// (shell-quoted by the caller), its environment changed as `env` asks env(1)
// to (e.g. "-u DISPLAY X=1").
RunResult RunExe(const std::string& args, const std::string& env = "", const std::string& exe = "");

}  // namespace test
