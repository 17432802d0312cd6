// SPDX-License-Identifier: MIT
// Where each picture comes from: NOTES or CREDITS beside the index must say.
#pragma once
#include <string>
#include <vector>

#include "index_check.h"

namespace check {

void CheckSourcesNamed(const std::vector<Picture>& pics, const std::string& path, Report& r);

}  // namespace check
