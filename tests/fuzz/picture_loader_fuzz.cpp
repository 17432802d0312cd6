// SPDX-License-Identifier: MIT
// A picture file of any bytes, loaded for the adapter, grid and placement that
// the first two bytes pick, then uncovered cell by cell.
#include "fuzz_pc.h"
#include "picture/cell_reveal.h"
#include "picture/picture_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // One adapter an input: loading the same rows four times would only slow the search.
  static constexpr pc::Adapter kAdapters[4] = {pc::Adapter::CGA, pc::Adapter::EGA,
                                               pc::Adapter::VGA, pc::Adapter::Hercules};
  const std::string file(reinterpret_cast<const char*>(data + 2), size - 2);
  fuzz::FreshPc(kAdapters[(data[1] >> 4) & 3]);
  StartGraphics();
  pc::SetMemoryFile("bld", file);
  GridColumns = static_cast<int16_t>(1 + (data[0] & 0x0F) % kRevealGridSize);
  GridRows = static_cast<int16_t>(1 + (data[1] & 0x0F) % kRevealGridSize);
  const PicturePlacement placement = (data[0] & 0x10) ? Centred : Left;
  FullScreenReveal = (data[0] & 0x80) != 0;
  int code = fuzz::Run([&] { LoadPicture("bld"_cp, placement); });
  // A file too short for its header or rows is a read error.
  FUZZ_CHECK(code == -1 || code == kDosDiskReadError);
  if (code != -1) return 0;
  FUZZ_CHECK(PictureGeometry.widthBytes <= kBitmapBytes);
  for (int c = 0; c < GridColumns; ++c)
    for (int r = 0; r < GridRows; ++r) RevealGrid[c][r] = false;
  for (int n = 0; n < GridColumns * GridRows; ++n) UncoverRandomCell();
  for (int c = 0; c < GridColumns; ++c)
    for (int r = 0; r < GridRows; ++r) FUZZ_CHECK(RevealGrid[c][r]);
  UncoverRandomCell();  // a full grid: returns at once
  return 0;
}
