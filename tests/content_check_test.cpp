// SPDX-License-Identifier: MIT
// The content checker against small content directories, each broken in one way.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "content_check.h"
#include "support.h"

namespace {

// A picture file as the converter writes it: width at byte 30, height at 42, rows from 342.
std::string Picture(int width, int height, long rows = -1, int extra = 0) {
  // The header is 342 zero bytes, so the pixel rows appended below start exactly at byte 342 and
  // any field not set here reads as zero.
  std::string header(342, '\0');
  // The count of 4 is given because the literal holds a NUL, at which a plain C string would end.
  // Four bytes replace four, so the header keeps its length.
  header.replace(0, 4, "II*\0", 4);
  // Sizes are stored low byte first: a width of 336 is 0x150 and becomes 0x50, 0x01.
  header[30] = static_cast<char>(width & 0xFF);
  header[31] = static_cast<char>(width >> 8);
  header[42] = static_cast<char>(height & 0xFF);
  header[43] = static_cast<char>(height >> 8);
  // A negative rows means as many as the header says. A case that passes its own number, such as
  // 83 for a height of 84, makes the data disagree with the header on purpose.
  if (rows < 0) rows = height;
  // The division drops a remainder: a width of 340 gives rows of 42 bytes, so the width field
  // alone is what is odd about that file. With extra set to 3, three bytes follow the last whole
  // row and the file ends inside a row.
  return header + std::string(static_cast<std::size_t>(rows * (width / 8) + extra), '\x55');
}

// The same with the resolution fields the converter writes: dots per inch across
// and down, so that (across / down) is the pixel's shape.
std::string PictureWithResolution(int width, int height, uint32_t across, uint32_t down) {
  // Starts from the plain picture and patches bytes within its header, so the length, the size
  // fields and the pixel rows stay as Picture made them.
  std::string bytes = Picture(width, height);
  auto put16 = [&](std::size_t at, uint32_t v) {
    bytes[at] = static_cast<char>(v & 0xFF);
    bytes[at + 1] = static_cast<char>(v >> 8 & 0xFF);
  };
  // Low half first, to match the little-endian mark "II" at the start of the header. Values such
  // as 72000 need both halves: 0x11940 is written as 0x1940 and then 1.
  auto put32 = [&](std::size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  put32(4, 100);  // the directory, clear of the size fields: XResolution and YResolution
  // The directory opens with its number of entries; the entries follow at byte 102.
  put16(100, 2);
  const uint32_t tags[] = {282, 283}, values[] = {across, down};
  for (int i = 0; i < 2; ++i) {
    // An entry takes 12 bytes and a value 8, so the entries stand at 102 and 114 and their values
    // at 200 and 208. The zero bytes left from 126 on end the chain of directories, and the last
    // value ends at 216, well before the pixels at 342.
    std::size_t e = 102 + 12 * static_cast<std::size_t>(i), at = 200 + 8 * static_cast<std::size_t>(i);
    put16(e, tags[i]);
    // Type 5 is TIFF's rational number, two 32-bit integers. That is too long for the four value
    // bytes of an entry, so the entry holds the value's offset instead.
    put16(e + 2, 5);
    put32(e + 4, 1);
    put32(e + 8, static_cast<uint32_t>(at));
    // Numerator first, then a denominator of 1, so 72 is stored as 72/1.
    put32(at, values[i]);
    put32(at + 4, 1);
  }
  return bytes;
}

// Every line gets its carriage return and line feed, the last one too. Two results can therefore
// be joined with + and the second begins on a new line, which the line numbers in the expected
// findings rely on.
std::string Lines(std::initializer_list<std::string> lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

const std::string kQuestions = Lines({" Testfragen", "AAA Eins? Alpha", "AAA Zwei? Beta",
                                      "AAA Drei? Gamma", "AAA Vier? Delta"});

// A content directory the checker finds nothing in; a case replaces files ("" removes one).
std::map<std::string, std::string> Base() {
  // The cases change one or two files of this set and expect findings about those alone, so it
  // must stay free of findings itself. CREDITS also names hhu, kbu and fis, which are not in this
  // index, so that cases adding those pictures get no warning about a missing source.
  return {{"015", kQuestions},
          {"016", Lines({"hun Dogge,Koeter"})},
          {"hun", Picture(336, 84)},  // 42 bytes by 84 rows: every grid divides them fairly
          {"autor", Picture(80, 80)},
          {"CREDITS", "hun: drawn for the test\nhhu: drawn\nkbu: drawn\nfis: drawn\n"}};
}

std::string ManyQuestions(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "AAA Frage " + std::to_string(i) + "? Antwort " + std::to_string(i) + "\r\n";
  return s;
}

// n pictures with names and answers that stand inside no other.
std::map<std::string, std::string> ManyPictures(int n) {
  // Index and credits are replaced as a whole, while the catalogue and the title picture come from
  // Base. Its file "hun" stays in the directory without an index line, which the case of 20
  // pictures expects to pass without a finding.
  std::map<std::string, std::string> files = Base();
  std::string index, credits;
  for (int i = 0; i < n; ++i) {
    // Two letters count up from "aa": picture 0 is "paa" with the answer "Bildaa", picture 20 is
    // "pau". Names thus have the three characters the index takes, and answers of equal length
    // cannot contain one another.
    std::string tag = {static_cast<char>('a' + i / 26), static_cast<char>('a' + i % 26)};
    index += "p" + tag + " Bild" + tag + "\r\n";
    credits += "p" + tag + ": drawn for the test\n";
    files["p" + tag] = Picture(336, 84);
  }
  files["016"] = index;
  files["CREDITS"] = credits;
  return files;
}

struct Expected {
  std::string where;     // "file:line: severity", as the report begins
  std::string fragment;  // part of the message
};

// One directory and the whole report on it. An empty expected list means that the checker must
// find nothing, not that the result is ignored.
struct Case {
  const char* name;
  std::map<std::string, std::string> files;
  std::vector<Expected> expected;
};

// Lays the given files over Base by name: a known name is replaced, a new one is added. An empty
// string stays in the map as an entry, and Write then leaves that file out.
std::map<std::string, std::string> With(std::map<std::string, std::string> files) {
  std::map<std::string, std::string> all = Base();
  for (auto& [name, bytes] : files) all[name] = bytes;
  return all;
}

// Expected findings stand in report order and must be complete, so a file with two effects lists
// both. In "answer cut at column 80" the line is 11 characters, 70 times E and 7 more, 88 in all.
// The 80 kept hold 69 of the answer, which brings the error for the cut and the warning for the 50
// typed characters. Limits are tested from both sides where possible: 210 and 211 questions, 20
// and 21 pictures, answers of 18 and 19 characters, 255 and 256 rows.
std::vector<Case> Cases() {
  // The grid figures come from whole-number division, with the rest going to the last cell: 560
  // pixels are 70 bytes, and six columns make five of 11 and a last one of 15. For the pixel
  // shape, 72000 / 52500 is about 1.37, the same 37 % by which a picture for square pixels shows
  // too tall. Umlauts are code page 437 bytes in the files and UTF-8 in the report. Literals are
  // split after such a byte where the next letter is a hex digit, as it would otherwise join the
  // escape.
  return {
      {"clean", Base(), {}},
      // the catalogue
      {"no question mark", With({{"015", kQuestions + Lines({"AAA Fuenf Epsilon"})}}),
       {{"015:6: error", "without '?'"}}},
      {"question mark in the code",
       With({{"015", Lines({"AAA? Eins Alpha", "AAA Zwei? Beta", "AAA Drei? Gamma", "AAA Vier? Delta"})}}),
       {{"015:1: error", "column 4"}}},
      {"answer cut at column 80",
       With({{"015", kQuestions + Lines({"AAA Fuenf? " + std::string(70, 'E') + "Schluss"})}}),
       {{"015:6: error", "keeps 80, so the answer"}, {"015:6: warning", "only the first 50"}}},
      {"separator not a blank", With({{"015", kQuestions + Lines({"AAA-Fuenf?Epsilon"})}}),
       {{"015:6: warning", "column 4 holds '-'"}, {"015:6: warning", "'E' right after the '?'"}}},
      {"210 questions", With({{"015", ManyQuestions(210)}}), {}},
      {"211 questions", With({{"015", ManyQuestions(211)}}), {{"015:211: error", "at most 210"}}},
      {"no questions", With({{"015", Lines({" Nur ein Kopf"})}}), {{"015: error", "no questions"}}},
      {"category too small",
       With({{"015", Lines({"AAA Eins? Alpha", "AAA Zwei? Beta", "BBB Drei? Gamma"})}}),
       {{"015:1: warning", "has 2 questions in a row: each gets only 1"},
        {"015:3: warning", "answer is offered alone"}}},
      {"category split into runs",
       With({{"015", kQuestions + Lines({"BBB Eins? Rot", "BBB Zwei? Gruen", "BBB Drei? Blau",
                                          "BBB Vier? Gelb", "AAA Fuenf? Epsilon"})}}),
       {{"015:10: warning", "continues here after other categories (first at line 2)"}}},
      {"same answer twice in a category", With({{"015", kQuestions + Lines({"AAA Fuenf? Beta"})}}),
       {{"015:6: warning", "also the answer of line 3"}}},
      {"header of 81 characters", With({{"015", " " + std::string(80, 'K') + "\r\n" + kQuestions}}), {}},
      {"header of 82 characters", With({{"015", " " + std::string(81, 'K') + "\r\n" + kQuestions}}),
       {{"015:1: warning", "82 characters"}}},
      {"line feeds alone", With({{"015", "AAA Eins? Alpha\nAAA Zwei? Beta\n"}}),
       {{"015:1: error", "line feed without a carriage return"}}},
      {"Ctrl-Z before the end", With({{"015", kQuestions + "\x1a" + Lines({"AAA Fuenf? Epsilon"})}}),
       {{"015:6: warning", "Ctrl-Z ends the file here"}}},
      {"one Ctrl-Z at the end", With({{"015", kQuestions + "\x1a"}}), {}},
      {"catalogue missing", With({{"015", ""}}), {{"015: error", "file not found"}}},
      // the picture index
      {"20 pictures", ManyPictures(20), {}},
      {"21 pictures", ManyPictures(21), {{"016:21: error", "at most 20"}}},
      {"empty answer", With({{"016", Lines({"hun Dogge,,Koeter"})}}), {{"016:1: error", "empty answer"}}},
      {"nothing after the name", With({{"016", Lines({"hun "})}}),
       {{"016:1: error", "empty answer"}}},
      {"answer of 18 characters", With({{"016", Lines({"hun Dogge,Schaeferhundewelpe"})}}), {}},
      {"answer of 19 characters", With({{"016", Lines({"hun Dogge,Schaeferhundewelpen"})}}),
       {{"016:1: warning", "can never be typed"}}},
      {"answer with a character the input refuses", With({{"016", Lines({"hun Dogge,Wach-Dogge"})}}),
       {{"016:1: warning", "holds '-'"}}},
      {"no answer can be typed", With({{"016", Lines({"hun 1.Dogge"})}}),
       {{"016:1: warning", "holds '1'"}, {"016:1: error", "can never be named"}}},
      {"blank after a comma", With({{"016", Lines({"hun Dogge, Koeter"})}}),
       {{"016:1: warning", "' KOETER' begins or ends with a blank"}}},
      {"name of four characters", With({{"016", Lines({"hund Hund"})}}),
       {{"016:1: error", "takes 'hun' and drops 'd'"}, {"016:1: warning", "' HUND' begins"}}},
      {"duplicate name", With({{"016", Lines({"hun Dogge", "hun Koeter"})}}),
       {{"016:2: error", "already stands in line 1"}}},
      {"name differing in case only", With({{"016", Lines({"hun Dogge", "HUN Koeter"})}}),
       {{"016:2: error", "opens the same file as 'hun'"}}},
      {"picture file missing", With({{"016", Lines({"hun Dogge", "kat Katze"})}}),
       {{"016:2: error", "'kat' not found"}}},
      {"blank-led line", With({{"016", Lines({"hun Dogge", " kat Katze"})}}),
       {{"016:2: error", "begins with a blank"}}},
      {"empty line at the end", With({{"016", Lines({"hun Dogge", ""})}}),
       {{"016:2: error", "empty line"}}},
      {"no pictures", With({{"016", "\x1a"}}), {{"016: error", "no pictures"}}},
      {"answer that ends a common word, perhaps with an ending", With({{"016", Lines({"hun Dogge,Bei"})}}),
       {{"016:1: warning", "'BEI' stands in the common word"}}},
      {"answer of two letters", With({{"016", Lines({"hun Dogge,Qx"})}}), {{"016:1: warning", "so short"}}},
      {"answer that ends the name of another thing", With({{"016", Lines({"hun Hund,Wauwau"})}}),
       {{"016:1: warning", "'HUND' ends 'SEEHUND', the name of another thing"}}},
      {"answer that ends several such names", With({{"016", Lines({"fis Fisch"})}, {"fis", Picture(336, 84)}}),
       {{"016:1: warning", "'FISCH' ends 'TINTENFISCH', 'WALFISCH', the name"}}},
      {"such a name marked as not the picture's", With({{"016", Lines({"hun Hund,-Seehund"})}}), {}},
      {"a marked word that holds no answer", With({{"016", Lines({"hun Hund,-Seehunt"})}}),
       {{"016:1: warning", "'SEEHUNT' marked as not this picture's holds none of its answers"},
        {"016:1: warning", "'HUND' ends 'SEEHUND'"}}},
      {"a marked word that cannot be typed", With({{"016", Lines({"hun Dogge,-,-See-Dogge"})}}),
       {{"016:1: warning", "the word '' marked as not this picture's can never be typed"},
        {"016:1: warning", "'SEE-DOGGE' marked as not this picture's can never be typed"}}},
      {"a marked word shown as the solution", With({{"016", Lines({"hun -Seedogge,Dogge"})}}),
       {{"016:1: warning", "the first answer '-SEEDOGGE'"}}},
      {"a marked word that refuses an answer", With({{"016", Lines({"hun Dogge,Seedogge,-Seedogge"})}}),
       {{"016:1: warning", "answer 'SEEDOGGE' typed alone does not name this picture"}}},
      {"a compound that is an answer of the picture itself",
       With({{"016", Lines({"hun Hund,Seehund"})}}), {}},
      {"answer inside another picture's answer: each names its own",
       With({{"016", Lines({"hun Dogge", "hhu Doggenhuette"})}, {"hhu", Picture(336, 84)}}), {}},
      {"the same answer for two pictures",
       With({{"016", Lines({"hun Dogge,Mops", "hhu Dogge"})}, {"hhu", Picture(336, 84)}}),
       {{"016:1: warning", "answer 'DOGGE' is also an answer of 'hhu' (line 2)"},
        {"016:2: warning", "answer 'DOGGE' is also an answer of 'hun' (line 1)"}}},
      {"umlauts compare with their spellings",
       With({{"016", Lines({"hun Dogge", "kbu K\x84" "fer"})}, {"kbu", Picture(336, 84)}}),
       {{"016:2: warning", "'K\xC3\xA4" "FER' ends 'MAIKAEFER'"}}},
      {"index missing", With({{"016", ""}}), {{"016: error", "file not found"}}},
      // picture files
      {"width no multiple of 8", With({{"hun", Picture(340, 84)}}), {{"hun: error", "not a multiple of 8"}}},
      {"560 pixels wide", With({{"hun", Picture(560, 84)}}),
       {{"hun: warning", "last column is more than a quarter larger than the others on level 4 (15 bytes "
                         "against 11)"}}},
      {"640 pixels wide", With({{"hun", Picture(640, 84)}}),
       {{"hun: warning", "on CGA, EGA, Hercules it paints over the frame of the screen (at most 560 pixels"},
        {"hun: warning", "on level 5 (14 bytes against 11)"}}},
      {"648 pixels wide", With({{"hun", Picture(648, 64)}}), {{"hun: error", "wider than 640"}}},
      {"255 rows high", With({{"hun", Picture(336, 255)}}), {}},
      {"256 rows high", With({{"hun", Picture(336, 256)}}),
       {{"hun: error", "on Hercules its top and bottom rows stay hidden"}}},
      {"fewer rows than the header", With({{"hun", Picture(336, 84, 83)}}),
       {{"hun: error", "holds 83 rows of pixels, its header says 84"}}},
      {"a row cut short", With({{"hun", Picture(336, 84, 84, 3)}}), {{"hun: error", "ends inside a row"}}},
      {"more whole rows than the header", With({{"hun", Picture(336, 84, 90)}}), {}},
      {"shorter than the header", With({{"hun", std::string(40, '\0')}}), {{"hun: error", "40 bytes"}}},
      {"no size in the header", With({{"hun", Picture(0, 64)}}), {{"hun: error", "no picture"}}},
      {"smaller than the largest grid", With({{"hun", Picture(48, 84)}}),
       {{"hun: warning", "7 × 7"}, {"hun: warning", "level 2 (3 bytes against 1), 3 (2 bytes against 1)"}}},
      {"narrow picture", With({{"hun", Picture(104, 84)}}),
       {{"hun: warning", "uneven grid: the last column is more than a quarter larger than the others on "
                         "level 2 (4 bytes against 3), 3 (5 bytes against 2), 4 (3 bytes against 2), "
                         "5 (7 bytes against 1)"}}},
      {"short picture", With({{"hun", Picture(336, 60)}}),
       {{"hun: warning", "last row is more than a quarter larger than the others on level 5 (12 rows "
                         "against 8)"}}},
      {"title of 248 pixels", With({{"autor", Picture(248, 255)}}), {}},
      {"title over the welcome text", With({{"autor", Picture(256, 64)}}),
       {{"autor: warning", "covers the welcome text"}}},
      {"title past the screen's edge", With({{"autor", Picture(584, 64)}}),
       {{"autor: error", "past the screen's right edge"}}},
      {"title taller than the band", With({{"autor", Picture(80, 256)}}),
       {{"autor: warning", "256 rows high: on Hercules it reaches under the headline bar or the status "
                           "line"}}},
      {"title taller than Hercules", With({{"autor", Picture(80, 348)}}),
       {{"autor: error", "on Hercules the picture is taller than the screen"}}},
      {"title missing", With({{"autor", ""}}), {{"autor: error", "title picture not found"}}},
      // the shape of a pixel, as the file's resolution gives it
      {"a picture drawn for square pixels", With({{"hun", PictureWithResolution(336, 84, 72, 72)}}),
       {{"hun: warning", "drawn for square pixels (its resolution is the same across and down): on EGA and "
                         "VGA it shows 37 % too tall"}}},
      {"a round picture drawn for EGA's pixels", With({{"hun", PictureWithResolution(336, 84, 72000, 52500)}}),
       {}},
      {"a picture drawn for Hercules", With({{"hun", PictureWithResolution(336, 84, 72000, 46400)}}), {}},
      // where the pictures come from
      {"a picture its notes do not name",
       With({{"016", Lines({"hun Dogge", "kaz Mieze"})}, {"kaz", Picture(336, 84)}}),
       {{"016:2: warning", "picture 'kaz': neither NOTES nor CREDITS names its source"}}},
      {"no notes beside the index", With({{"CREDITS", ""}}), {{"016: warning", "no NOTES or CREDITS"}}},
      {"the source named in NOTES", With({{"CREDITS", ""}, {"NOTES", "Bilder\n    HUN (Dogge): drawn\n"}}), {}},
      {"a name only inside a longer word", With({{"CREDITS", "hund: drawn\n"}}),
       {{"016:1: warning", "picture 'hun': neither"}}},
  };
}

// Removes the directory from the front of a finding, so that the expected text does not depend on
// where the temporary directory lies. A finding that does not begin with it is returned unchanged.
std::string Relative(const check::Diagnostic& d, const std::string& dir) {
  std::string s = check::Format(d);
  return s.rfind(dir + "/", 0) == 0 ? s.substr(dir.size() + 1) : s;
}

// Takes a fresh directory, since a skipped file counts as missing only if nothing wrote it before.
// An empty file cannot be made this way; the case "no pictures" uses a lone Ctrl-Z instead. The
// returned path is of use only as long as dir lives.
std::string Write(const test::TempDir& dir, const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files)
    if (!bytes.empty()) dir.Write(name, bytes);
  return dir.path();
}

// The checker's report on path holds exactly the expected findings, in order;
// each also in German (a message made only of pieces that read alike in both
// languages would say the English to the page).
void ExpectReport(const std::string& path, const check::Options& options, const std::vector<Expected>& expected) {
  // The whole report is collected before anything is compared, so that a wrong count can print
  // every finding and not just the first that differs.
  std::vector<std::string> got;
  for (const check::Diagnostic& d : check::CheckContent(path, options)) {
    got.push_back(Relative(d, path));
    EXPECT_NE(d.german, d.message) << got.back();
  }
  std::string all;
  for (const std::string& g : got) all += "\n  " + g;
  // Must be an ASSERT: it leaves this function when the counts differ, and the loop below indexes
  // both lists with one counter. The caller goes on with its next case.
  ASSERT_EQ(got.size(), expected.size()) << all;
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The ": " closes the place and severity, and rfind from position 0 matches at the start only.
    // So "016: error" does not accept a finding on a single line such as "016:1: error".
    EXPECT_EQ(got[i].rfind(expected[i].where + ": ", 0), 0u) << got[i];
    EXPECT_NE(got[i].find(expected[i].fragment), std::string::npos) << got[i];
  }
}

TEST(ContentCheck, ReportsEachFaultOfItsFile) {
  for (const Case& c : Cases()) {
    // Names the case in each failure message, as all of them fail at the same lines of
    // ExpectReport.
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    std::string path = Write(dir, c.files);
    ExpectReport(path, check::Options(), c.expected);
  }
}

// With a German word list: the words that hold an answer and the natural guesses.
TEST(ContentCheck, WithAWordListFindsWordsAndTriesNaturalGuesses) {
  // One list serves all the cases below, so a new word can change the findings of any of them.
  // Güter and Segel stand beside Güterzug and Segelboot, and the expected findings do not name
  // these compounds; Anzug and Reboot, whose first parts are not in the list, are named.
  const std::string words =
      "Anzug\nUmzug\nZug\nZüge\nZuges\nGüterzug\nGüter\nAuszug\n"  // ZUG
      "Boot\nSegel\nSegelboot\nReboot\n"                                  // BOOT
      "Katze\nKatzen\nKätzchen\nKatzenklappe\nKlappentext\n"            // KATZE
      "Pferd\nPferde\nKupferdraht\nkupfern\nHund\nHunde\nHundert\nJahrhundert\nSeehund\n"
      "Schaf\nSchafe\nSchäfer\nHaus\nHäuser\nFisch\nFische\nFischer\n";
  struct {
    const char* name;
    std::string index;
    std::vector<Expected> expected;
  } cases[] = {
      {"a short answer inside words that name something else", Lines({"hun Mops", "lok Lokomotive,Zug"}),
       {{"016:2: warning", "answer 'ZUG' stands in 'ANZUG', 'UMZUG', 'AUSZUG' of the word list, which name "
                           "something else"}}},
      {"a compound of the thing itself stays, the others are named", Lines({"hun Mops", "seg Kahn,Boot"}),
       {{"016:2: warning", "'BOOT' ends 'MOTORBOOT', 'UBOOT', 'SCHLAUCHBOOT', 'RUDERBOOT', the name"},
        {"016:2: warning", "answer 'BOOT' stands in 'REBOOT' of the word list"}}},
      {"words that the answer does not end are refused: HUNDERT", Lines({"hun Hund,Mops"}),
       {{"016:1: warning", "'HUND' ends 'SEEHUND', the name of another thing"}}},
      {"a refused natural guess", Lines({"hun Mops", "kat Katze,Kater"}),
       {{"016:2: warning", "the natural guess 'K\xC3\xA4tzchen' (diminutive) is refused, typed 'K\xC3\xA4TZCHEN', "
                           "'K\xC3\x84TZCHEN', 'KAETZCHEN'"},
        {"016:2: warning", "the natural guess 'Kaze' (a child's spelling) is refused, typed 'KAZE'"}}},
      {"natural guesses that are answers", Lines({"hun Mops", "kat Katze,K\x84tzchen,K\x8ETZCHEN,Kaetzchen,Kaze"}),
       {}},
      {"an umlaut plural is tried", Lines({"hun Mops", "hau Haus"}),
       {{"016:2: warning", "the natural guess 'H\xC3\xA4user' (plural) is refused"}}},
      {"but not beside a plural in -e: Sch\xC3\xA4" "fer is the shepherd", Lines({"hun Mops", "saf Schaf"}), {}},
      {"nor one in -er: Fischer is the fisherman", Lines({"hun Mops", "fis Fisch"}),
       {{"016:2: warning", "'FISCH' ends 'TINTENFISCH'"}}},
      {"a compound the answer ends", Lines({"hun Mops", "pfe Pferd"}), {{"016:2: warning", "'PFERD' ends 'NILPFERD'"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The word list gets a directory of its own, so that it is no extra file in the content being
    // checked.
    test::TempDir dir, list;
    list.Write("words", words);
    // The pictures of all cases are written every time, and CREDITS names each of them, so the
    // cases need to differ only in their index. A bare name on a line is enough as a source note.
    std::string path = Write(dir, With({{"016", c.index}, {"kat", Picture(336, 84)}, {"lok", Picture(336, 84)},
                                        {"seg", Picture(336, 84)}, {"pfe", Picture(336, 84)},
                                        {"hau", Picture(336, 84)}, {"saf", Picture(336, 84)},
                                        {"fis", Picture(336, 84)},
                                        {"CREDITS", "hun\nkat\nlok\nseg\npfe\nhau\nsaf\nfis\n"}}));
    check::Options options;
    options.word_list = list.path() + "/words";
    ExpectReport(path, options, c.expected);
  }
}

// With list_guesses set, a picture whose guesses all succeed still gets a line, a note. KATZEN is
// shown as naming the picture although the index holds only Katze and Kaze. The list here has no
// Kätzchen, and the expected note has no diminutive.
TEST(ContentCheck, ListsWhatTheNaturalGuessesDo) {
  test::TempDir dir, list;
  list.Write("words", "Katze\nKatzen\n");
  // The index no longer has hun, so its picture is left out and CREDITS names only kat. The note
  // is then the single finding.
  std::string path = Write(dir, With({{"016", Lines({"kat Katze,Kaze"})}, {"kat", Picture(336, 84)},
                                      {"hun", ""}, {"CREDITS", "kat\n"}}));
  check::Options options;
  options.word_list = list.path() + "/words";
  options.list_guesses = true;
  std::vector<std::string> got;
  for (const check::Diagnostic& d : check::CheckContent(path, options)) got.push_back(Relative(d, path));
  ASSERT_EQ(got.size(), 1u);
  // Compared as a whole, unlike the findings in ExpectReport, so the order of the guesses and the
  // wording count as well.
  EXPECT_EQ(got[0], "016:1: note: natural guesses for 'kat': 'KATZE' names it, 'KATZEN' names it, 'KAZE' names it");
}

TEST(ContentCheck, AWordListThatCannotBeReadIsAnError) {
  test::TempDir dir;
  check::Options options;
  options.word_list = dir.path() + "/missing";
  // The directory is otherwise that of the clean case, so the exception can only come from the
  // word list. An exception of another type, or an ordinary finding instead, fails the test.
  EXPECT_THROW(check::CheckContent(Write(dir, Base()), options), std::runtime_error);
}

TEST(ContentCheck, AFileTheGameCannotReadIsReportedAndCheckingGoesOn) {
  test::TempDir dir;
  auto files = Base();
  // Keeps Write from making a file of this name, which would make the mkdir below fail.
  files["hun"] = "";
  // A second finding in a file checked after hun: 100 is no multiple of 8. It shows that the
  // unreadable picture did not end the run.
  files["autor"] = Picture(100, 64);
  std::string path = Write(dir, files);
  ::mkdir((path + "/hun").c_str(), 0755);  // found by name, refused when opened
  std::vector<std::string> got;
  for (const check::Diagnostic& d : check::CheckContent(path)) got.push_back(Relative(d, path));
  // Stops here on a wrong count, as the two lines below read got[0] and got[1].
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].rfind("hun: error: the game cannot read it: E/A-Fehler 5", 0), 0u) << got[0];
  EXPECT_EQ(got[1].rfind("autor: error: width 100", 0), 0u) << got[1];
}

// Warnings alone leave the status at 0; a single error makes it 1. This test runs the built
// program through the shell, whereas the ones above call CheckContent directly.
TEST(ContentCheck, ExitStatusTellsErrorsFromWarnings) {
  struct {
    const char* name;
    std::map<std::string, std::string> files;
    int status;
    const char* last_line;
  } cases[] = {
      {"clean", Base(), 0, ""},
      {"warnings only", With({{"016", Lines({"hun Dogge,Qx"})}}), 0, "0 errors, 1 warning"},
      {"an error", With({{"hun", Picture(336, 84, 83)}}), 1, "1 error, 0 warnings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir, out;
    // The output goes to the second directory, because the shell creates the file before the
    // checker starts and it would otherwise lie among the content.
    std::string cmd = std::string(KORVALINT_CHECK_EXE) + " --no-words " + Write(dir, c.files) + " >" + out.path() + "/out";
    int status = std::system(cmd.c_str());
    // WEXITSTATUS has a meaning only for a process that ended by itself, so this has to come
    // first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    std::string text = out.Read("out");
    EXPECT_NE(text.find(c.last_line), std::string::npos) << text;
    // An empty last_line is found in any text, so the check above proves nothing for the clean
    // case. This one demands that nothing at all was printed.
    if (*c.last_line == 0) {
      EXPECT_EQ(text, "");
    }
  }
}

// The command line around the check: its version is the game's, and a
// misuse is told apart from a clean directory by the exit status.
TEST(ContentCheck, CommandLineFormsAnswerWithoutReadingContent) {
  test::TempDir out;
  // Runs one command and returns what it printed, with the exit status in *status, or -1 if the
  // process did not exit normally. The arguments reach the shell unquoted, so "a b" becomes two
  // arguments and "" none.
  auto run = [&](const std::string& exe, const std::string& args, int* status) {
    // The order of the redirections matters: 2>&1 after the file sends the error output there too,
    // so usage texts and error messages are caught on either stream. Each run overwrites the file
    // of the run before.
    std::string cmd = exe + " " + args + " >" + out.path() + "/out 2>&1";
    int s = std::system(cmd.c_str());
    *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return out.Read("out");
  };
  int status = 0;
  std::string game = run(KORVALINT_EXE, "--version", &status);
  ASSERT_EQ(status, 0);
  // The table below cuts this prefix off to get the version, so the test cannot go on without it.
  ASSERT_EQ(game.rfind("korvalint ", 0), 0u) << game;
  // Status 2 marks misuse, apart from the 1 that errors in the content give. The last entry ends
  // in "--version" but is a path, and must be answered as a missing directory, not as the option.
  struct {
    const char* args;
    int status;
    std::string output_starts;
  } cases[] = {
      {"--version", 0, "korvalint-check " + game.substr(std::strlen("korvalint "))},
      {"--help", 0, "usage: korvalint-check "},
      {"", 2, "usage: korvalint-check "},
      {"a b", 2, "usage: korvalint-check "},
      {"/nonexistent/--version", 2, "korvalint-check: /nonexistent/--version is not a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::string text = run(KORVALINT_CHECK_EXE, c.args, &status);
    EXPECT_EQ(status, c.status);
    // Only the beginning is compared, as the usage text goes on after it. The version line is
    // compared through its line end, since the game's output is taken over whole.
    EXPECT_EQ(text.rfind(c.output_starts, 0), 0u) << text;
  }
}

}  // namespace
