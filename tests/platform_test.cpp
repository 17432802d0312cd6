// SPDX-License-Identifier: MIT
// The emulated PC: video memory, drawing, the stroked font, keyboard and files.
#include <sys/stat.h>

#include <cstdio>
#include <set>

#include "platform/pc/render.h"
#include "screen_support.h"
#include "support.h"

namespace {

using pc::Adapter;
using pc::MonoTint;
using test::Pc;

// Sets an address beside the place on screen where it must show. The offset is written out by hand
// for each case, so the test does not lean on the layout arithmetic it is checking.
struct VideoCase {
  Adapter adapter;
  uint16_t segment;
  int line, byte_x;
  uint16_t offset;  // where that line's byte lives in the adapter's memory
};
// Serves as the suffix of the test's name, which GoogleTest limits to letters, digits and
// underscores and wants unique. Two cases with the same adapter, line and byte_x would clash even
// if their offsets differed.
std::string CaseName(const VideoCase& c) {
  return std::string(test::AdapterName(c.adapter)) + "_line" + std::to_string(c.line) + "_byte" +
         std::to_string(c.byte_x);
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// VideoCase. Without it a failure would print the struct as raw bytes.
void PrintTo(const VideoCase& c, std::ostream* os) { *os << CaseName(c); }

class VideoMemory : public ::testing::TestWithParam<VideoCase> {};

TEST_P(VideoMemory, StoredByteShowsAsEightPixelsOfItsLine) {
  const VideoCase& c = GetParam();
  Pc machine(c.adapter);
  machine.EnterGraphics();
  // 0xA5 is 10100101: both outer bits are set, so the pixels that border on the neighbouring bytes
  // are lit and the checks after the loop have a sharp edge to look at.
  PokeVideo(c.segment, c.offset, 0xA5);
  for (int b = 0; b < 8; ++b) {
    // Bit 7 is the leftmost pixel. For b = 2 the shift is 5, 0xA5 >> 5 is 101 in binary, and its
    // low bit says lit.
    int lit = (0xA5 >> (7 - b)) & 1;
    EXPECT_EQ(machine.Pixel(c.byte_x * 8 + b, c.line), lit ? 15 : 0) << "bit " << b;
  }
  // The neighbours stay dark: the store touched nothing else.
  EXPECT_LE(machine.Pixel(c.byte_x * 8 - 1, c.line), 0);
  EXPECT_LE(machine.Pixel(c.byte_x * 8 + 8, c.line), 0);
  EXPECT_LE(machine.Pixel(c.byte_x * 8, c.line + 1), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Adapters, VideoMemory,
    ::testing::Values(VideoCase{Adapter::EGA, 0xA000, 102, 35, 80 * 102 + 35},
                      VideoCase{Adapter::VGA, 0xA000, 0, 0, 0},
                      VideoCase{Adapter::CGA, 0xB800, 10, 3, 80 * 5 + 3},
                      VideoCase{Adapter::CGA, 0xB800, 11, 79, 8192 + 80 * 5 + 79},
                      VideoCase{Adapter::Hercules, 0xB000, 9, 89, 8192 + 90 * 2 + 89},
                      VideoCase{Adapter::Hercules, 0xB000, 347, 0, 3 * 8192 + 90 * 86}),
    [](const auto& info) { return CaseName(info.param); });

TEST(VideoMemoryTest, DrawingAndStoringShareOneScreen) {
  Pc machine(Adapter::EGA);
  machine.EnterGraphics();
  SetFillStyle(SolidFill, 4);
  Bar(0, 0, 639, 10);
  EXPECT_EQ(machine.Pixel(100, 5), 4);
  // A plain CPU store lands in all four planes: white or black, whatever was drawn.
  PokeVideo(0xA000, 80 * 5 + 12, 0xF0);
  // Byte 12 covers pixels 96 to 103. The high half of 0xF0 turns 96 to 99 white, the low half
  // wipes the bar's colour 4 from 100 to 103, and 104 belongs to byte 13 and keeps it.
  EXPECT_EQ(machine.Pixel(96, 5), 15);
  EXPECT_EQ(machine.Pixel(100, 5), 0);
  EXPECT_EQ(machine.Pixel(104, 5), 4);
  // What the library drew over a stored byte reads back from memory.
  SetColor(15);
  Line(0, 20, 7, 20);
  EXPECT_EQ(PeekVideo(0xA000, 80 * 20), 0xFF);
}

TEST(VideoMemoryTest, StoresOutsideTheAdaptersMemoryAreDropped) {
  Pc machine(Adapter::CGA);
  machine.EnterGraphics();
  PokeVideo(0xA000, 0, 0xFF);   // no EGA in this machine
  PokeVideo(0xB800, 40000, 0xFF);  // beyond the CGA's window
  pc::Image img;
  pc::RenderScreen(img);
  // The whole picture is searched because a wrapped address could land in view: 40000 taken modulo
  // 16384 is 7232, inside the 8000 bytes of the even lines.
  for (uint32_t p : img.pixels) ASSERT_EQ(p, 0u);
}

TEST(ScreenshotTest, EachModeAtItsOwnResolution) {
  struct {
    Adapter a;
    int w, h;
  } cases[] = {{Adapter::VGA, 640, 350}, {Adapter::CGA, 640, 200}, {Adapter::Hercules, 720, 348}};
  for (auto c : cases) {
    Pc machine(c.a);
    pc::Image img;
    pc::RenderScreen(img);
    EXPECT_EQ(img.width, 640);  // text screen first
    EXPECT_EQ(img.height, 400);
    machine.EnterGraphics();
    // The same Image is rendered into again, so the size left by the text screen has to be
    // replaced and not kept.
    pc::RenderScreen(img);
    EXPECT_EQ(img.width, c.w);
    EXPECT_EQ(img.height, c.h);
  }
}

// The colours in rows y0..y1 of the rendered screen.
std::set<uint32_t> ColoursOfRows(MonoTint tint, int y0, int y1) {
  pc::Image img;
  pc::RenderScreen(img, tint);
  std::set<uint32_t> seen;
  // Both ends are included, so text row 0 is 0 to 15 and row 1 is 16 to 31. y1 must stay below the
  // image height, as pixels is indexed without a check.
  for (int y = y0; y <= y1; ++y)
    for (int x = 0; x < img.width; ++x) seen.insert(img.pixels[static_cast<std::size_t>(y) * img.width + x]);
  return seen;
}

// A Hercules card shows its text pages in the monitor's one colour, bright
// for the intensity bit, normal without it; a colour card in its palette.
TEST(TextScreenTest, HerculesTextIsInTheMonoColourInTwoIntensities) {
  struct {
    MonoTint tint;
    uint32_t bright, normal;
  } cases[] = {{MonoTint::White, 0xFFFFFF, 0xAAAAAA},
               {MonoTint::Amber, 0xFFB000, 0xAA7500},
               {MonoTint::Green, 0x33FF66, 0x22AA44}};
  for (auto c : cases) {
    Pc machine(Adapter::Hercules);
    TextColor(14);  // the game's yellow: bright on a monochrome screen
    WriteLn("KORVA LINT"_cp);
    // LowVideo drops the intensity bit, making 14 into 6, so the second line of text, in pixel
    // rows 16 to 31, comes out in the normal shade.
    LowVideo();
    WriteLn("KORVA LINT"_cp);
    // Comparing whole sets also rules out stray colours: the row may hold the black background and
    // the one expected shade, nothing else.
    EXPECT_EQ(ColoursOfRows(c.tint, 0, 15), (std::set<uint32_t>{0, c.bright}));
    EXPECT_EQ(ColoursOfRows(c.tint, 16, 31), (std::set<uint32_t>{0, c.normal}));
  }
  Pc colour(Adapter::VGA);
  TextColor(14);
  WriteLn("KORVA LINT"_cp);
  // Amber is asked for on purpose: on a colour card the tint must have no effect, and colour 14
  // stays the palette's yellow.
  EXPECT_EQ(ColoursOfRows(MonoTint::Amber, 0, 15), (std::set<uint32_t>{0, 0xFFFF55}));
}

// Counts every pixel that is not black, whatever its colour, in a rectangle whose corners are
// included. It renders the screen afresh on each call, so it sees whatever has been drawn up to
// then.
int LitPixels(int x0, int y0, int x1, int y1) {
  pc::Image img;
  pc::RenderScreen(img);
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += img.pixels[static_cast<std::size_t>(y) * img.width + x] != 0;
  return n;
}

TEST(StrokedFontTest, SizeGrowsWithTheFactors) {
  Pc machine;
  machine.EnterGraphics();
  Str sample = "Der Spieler drückt seine Taste,"_cp;
  SetUserCharSize(1, 1, 1, 1);
  int w1 = TextWidth(sample), h1 = TextHeight(sample);
  EXPECT_GT(w1, 0);
  EXPECT_GT(h1, 0);
  // The factors are a multiplier and divisor for the width, then a pair for the height: here twice
  // as wide and three times as high. The tolerance of 1 below leaves room for rounding to whole
  // pixels.
  SetUserCharSize(2, 1, 3, 1);
  EXPECT_NEAR(TextWidth(sample), 2 * w1, 1);
  EXPECT_NEAR(TextHeight(sample), 3 * h1, 1);
  // 10/20 halves the width and 10/40 quarters the height.
  SetUserCharSize(10, 20, 10, 40);
  EXPECT_LT(TextWidth(sample), w1);
  EXPECT_LT(TextHeight(sample), h1);
  // The height is the font's, whatever the text.
  EXPECT_EQ(TextHeight("i"_cp), TextHeight("ÄgM"_cp));
}

TEST(StrokedFontTest, GermanLettersAndMissingGlyphsDrawVisibly) {
  Pc machine;
  machine.EnterGraphics();
  SetUserCharSize(2, 1, 2, 1);
  SetColor(15);
  const Lit letters[] = {"ä"_cp, "ö"_cp, "ü"_cp, "Ä"_cp, "Ö"_cp, "Ü"_cp, "ß"_cp, "é"_cp, "J"_cp};
  // Paired with letters by index, so both arrays must keep the same length and order. An empty
  // base draws nothing, which makes ß and J prove themselves on their own pixels.
  const Lit bases[] = {"a"_cp, "o"_cp, "u"_cp, "A"_cp, "O"_cp, "U"_cp, ""_cp, "e"_cp, ""_cp};
  for (std::size_t i = 0; i < std::size(letters); ++i) {
    // LitPixels counts everything in its rectangle, so the previous glyph has to be wiped before
    // each drawing.
    ClearDevice();
    OutTextXY(10, 10, Str(letters[i]));
    int with = LitPixels(0, 0, 200, 120);
    ClearDevice();
    OutTextXY(10, 10, Str(bases[i]));
    int without = LitPixels(0, 0, 200, 120);
    // The accent or dots must add more than 4 pixels to the bare letter; a font that fell back to
    // the base letter would give equal counts and fail.
    EXPECT_GT(with, without + 4) << "letter " << i;
    EXPECT_GT(TextWidth(Str(letters[i])), 0) << "letter " << i;
  }
  // A code with no glyph shows a stand-in, never nothing.
  ClearDevice();
  OutTextXY(10, 10, Str::Char('\xB2'));
  EXPECT_GT(LitPixels(0, 0, 200, 120), 10);
}

TEST(StrokedFontTest, OutTextAdvancesOnlyWhenLeftJustified) {
  Pc machine;
  machine.EnterGraphics();
  SetUserCharSize(1, 1, 1, 1);
  MoveTo(5, 7);
  OutText("Ab"_cp);
  EXPECT_EQ(GetX(), 5 + TextWidth("Ab"_cp));
  EXPECT_EQ(GetY(), 7);
  SetTextJustify(CenterText, TopText);
  OutText("Ab"_cp);
  // Same position as after the first OutText: the centred text was drawn but added no second
  // width.
  EXPECT_EQ(GetX(), 5 + TextWidth("Ab"_cp));
}

TEST(StrokedFontTest, BrokenFontImageIsRefused) {
  Pc machine;
  const unsigned char junk[] = "not a font";
  // The BGI registration calls report failure as a negative number; junk lacks the header of a
  // real font or driver.
  EXPECT_LT(RegisterBGIfont(junk), 0);
  EXPECT_LT(RegisterBGIdriver(junk), 0);
}

TEST(KeyboardTest, TypeAheadHoldsFifteenKeys) {
  Pc machine;
  for (int i = 0; i < 20; ++i) pc::PushKey(static_cast<uint8_t>('a' + i));
  // Of the keys a to t, the first fifteen stay and the last five are lost, so an overflow drops
  // the newest keys and what was typed first survives, ending at o.
  EXPECT_EQ(pc::KeysWaiting(), 15);
  std::string got;
  machine.Run([&] {
    while (KeyPressed()) got += ReadKey();
  });
  EXPECT_EQ(got, "abcdefghijklmno");
}

TEST(KeyboardTest, ExtendedKeyArrivesAsZeroThenScanCode) {
  Pc machine;
  pc::PushKey(0, 0x48);
  pc::PushKey('x');
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  // One pushed key takes two reads. Between them the scan code is still owed, so KeyPressed must
  // stay true or a polling program would miss it.
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0x48);
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_FALSE(KeyPressed());
}

TEST(KeyScriptTest, TimedKeysArriveWithTheClockUntimedOnesWhenTheProgramWaits) {
  Pc machine(Adapter::VGA, ".", "ab\n@5000 \\e\\x00\\x48\n@+100 ü\n");
  std::vector<std::pair<uint64_t, int>> got;
  int code = machine.Run([&] {
    // The loop has no exit of its own: a ReadKey that waits with no script left ends the run, and
    // Run returns 130.
    for (;;) {
      char c = ReadKey();
      // Cast through uint8_t because char may be signed, and ü, 0x81 in code page 437, would
      // otherwise be recorded as a negative number.
      got.push_back({machine.backend().Now(), static_cast<uint8_t>(c)});
    }
  });
  EXPECT_EQ(code, 130);  // the script ran out while the program waited
  // @5000 is a time on the clock, while @+100 counts from the timed line before it, giving 5100.
  // The three keys of the @5000 line share one time, and the untimed a and b come at 0.
  std::vector<std::pair<uint64_t, int>> want = {
      {0, 'a'}, {0, 'b'}, {5000, 27}, {5000, 0}, {5000, 0x48}, {5100, 0x81}};
  EXPECT_EQ(got, want);
}

// A line of many keys is typed whole and in order, an extended key among them,
// and the line after it follows.
TEST(KeyScriptTest, LongLineIsTypedWholeInOrder) {
  std::string line;
  std::vector<int> want;
  // Far more keys than the fifteen that the type-ahead buffer holds, so the script has to feed
  // them in as the program reads.
  for (int i = 0; i < 200000; ++i) {
    line += static_cast<char>('a' + i % 26);
    want.push_back('a' + i % 26);
    if (i == 100000) {
      // The doubled backslashes put the escape itself into the script, for its parser to decode
      // into the two halves of one extended key.
      line += "\\x00\\x48";
      want.insert(want.end(), {0, 0x48});
    }
  }
  want.push_back('z');
  Pc machine(Adapter::VGA, ".", line + "\nz\n");
  std::vector<int> got;
  EXPECT_EQ(machine.Run([&] {
    for (;;) got.push_back(static_cast<uint8_t>(ReadKey()));
  }), 130);
  // A plain comparison keeps a failure message down to the two counts instead of the vectors'
  // contents.
  EXPECT_TRUE(got == want) << got.size() << " keys of " << want.size();
}

TEST(KeyScriptTest, DelayDeliversTimedKeysAndPollingSeesThem) {
  Pc machine(Adapter::VGA, ".", "@250 y\n");
  EXPECT_FALSE(KeyPressed());
  Delay(200);
  EXPECT_FALSE(KeyPressed());
  Delay(100);
  // The key falls due at 250, between the two delays. The clock must still reach the full 200 +
  // 100, so an arriving key does not cut a Delay short.
  EXPECT_EQ(machine.backend().Now(), 300u);
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'y');
}

TEST(KeyScriptTest, FaultsNameTheirLine) {
  struct {
    const char* script;
    const char* fault;
  } cases[] = {{"ok\n\\q\n", "line 2"}, {"@x y\n", "line 1"}, {"# c\n\n\\x4\n", "line 3"},
               {"€\n", "line 1"}, {"!phone4 buzz 1\n", "line 1"}, {"x\n!pad hop\n", "line 2"},
               {"!pad buzz\n", "line 1"}, {"!touch digit 12\n", "line 1"}, {"@5 !mouse key\n", "line 1"}};
  for (auto c : cases) {
    std::vector<pc::ScriptItem> items;
    std::string error;
    EXPECT_FALSE(pc::ParseKeyScript(c.script, &items, &error)) << c.script;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
  }
}

TEST(FileTest, DosNamesResolveInsideTheContentDirectory) {
  test::TempDir dir;
  dir.Write("015", "a\r\n");
  dir.Write("Autor", "x");
  std::string path;
  pc::SetContentDir(dir.path());
  // A trailing dot is the DOS way to write a name without an extension, so "015." finds the host
  // file 015.
  EXPECT_EQ(pc::ResolveDosName("015."_cp, &path), 0);
  EXPECT_EQ(path, dir.path() + "/015");
  EXPECT_EQ(pc::ResolveDosName("autor"_cp, &path), 0);  // letter case does not matter
  EXPECT_EQ(path, dir.path() + "/Autor");
  for (Lit refused : {"../015"_cp, "/etc/passwd"_cp, "a\\b"_cp, ".."_cp, "."_cp, ""_cp, "c:015"_cp})
    EXPECT_EQ(pc::ResolveDosName(Str(refused), &path), kDosFileNotFound) << refused.p;
}

// A link in the content directory is followed only to a file inside it; one
// that leads out of it, or nowhere, is a missing file, and a loop of links
// cannot be opened (access denied).
TEST(FileTest, LinksLeadOnlyInsideTheContentDirectory) {
  test::TempDir outside, dir;
  outside.Write("secret", "GEO Woher kommt das? Von draussen\r\n");
  dir.Write("015.txt", "GEO Hauptstadt? Paris\r\n");
  std::filesystem::create_directory(dir.path() + "/sub");
  dir.Write("sub/016", "hun Hund\r\n");
  // An absolute target is fine if it ends up inside, as autor does. The "up" link climbs by a
  // relative path and reaches the secret file when both temporary directories share a parent.
  struct {
    const char* name;
    std::string target;
    int code;  // of opening it: -1 opened
  } cases[] = {
      {"015", "015.txt", -1},
      {"016", "sub/016", -1},
      {"autor", dir.path() + "/015.txt", -1},
      {"out", outside.path() + "/secret", kDosFileNotFound},
      {"up", "../" + std::filesystem::path(outside.path()).filename().string() + "/secret", kDosFileNotFound},
      {"root", "/", kDosFileNotFound},
      {"gone", "nothing-here", kDosFileNotFound},
      {"loop", "loop", kDosAccessDenied},
      {"ring1", "ring2", kDosAccessDenied},
      {"ring2", "ring1", kDosAccessDenied},
  };
  for (const auto& c : cases) std::filesystem::create_symlink(c.target, dir.path() + "/" + c.name);
  Pc machine(Adapter::VGA, dir.path());
  // Opened in a second pass, once all links exist: ring1 points to ring2, which comes later in the
  // table, and would pass for a missing file if it were opened straight away.
  for (const auto& c : cases) {
    TextFile f;
    EXPECT_EQ(machine.Run([&] { ResetText(f, Str(std::string_view(c.name))); }), c.code) << c.name;
    if (c.code == -1) {
      // The linked files' first lines contain a space, so finding one shows that text was read
      // through the link.
      EXPECT_NE(std::string(ReadLn(f).view()).find(" "), std::string::npos) << c.name;
      Close(f);
    }
    ByteFile b;
    EXPECT_EQ(machine.Run([&] { ResetBytes(b, Str(std::string_view(c.name))); }), c.code) << c.name;
    // Runs after refused opens as well, unlike Close above, which is reached just for files that
    // did open.
    CloseBytes(b);
  }
}

TEST(FileTest, MissingFileEndsWithReportAndCodeTwo) {
  test::TempDir dir;
  Pc machine(Adapter::VGA, dir.path());
  TextFile f;
  // The failed open ends the program, and Run hands back the DOS error number as the exit code.
  EXPECT_EQ(machine.Run([&] { ResetText(f, "016"_cp); }), 2);
  EXPECT_NE(machine.TextRow(0).find("016"), std::string::npos);
  EXPECT_NE(machine.TextRow(0).find("nicht gefunden"), std::string::npos);
}

TEST(FileTest, AFatalEndInGraphicsModeShowsTheTextScreenWithItsMessage) {
  test::TempDir dir;
  struct {
    const char* ending;
    std::function<void()> end;
    bool text_after;
  } cases[] = {
      {"I/O check", [] { TextFile f; ResetText(f, "016"_cp); }, true},
      {"Halt(2)", [] { WriteMessageLn("Antwort zu Bild nicht gefunden!"_cp); Halt(2); }, true},
      {"Halt(0)", [] { Halt(0); }, false},
  };
  for (const auto& c : cases) {
    Pc machine(Adapter::EGA, dir.path());
    machine.EnterGraphics();
    // The exit code is left aside here; what counts is the screen the ending leaves behind. A
    // message written while graphics are on would go unseen unless the machine returned to text
    // mode.
    machine.Run(c.end);
    EXPECT_EQ(pc::M().mode == pc::ScreenMode::Text, c.text_after) << c.ending;
    pc::Image shot;
    pc::RenderScreen(shot);
    EXPECT_EQ(shot.height, c.text_after ? 400 : 350) << c.ending;  // text rows of 16 lines, or EGA graphics
    if (c.text_after) {
      EXPECT_NE(machine.TextRow(0).find("nicht gefunden"), std::string::npos) << c.ending;
    }
  }
}

TEST(BackendTest, TheBackendDecidesWhereAMessageGoes) {
  std::FILE* messages = std::tmpfile();
  ASSERT_NE(messages, nullptr);
  pc::HeadlessBackend backend(nullptr, messages);
  pc::ResetMachine(Adapter::VGA, &backend);
  WriteMessageLn("Zu viele Bilder!"_cp);
  // C requires a repositioning call between writing and reading the same stream, and fgets has to
  // start at the beginning.
  std::rewind(messages);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, messages), nullptr);
  EXPECT_STREQ(line, "Zu viele Bilder!\n");
  std::fclose(messages);
  // Also on the text screen, as the program wrote it there.
  std::string row;
  for (const auto& c : pc::M().text[0]) row += static_cast<char>(c.ch);
  // rfind with position 0 tests for a prefix; the rest of the row is whatever fills the unused
  // columns.
  EXPECT_EQ(row.rfind("Zu viele Bilder!", 0), 0u);
  // The machine was given the address of a backend that dies with this function, so it is reset
  // without one first.
  pc::ResetMachine(Adapter::VGA, nullptr);
}

TEST(FileTest, AnIOEndingCarriesItsErrorAndFileName) {
  test::TempDir dir;
  Pc machine(Adapter::VGA, dir.path());
  ByteFile f;
  EXPECT_EQ(machine.Run([&] { ResetBytes(f, "bld."_cp); }), kDosFileNotFound);
  const pc::HaltSignal& end = launcher::TestMachine::LastHalt();
  EXPECT_TRUE(end.io_error);
  EXPECT_EQ(end.code, kDosFileNotFound);
  EXPECT_EQ(end.file.utf8(), "bld.");
  EXPECT_EQ(pc::IOErrorReport(end.code, end.file).utf8(), "E/A-Fehler 2: Datei nicht gefunden (bld.)");
  // A plain Halt is no I/O ending.
  EXPECT_EQ(machine.Run([] { Halt(1); }), 1);
  EXPECT_FALSE(launcher::TestMachine::LastHalt().io_error);
}

TEST(FileTest, OnlyPlainFilesAreRead) {
  test::TempDir dir;
  // Opening a pipe for reading normally blocks until a writer appears. The refusal must come
  // without that wait, or the test would hang here.
  ASSERT_EQ(::mkfifo((dir.path() + "/016").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((dir.path() + "/015").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("autor", (dir.path() + "/autor").c_str()), 0);  // a loop of links
  Pc machine(Adapter::VGA, dir.path());
  TextFile f;
  EXPECT_EQ(machine.Run([&] { ResetText(f, "016"_cp); }), kDosAccessDenied);
  EXPECT_EQ(machine.Run([&] { ResetText(f, "015."_cp); }), kDosAccessDenied);
  EXPECT_EQ(machine.Run([&] { ResetText(f, "autor"_cp); }), kDosAccessDenied);
}

TEST(FileTest, TextLinesFollowDosRules) {
  test::TempDir dir;
  std::string longline(300, 'x');
  dir.Write("t", "one\r\ntwo\rthr\nee\r\n\r\n" + longline + "\r\nlast\x1Ahidden");
  Pc machine(Adapter::VGA, dir.path());
  TextFile f;
  ResetText(f, "t"_cp);
  std::vector<std::string> lines;
  while (!Eof(f)) lines.emplace_back(ReadLn(f).view());
  Close(f);
  // A carriage return ends a line with or without a line feed after it, while a lone line feed
  // stays in the text, as in "thr\nee". Of the 300 x's 255 are kept and the other 45 are dropped,
  // not passed on as a line. The 0x1A byte ends the file, hiding what follows.
  std::vector<std::string> want = {"one", "two", "thr\nee", "", std::string(255, 'x'), "last"};
  EXPECT_EQ(lines, want);
}

TEST(FileTest, ByteFileShortReadFails) {
  test::TempDir dir;
  dir.Write("p", std::string(40, 'a'));
  Pc machine(Adapter::VGA, dir.path());
  ByteFile f;
  char buf[51];
  EXPECT_EQ(machine.Run([&] {
    ResetBytes(f, "p."_cp);
    // 51 bytes are asked of a file of 40. The open succeeds, so the error comes from the read,
    // which ends the run instead of returning a partial buffer.
    ReadBytes(f, buf, 51);
  }), kDosDiskReadError);
  // The run was cut off with the file open, so it is closed out here.
  CloseBytes(f);
}

}  // namespace
