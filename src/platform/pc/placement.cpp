/*
 * Fits the emulated picture into a drawable as a centred rectangle and keeps no state between
 * calls. Whole-number scaling tries the pairs of scales that fit; when it is off, or the picture
 * does not fit even at scale 1, the largest 4:3 rectangle is used. A size of zero or less yields
 * an empty placement.
 */
#include "platform/pc/placement.h"

#include <cmath>

namespace pc {

Placement PlaceScreen(int src_w, int src_h, int out_w, int out_h, bool integer_scale) {
  Placement p;
  if (src_w <= 0 || src_h <= 0 || out_w <= 0 || out_h <= 0) return p;
  if (integer_scale && src_w <= out_w && src_h <= out_h) {
    // The largest whole-number scales whose shape stays near 4:3; with none
    // near enough, the ones nearest to it.
    constexpr double kTolerance = 0.15;
    int best_sx = 1, best_sy = 1;
    double best_error = 1e9;
    long best_area = 0;
    bool best_near = false;
    for (int sx = 1; sx * src_w <= out_w; ++sx) {
      for (int sy = 1; sy * src_h <= out_h; ++sy) {
        // The logarithm weighs too wide and too tall alike; 0 is exactly 4:3.
        double error = std::fabs(std::log((4.0 * sy * src_h) / (3.0 * sx * src_w)));
        long area = static_cast<long>(sx) * src_w * sy * src_h;
        bool near = error <= kTolerance;
        bool closer = error < best_error - 1e-9 ||
                      (error < best_error + 1e-9 && area > best_area);
        bool better = near ? (!best_near || area > best_area) : (!best_near && closer);
        if (better) {
          best_sx = sx, best_sy = sy, best_error = error, best_area = area, best_near = near;
        }
      }
    }
    // A 640x350 picture in 1920x1080 gets scales 2 and 3, so 1280x1050 at (320, 15).
    p.w = best_sx * src_w;
    p.h = best_sy * src_h;
  } else if (static_cast<long>(out_w) * 3 > static_cast<long>(out_h) * 4) {
    p.h = out_h;
    p.w = out_h * 4 / 3;
  } else {
    p.w = out_w;
    p.h = out_w * 3 / 4;
  }
  p.x = (out_w - p.w) / 2;
  p.y = (out_h - p.h) / 2;
  return p;
}

}  // namespace pc
