// SPDX-License-Identifier: MIT
// Code page 437: every text inside the game is bytes of this code page. Source
// literals are UTF-8 and become CP437 at compile time through the _cp suffix, so
// a character the code page lacks is a compile error rather than a wrong byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp437 {

// Unicode code points of bytes 80h..FFh.
inline constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Glyphs that the display shows for the control codes 01h..1Fh and 7Fh.
inline constexpr char32_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The code page byte for a code point, or -1. Control characters map to themselves.
constexpr int FromUnicode(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp == 0x03B2) return 0xE1;  // beta is drawn like sharp s on this code page
  for (int i = 0; i < 128; ++i)
    if (kHigh[i] == cp) return 0x80 + i;
  return -1;
}

// The code point that a byte shows as; `glyph` selects the display symbols of control codes.
constexpr char32_t ToUnicode(uint8_t b, bool glyph = false) {
  if (b >= 0x80) return kHigh[b - 0x80];
  if (glyph && b < 0x20) return kLow[b];
  if (glyph && b == 0x7F) return 0x2302;
  return b;
}

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed bytes decode as U+FFFD.
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t cp = b0 & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

std::string ToUtf8(std::string_view cp437_bytes);
void AppendUtf8(std::string& out, char32_t cp);
// UTF-8 to CP437; characters the code page lacks become '?' and are counted in *missing.
std::string FromUtf8(std::string_view utf8, int* missing = nullptr);

// ---- compile-time literals --------------------------------------------------
template <std::size_t N>
struct Utf8Literal {
  char s[N]{};
  constexpr Utf8Literal(const char (&a)[N]) {
    for (std::size_t i = 0; i < N; ++i) s[i] = a[i];
  }
};

template <std::size_t N>
struct Encoded {
  char bytes[N > 0 ? N : 1]{};
  std::size_t length = 0;
};

template <Utf8Literal L>
consteval auto Encode() {
  constexpr std::size_t kCap = sizeof(L.s);
  Encoded<kCap> out{};
  std::string_view in(L.s, kCap - 1);
  std::size_t i = 0;
  while (i < in.size()) {
    int b = FromUnicode(DecodeUtf8(in, i));
    if (b < 0) throw "character not in code page 437";
    out.bytes[out.length++] = static_cast<char>(b);
  }
  if (out.length > 255) throw "literal longer than a string can hold";
  return out;
}

template <Utf8Literal L>
struct Storage {
  static constexpr auto value = Encode<L>();
};

}  // namespace cp437

// A CP437 literal: a view on bytes with static storage.
struct Lit {
  const char* p;
  std::size_t n;
  constexpr std::string_view view() const { return {p, n}; }
};

template <cp437::Utf8Literal L>
constexpr Lit operator""_cp() {
  return Lit{cp437::Storage<L>::value.bytes, cp437::Storage<L>::value.length};
}
