// SPDX-License-Identifier: MIT
// What a prompt on the PC's screen asks for, for buzzers that show the keys
// to press beside the keyboard (the phones, the page's touch controls).
#pragma once
#include <string_view>

// The digits that "(1-N)" in a prompt asks for (N from 2 to 9); 0 without one.
int DigitsAsked(std::string_view text);
