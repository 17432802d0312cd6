// SPDX-License-Identifier: MIT
// What stands beside the PC's screen while phones may join: the join address
// as a QR code and in words, for the window to show in its black bars.
#pragma once
#include <string>

#include "platform/pc/render.h"

namespace phones {

// The panel for `address` (http://HOST:PORT/?k=KEY): the code dark on a light
// square, the address below it in light letters on black. An empty image
// when no code can be made.
pc::Image JoinPanel(const std::string& address);

}  // namespace phones
