// SPDX-License-Identifier: MIT
// SVG drawings for korvalint-picture: librsvg's rsvg-convert renders them to
// PNG at the size the converter scales down from, so that their lines stay
// crisp. The page leaves SVG to the browser.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace picture {

// Whether the file is an SVG drawing: by its name, or by an XML or <svg>
// start for a file named otherwise.
bool LooksLikeSvg(const std::string& path, const std::vector<uint8_t>& data);

// The drawing rendered into a PNG that fits width x height with its aspect
// kept; false with a message for the user.
bool RenderSvg(const std::string& path, int width, int height, std::vector<uint8_t>* png,
               std::string* error);

}  // namespace picture
