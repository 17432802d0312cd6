// SPDX-License-Identifier: MIT
#include "support.h"

#include "screen_support.h"

#include "app/main_sequence.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/pc/render.h"
#include "launcher/trace.h"

namespace test {

TempDir::TempDir() {
  // mkdtemp writes the generated name over the six X in place, so the template has to be a
  // writable array.
  char tmpl[] = "/tmp/korvalint-test-XXXXXX";
  path_ = ::mkdtemp(tmpl);
}
TempDir::~TempDir() {
  // With an error code the removal reports failure instead of throwing, which in a destructor
  // would end the test program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}
void TempDir::Write(const std::string& name, const std::string& bytes) const {
  // Binary mode keeps "\r\n" and zero bytes as given; the temporary stream closes with the
  // statement, so the file is complete on return.
  std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
}
std::string TempDir::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

Pc::Pc(pc::Adapter adapter, const std::string& content_dir, const std::string& script,
       uint32_t seed)
    : launcher::TestMachine(adapter, content_dir, script, seed) {
  EXPECT_EQ(script_error(), "");
}

Pc::Pc(pc::Adapter adapter, const std::string& content_dir, PlayerKeys::Decide decide,
       uint32_t seed)
    : launcher::TestMachine(adapter, content_dir, std::make_unique<PlayerKeys>(std::move(decide)), seed) {}

void Pc::EnterGraphics() {
  ASSERT_EQ(Run(StartGraphics), -1) << "no graphics on this adapter";
}

std::string Pc::TextRow(int row) const {
  std::string s;
  // The bytes stay in code page 437, so expected texts with umlauts must be converted before
  // comparing.
  for (const auto& c : pc::M().text[row]) s += static_cast<char>(c.ch);
  return s;
}

int Pc::Pixel(int x, int y) const {
  pc::Image img;
  // Each call renders the whole screen anew; to check many pixels, render once and index the
  // image.
  pc::RenderScreen(img);
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return -1;
  return PaletteIndex(img.pixels[static_cast<std::size_t>(y) * img.width + x]);
}

void PlayerKeys::Poll(uint64_t&, bool blocking) {
  // A blocking look counts as blocking for `decide_` only once the queue is empty.
  std::vector<uint8_t> codes = decide_(blocking && pc::KeysWaiting() == 0);
  pc::PushCodes(codes.data(), static_cast<int>(codes.size()));
  // Tested after the push, so codes just typed keep the run going.
  if (blocking && pc::KeysWaiting() == 0) throw pc::HaltSignal{130};
}

void WriteMinimalContent(const TempDir& dir) {
  dir.Write("016", "hun Hund,Dogge\r\n");
  // The leading blank marks the catalogue's header line, which is not counted as a question.
  dir.Write("015", " Testfragen\r\nGEO Hauptstadt von Frankreich? Paris\r\n"
                   "GEO Hauptstadt von Italien? Rom\r\n");
  std::string picture(342, '\0');
  picture[30] = 16;  // 16 x 8 pixels
  picture[42] = 8;
  picture += std::string(16, '\x5A');
  dir.Write("autor", picture);
  dir.Write("hun", picture);
}

RunResult RunExe(const std::string& args, const std::string& env, const std::string& exe) {
  TempDir d;
  std::string cmd = (env.empty() ? "" : "env " + env + " ") + (exe.empty() ? std::string(KORVALINT_EXE) : exe) +
                    " " + args + " >" + d.path() + "/out 2>" +
                    d.path() + "/err";
  // The shell's redirections fill both files before this returns; they are read before `d` deletes
  // them.
  int status = std::system(cmd.c_str());
  RunResult r;
  // system() returns a wait status, so the exit code must be extracted; -1 stands for no normal
  // exit.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = d.Read("out");
  r.err = d.Read("err");
  return r;
}

}  // namespace test
