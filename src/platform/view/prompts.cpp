// SPDX-License-Identifier: MIT
#include "platform/view/prompts.h"

// Takes the first match from the left: "(1-3) (1-5)" gives 3, while "(1-12)" gives 0.
int DigitsAsked(std::string_view text) {
  // Adding to i avoids size() - 5, which would wrap for shorter texts.
  for (std::size_t i = 0; i + 5 <= text.size(); ++i)
    if (text[i] == '(' && text[i + 1] == '1' && text[i + 2] == '-' && text[i + 3] >= '2' &&
        text[i + 3] <= '9' && text[i + 4] == ')')
      return text[i + 3] - '0';
  return 0;
}
