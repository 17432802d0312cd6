// SPDX-License-Identifier: MIT
// A picture file: its header, its rows, and how it sits on each screen.
#pragma once
#include <string>

#include "report.h"

namespace check {

// `name` as the game opens it; `title` for the title picture.
void CheckPicture(const Str& name, const std::string& path, bool title, Report& r);

}  // namespace check
