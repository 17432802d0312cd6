// SPDX-License-Identifier: MIT
// The game's string: at most 255 bytes of code page 437, held inline like the
// length-prefixed strings of the original, so no text can outgrow its buffer.
// Positions are 1-based in At/Copy/Pos/Delete, as the game's rules count columns.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/pc/cp437.h"

class Str {
 public:
  static constexpr int kMax = 255;

  Str() = default;
  Str(Lit l) { Assign(l.view()); }  // NOLINT: literals convert implicitly
  explicit Str(std::string_view bytes) { Assign(bytes); }
  static Str Char(char c) {
    Str s;
    s.len_ = 1;
    s.ch_[0] = c;
    return s;
  }
  // Decimal, without leading blanks or zeros; "-" for negatives.
  static Str Number(long v) { return Str(std::string_view(std::to_string(v))); }

  int Length() const { return len_; }
  bool Empty() const { return len_ == 0; }
  // 1-based; 0 for a position outside the string.
  char At(int i) const { return (i >= 1 && i <= len_) ? ch_[i - 1] : '\0'; }
  uint8_t Byte(int i) const { return static_cast<uint8_t>(At(i)); }
  std::string_view view() const { return {ch_, len_}; }
  std::string utf8() const { return cp437::ToUtf8(view()); }

  // Appends, truncating at 255 as the original's string concatenation does.
  Str& operator+=(const Str& o) { return Append(o.view()); }
  Str& operator+=(char c) { return Append(std::string_view(&c, 1)); }
  Str& Append(std::string_view b) {
    std::size_t room = kMax - len_;
    std::size_t n = b.size() < room ? b.size() : room;
    std::memcpy(ch_ + len_, b.data(), n);
    len_ = static_cast<uint8_t>(len_ + n);
    return *this;
  }
  // Keeps at most n bytes.
  void Truncate(int n) {
    if (n < 0) n = 0;
    if (n < len_) len_ = static_cast<uint8_t>(n);
  }

  friend bool operator==(const Str& a, const Str& b) { return a.view() == b.view(); }

 private:
  void Assign(std::string_view b) {
    len_ = 0;
    Append(b);
  }
  uint8_t len_ = 0;
  char ch_[kMax];
};

inline Str operator+(Str a, const Str& b) { return a += b; }
inline Str operator+(Str a, char c) { return a += c; }

// Copy(s, index, count) of the original's runtime: out-of-range parts are empty.
inline Str Copy(const Str& s, int index, int count) {
  if (index < 1) index = 1;
  if (index > s.Length() || count <= 0) return Str();
  int n = s.Length() - index + 1;
  if (count < n) n = count;
  return Str(s.view().substr(index - 1, n));
}
// Position of the first occurrence of sub in s, 1-based; 0 when absent or sub is empty.
inline int Pos(const Str& sub, const Str& s) {
  if (sub.Empty()) return 0;
  auto p = s.view().find(sub.view());
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}
inline int Pos(char c, const Str& s) {
  auto p = s.view().find(c);
  return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}
// Delete(s, index, count).
inline void Delete(Str& s, int index, int count) {
  if (index < 1 || index > s.Length() || count <= 0) return;
  Str out = Copy(s, 1, index - 1);
  out += Copy(s, index + count, Str::kMax);
  s = out;
}
