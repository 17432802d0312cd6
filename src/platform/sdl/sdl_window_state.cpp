// SPDX-License-Identifier: MIT
#include "platform/sdl/sdl_window_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pc {
namespace {
// Bounds the position and size values that ParseWindowState accepts, so sums of two of them stay
// small.
constexpr long kMaxSide = 16384;  // larger than any display, smaller than any overflow
constexpr std::size_t kMaxFileBytes = 4096;

bool Number(const std::string& s, long lo, long hi, int* out) {
  // Six characters hold the longest value allowed, "-16384", so strtol never sees a number near
  // its own limits.
  if (s.empty() || s.size() > 6) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  // `*end` is not the terminator when something follows the digits, so "12a" fails. `*out` is
  // written only on success.
  if (*end || errno || v < lo || v > hi) return false;
  *out = static_cast<int>(v);
  return true;
}

// The file's lines, whatever ends them: a line feed, a carriage return and a
// line feed (a file edited on Windows), or a carriage return alone.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Steps over the whole line end, so "x=1\r\ny=2" goes on at index 5 and yields no empty line
    // between the two. At the end of the text the compare fails and `start` passes the size, which
    // ends the loop.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

// Creates each level in turn: "/a/b" makes "/a", then "/a/b". Starting at index 1 keeps the
// leading slash from counting as an empty name.
bool MakeDirs(const std::string& dir) {
  for (std::size_t i = 1; i <= dir.size(); ++i) {
    if (i < dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    // A level that is already there is no failure and keeps its own permissions; new ones are open
    // to the user alone.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}
}  // namespace

std::string WindowStatePath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative or empty value is passed over and HOME is tried instead.
  if (config && config[0] == '/') return std::string(config) + "/korvalint/window";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/korvalint/window";
  return "";
}

// Fills a local state and copies it out only when everything was valid, so `*state` is untouched
// on failure.
bool ParseWindowState(const std::string& text, WindowState* state) {
  if (text.size() > kMaxFileBytes) return false;
  WindowState s;
  int seen = 0;
  for (const std::string& line : Lines(text)) {
    if (line.empty() || line[0] == '#') continue;
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    int flag = 0;
    bool ok = true;
    // Each key sets its own bit in `seen`. A repeated key overwrites the earlier value, and an
    // unknown key is ignored.
    if (key == "x") ok = Number(value, -kMaxSide, kMaxSide, &s.x), seen |= 1;
    else if (key == "y") ok = Number(value, -kMaxSide, kMaxSide, &s.y), seen |= 2;
    else if (key == "width") ok = Number(value, 320, kMaxSide, &s.w), seen |= 4;
    else if (key == "height") ok = Number(value, 240, kMaxSide, &s.h), seen |= 8;
    else if (key == "fullscreen") ok = Number(value, 0, 1, &flag), s.fullscreen = flag, seen |= 16;
    if (!ok) return false;
  }
  // 31 is 1 + 2 + 4 + 8 + 16: all five keys were present.
  if (seen != 31) return false;
  *state = s;
  return true;
}

// Writes all five keys ParseWindowState insists on; its first line is skipped there as a comment.
std::string FormatWindowState(const WindowState& s) {
  std::ostringstream out;
  out << "# The KORVA LINT window as it was left; delete the file to forget it.\n"
      << "x=" << s.x << "\ny=" << s.y << "\nwidth=" << s.w << "\nheight=" << s.h
      << "\nfullscreen=" << (s.fullscreen ? 1 : 0) << "\n";
  return out.str();
}

bool LoadWindowState(WindowState* state) {
  std::string path = WindowStatePath();
  struct stat st;
  // The size and type are checked before opening, so a directory, a pipe or a huge file is never
  // read.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) > kMaxFileBytes)
    return false;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A failed open leaves the stream neither good nor at its end, which gives false here.
  return in.good() || in.eof() ? ParseWindowState(text.str(), state) : false;
}

bool SaveWindowState(const WindowState& state) {
  std::string path = WindowStatePath();
  if (path.empty() || !MakeDirs(path.substr(0, path.rfind('/')))) return false;
  // The new file stands in the same directory, because rename cannot cross file systems.
  std::string temp = path + ".new";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return false;
  std::string text = FormatWindowState(state);
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also reports errors from flushing the buffer.
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

bool FitToDisplays(const WindowState& last, const std::vector<DeskRect>& bounds,
                   const std::vector<DeskRect>& usable, WindowState* fitted) {
  *fitted = last;
  // The part that still stands on a display: a sliver of 100 pixels is enough
  // to find the window there, less would hide it.
  auto overlap = [&](const DeskRect& d) {
    // Widened to long before adding. A window at x 1800, 800 wide, on a display from 0 to 1920
    // overlaps by 1920 - 1800 = 120 and still counts.
    long w = std::min<long>(long{last.x} + last.w, long{d.x} + d.w) - std::max(last.x, d.x);
    long h = std::min<long>(long{last.y} + last.h, long{d.y} + d.h) - std::max(last.y, d.y);
    return w >= 100 && h >= 100 ? w * h : 0;
  };
  std::size_t best = 0;
  long best_area = 0;
  for (std::size_t i = 0; i < bounds.size(); ++i) {
    // The strict comparison keeps the earlier display on a tie; with no overlap at all `best`
    // stays 0, the first display.
    if (long a = overlap(bounds[i]); a > best_area) best = i, best_area = a;
  }
  DeskRect room = best < usable.size() ? usable[best] : best < bounds.size() ? bounds[best] : DeskRect{};
  // With no usable area known, the remembered size and place stand unchanged.
  if (room.w <= 0 || room.h <= 0) return best_area > 0;
  // A window larger than its display cannot be seen whole, and a remembered
  // size of any number costs memory for every pixel of it.
  fitted->w = std::max(std::min(last.w, room.w), std::min(320, last.w));
  // The lower limit keeps a tiny display from shrinking the window below 240, yet never enlarges
  // it: 1200 in a room of 1040 gives 1040, in a room of 200 gives 240.
  fitted->h = std::max(std::min(last.h, room.h), std::min(240, last.h));
  if (best_area == 0) return false;
  // Uses the size already limited above: x 1800 with width 800 in a room from 0 to 1920 moves to
  // 1120. The outer max lets the left edge win when the window is wider than the room.
  fitted->x = std::max(room.x, std::min(last.x, room.x + room.w - fitted->w));
  fitted->y = std::max(room.y, std::min(last.y, room.y + room.h - fitted->h));
  return true;
}

}  // namespace pc
