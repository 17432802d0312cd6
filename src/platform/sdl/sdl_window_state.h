// SPDX-License-Identifier: MIT
// The window's size, place and full-screen state, kept between runs in a
// small plain file in the user's configuration directory.
#pragma once
#include <string>
#include <vector>

namespace pc {

struct WindowState {
  int x = 0, y = 0, w = 0, h = 0;  // the window when not in full screen
  bool fullscreen = false;
};

// $XDG_CONFIG_HOME/korvalint/window, else ~/.config/korvalint/window; empty
// when neither is known.
std::string WindowStatePath();
// False for anything but a whole, sensible state: such a file is ignored.
bool ParseWindowState(const std::string& text, WindowState* state);
std::string FormatWindowState(const WindowState& state);
// A rectangle of the desktop, in its pixels.
struct DeskRect {
  int x = 0, y = 0, w = 0, h = 0;
};
// Where a remembered window opens among the displays (their whole bounds and
// the part of each free of panels, in the same order): on the display it
// meets most, no larger than that display's free part and moved wholly onto
// it. False (and `*fitted` the size alone, limited by the first display) when
// it meets no display enough to be found there: it is then to be centred.
bool FitToDisplays(const WindowState& last, const std::vector<DeskRect>& bounds,
                   const std::vector<DeskRect>& usable, WindowState* fitted);

// Reading gives false when there is no good file; writing replaces the file
// at once (through a new file renamed over it) and makes its directory.
bool LoadWindowState(WindowState* state);
bool SaveWindowState(const WindowState& state);

}  // namespace pc
