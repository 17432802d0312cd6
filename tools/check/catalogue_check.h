// SPDX-License-Identifier: MIT
// The question catalogue "015", line by line and category by category.
#pragma once
#include "report.h"

namespace check {

void CheckCatalogue(Report& r);

}  // namespace check
