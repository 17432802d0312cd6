// SPDX-License-Identifier: MIT
// What the screen on a phone costs over a whole game: a recorded game is
// replayed on the virtual clock (as --headless --keys plays it), and the
// screen is taken as the window would present it, at most 30 times a second
// of the game's clock, into one phone's stream. Prints the frames, the bytes
// and the bytes a second of playing time.
// Usage: korvalint_phone_screen_game [korvalint options] --headless --keys FILE
#include <cstdio>

#include "app/main_sequence.h"
#include "launcher/options.h"
#include "launcher/runner.h"
#include "platform/headless/headless.h"
#include "platform/headless/keyscript.h"
#include "platform/pc/render.h"
#include "platform/phones/room.h"
#include "platform/phones/screen_stream.h"

namespace {

// The headless machine with a phone watching its screen.
class Watched : public pc::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void ScreenChanged() override { dirty_ = true; }
  void Wait(uint32_t ms) override {
    Take();
    HeadlessBackend::Wait(ms);
    Take();
  }
  void PollInput(bool blocking) override {
    Take();
    HeadlessBackend::PollInput(blocking);
  }
  ~Watched() override {
    dirty_ = true;
    last_ = -1e9;
    Take();
    double s = Now() / 1000.0;
    std::printf("screen stream: %zu frames, %.1f kB in %.1f min of playing time: %.2f kB/s\n", frames_,
                bytes_ / 1024.0, s / 60, s > 0 ? bytes_ / 1024.0 / s : 0.0);
  }

 private:
  void Take() {
    double now = static_cast<double>(Now());
    if (!dirty_ || now - last_ < phones::Room::kFrameGapMs) return;
    pc::RenderScreen(image_);
    std::string m = stream_.Encode(image_, static_cast<uint32_t>(now));
    dirty_ = false;
    last_ = now;
    if (m.empty()) return;
    ++frames_;
    bytes_ += m.size();
  }
  bool dirty_ = true;
  double last_ = -1e9;
  pc::Image image_;
  phones::ScreenStream stream_;
  std::size_t frames_ = 0, bytes_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  launcher::Options opts;
  if (int code = launcher::ParseOptions(argc, argv, &opts); code != launcher::kGoOn) return code;
  std::string text, error;
  std::vector<pc::ScriptItem> items;
  if (!pc::ReadKeyScriptFile(opts.keys_file, &text, &error) || !pc::ParseKeyScript(text, &items, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 64;
  }
  opts.headless = false;  // the backend below, as a window would be
  opts.keys_file.clear();
  return launcher::RunProgram(opts, MainSequence, [&](const pc::ViewOptions&, std::string*) {
    return std::unique_ptr<pc::Backend>(
        std::make_unique<Watched>(std::make_unique<pc::ScriptKeys>(std::move(items)), stdout));
  });
}
