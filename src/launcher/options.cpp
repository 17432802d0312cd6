// SPDX-License-Identifier: MIT
#include "launcher/options.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "launcher/bundled_packs.h"

namespace launcher {
using namespace pc;

namespace {

int Refuse(const char* why) {
  std::fprintf(stderr, "korvalint: %s\n", why);
  return kExitUsage;
}

// One of an option's named values; otherwise says which ones there are.
template <typename T>
int Choose(const char* option, const std::string& value,
           std::initializer_list<std::pair<const char*, T>> choices, T* out) {
  std::string names;
  std::size_t i = 0;
  for (const auto& [name, choice] : choices) {
    if (value == name) {
      *out = choice;
      return kGoOn;
    }
    // Separator before the name at i: with three choices, none at 0, a comma at 1 and "or" at 2,
    // giving "white, amber or green".
    names += i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ";
    names += name;
    ++i;
  }
  std::fprintf(stderr, "korvalint: %s is %s\n", option, names.c_str());
  return kExitUsage;
}

// Returning 0 rather than kGoOn ends the parse, so options after --help are neither applied nor
// checked, while a fault before it is still reported first.
int Help(const char*, Options*) {
  std::fputs(UsageText().c_str(), stdout);
  return 0;
}

int Version(const char*, Options*) {
  std::printf("korvalint %s\n", KORVALINT_VERSION);
  return 0;
}

int PhonesPort(const char* v, Options* o) {
  uint32_t port = 0;
  // ParseNumber has to come first, as it leaves port alone when it fails. The range test makes the
  // narrowing to 16 bits below lossless.
  if (!ParseNumber(v, &port) || port < 1 || port > 65535) return Refuse("--phones-port wants a port from 1 to 65535");
  o->phones = true;
  o->phones_port = static_cast<uint16_t>(port);
  return kGoOn;
}

int PhonesUrl(const char* v, Options* o) {
  std::string why;
  if (!ParsePublicUrl(v, &o->phones_url, &why)) return Refuse(why.c_str());
  o->phones = true;
  return kGoOn;
}

// Above what one way of a long link takes, below what players would wait.
constexpr uint32_t kMaxPhonesHoldMs = 1000;

int PhonesHold(const char* v, Options* o) {
  // Zero is refused because a zero in this field means that no hold was chosen. An out-of-range
  // number does reach the field, but the refusal ends the parse.
  if (!ParseNumber(v, &o->phones_hold_ms) || o->phones_hold_ms == 0 || o->phones_hold_ms > kMaxPhonesHoldMs)
    return Refuse("--phones-hold wants milliseconds from 1 to 1000");
  o->phones = true;
  return kGoOn;
}

int Buzzer(const char* v, Options* o) {
  BuzzerMapping m;
  std::string why;
  if (!ParseBuzzerMapping(v, &m, &why)) return Refuse(why.c_str());
  o->buzzers.push_back(m);
  return kGoOn;
}

int Seed(const char* v, Options* o) {
  if (!ParseNumber(v, &o->seed)) return Refuse("--seed wants a number from 0 to 4294967295");
  // Seed 0 is a valid choice, so the flag, not the number, tells that a seed was given.
  o->has_seed = true;
  return kGoOn;
}

int MaxTime(const char* v, Options* o) {
  if (!ParseNumber(v, &o->max_time_s) || o->max_time_s == 0)
    return Refuse("--max-time wants a number of seconds from 1 to 4294967295");
  return kGoOn;
}

int Pack(const char* v, Options* o) {
  // Only the bundled names, so that the option never leads to another directory.
  bool known = false;
  for (const char* p : kBundledPacks) known = known || std::strcmp(p, v) == 0;
  if (!known) {
    std::string names;
    for (const char* p : kBundledPacks) names += std::string(names.empty() ? "" : ", ") + p;
    std::fprintf(stderr, "korvalint: there is no bundled pack %s (the packs: %s)\n", v, names.c_str());
    return kExitUsage;
  }
  o->pack = v;
  return kGoOn;
}

int Scores(const char* v, Options* o) {
  // An empty scores_file stands for no --scores at all, so an empty value would silently lose the
  // option.
  if (!*v) return Refuse("--scores needs a file name");
  o->scores_file = v;
  return kGoOn;
}

int Adapter(const char* v, Options* o) {
  return Choose("--adapter", v,
                {{"vga", Adapter::VGA}, {"ega", Adapter::EGA}, {"cga", Adapter::CGA},
                 {"hercules", Adapter::Hercules}, {"none", Adapter::None}},
                &o->adapter);
}

int Mono(const char* v, Options* o) {
  return Choose("--mono", v, {{"white", MonoTint::White}, {"amber", MonoTint::Amber}, {"green", MonoTint::Green}},
                &o->mono);
}

int Scale(const char* v, Options* o) {
  return Choose("--scale", v,
                {{"sharp", ScaleMode::Sharp}, {"nearest", ScaleMode::Nearest}, {"integer", ScaleMode::Integer}},
                &o->scale);
}

// The options that only set a field, or take their value as it is.
template <auto field, auto to>
int Set(const char*, Options* o) {
  // Field and value are template arguments, so each use in the table is a plain function that fits
  // OptionRow::apply. The unnamed argument is null for these flags.
  o->*field = to;
  return kGoOn;
}
// An empty value is taken too and then reads as not given, since the checks below go by empty().
// An empty --keys, for one, passes without --headless.
template <auto field>
int Take(const char* v, Options* o) {
  o->*field = v;
  return kGoOn;
}

// A row's value name also steers the parser: with one, the next argument goes to the action; with
// null, the action gets a null pointer. An action that reads its argument therefore needs a value
// name in its row.
const OptionRow kOptions[] = {
    {"--data", "DIR",
     "content directory (default: the current directory when it\n"
     "holds 015 or 016, else the bundled pack)",
     Take<&Options::data_dir>},
    {"--pack", "NAME",
     "play a bundled content pack: general (the default, general\n"
     "knowledge) or family (for families with children from 8)",
     Pack},
    {"--scores", "FILE", "keep the high scores in FILE (see below)", Scores},
    {"--adapter", "KIND",
     "graphics adapter: vga (default, played as EGA 640x350),\n"
     "ega, cga, hercules or none (no graphics: the game says so)",
     Adapter},
    {"--mono", "TINT", "Hercules screen colour: white (default), amber, green", Mono},
    {"--scale", "MODE",
     "how the window enlarges the picture, always at 4:3:\n"
     "sharp (default: whole-number enlargement, the rest\n"
     "smoothed), nearest (nearest pixel), integer (a\n"
     "whole-number height, the width to 4:3)",
     Scale},
    {"--integer-scale", nullptr, "the same as --scale integer", Set<&Options::scale, ScaleMode::Integer>},
    {"--fullscreen", nullptr, "start in full screen (Alt+Enter toggles)", Set<&Options::fullscreen, true>},
    {"--mute", nullptr, "no sound", Set<&Options::mute, true>},
    {"--buzzer", "P=JOY:BUTTON",
     "that joystick button is player P's buzzer (repeatable;\n"
     "JOY and BUTTON as --buzzers shows them)",
     Buzzer},
    {"--buzzers", nullptr, "list the connected controllers and their players and exit",
     Set<&Options::list_buzzers, true>},
    {"--phones", nullptr,
     "the players' phones are buzzers too: the game serves a\n"
     "page on the local network, its address as a QR code",
     Set<&Options::phones, true>},
    {"--phones-port", "N",
     "the port for --phones (default 8790; a taken port falls\n"
     "back to a free one)",
     PhonesPort},
    {"--phones-url", "URL",
     "the public address the phones join at (a reverse proxy's\n"
     "or a tunnel's, http:// or https://): the QR code shows it",
     PhonesUrl},
    {"--phones-hold", "MS",
     "the longest a phone's buzz is held for a slower phone's\n"
     "(default 55; up to 1000 for players far away)",
     PhonesHold},
    {"--seed", "N", "start the random numbers from N instead of the clock", Seed},
    {"--headless", nullptr, "no window and no sound; a virtual clock runs the game", Set<&Options::headless, true>},
    {"--keys", "FILE", "headless: keystroke script (see the README)", Take<&Options::keys_file>},
    {"--control", nullptr, "headless: a robot player on stdin/stdout (JSON lines)", Set<&Options::control, true>},
    {"--max-time", "S",
     "headless: stop with exit code 130 after S seconds of\n"
     "virtual time (default 86400, a day)",
     MaxTime},
    {"--trace", "FILE", "write every observable event as a JSON line to FILE", Take<&Options::trace_file>},
    {"--screenshot", "FILE", "write a PNG of the screen when the program ends", Take<&Options::screenshot_file>},
    {"--help", nullptr, "this text and exit", Help, "-h"},
    {"--version", nullptr, "the version and exit", Version},
};

const OptionRow* Find(const std::string& arg) {
  // Names match whole: there are no abbreviations, and --seed=5 is unknown, as a value must be an
  // argument of its own. The pointer returned is into the static table.
  for (const OptionRow& row : kOptions)
    if (arg == row.name || (row.alias && arg == row.alias)) return &row;
  return nullptr;
}

// The options that only make sense together, or not at all together.
int CheckCombinations(const Options& o) {
  // This runs once all arguments are read, so --keys may stand before --headless.
  if ((o.control || !o.keys_file.empty()) && !o.headless) return Refuse("--keys and --control go with --headless");
  if (o.phones && o.headless) return Refuse("--phones goes with the window, not with --headless");
  if (!o.data_dir.empty() && !o.pack.empty()) return Refuse("--data and --pack exclude each other");
  if (o.control && !o.keys_file.empty()) return Refuse("--keys and --control exclude each other");
  return kGoOn;
}

// The options' block of the usage: each option with its value, its meaning
// from the column after the longest that fit beside it.
std::string OptionLines() {
  constexpr std::size_t kColumn = 22;
  std::string out;
  for (const OptionRow& row : kOptions) {
    std::string head = std::string("  ") + row.name + (row.value ? std::string(" ") + row.value : "");
    out += head;
    // At least two spaces must separate head and meaning. "--data DIR" with its indent takes 12
    // characters and gets 10 spaces; "--buzzer P=JOY:BUTTON" takes 23 and has the line to itself.
    // Clearing head then keeps the unsigned subtraction below from wrapping.
    if (head.size() + 2 > kColumn) {
      out += '\n';
      head.clear();
    }
    std::string indent(kColumn - head.size(), ' ');
    for (const char* line = row.meaning; *line;) {
      const char* end = std::strchr(line, '\n');
      std::size_t n = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
      out += indent + std::string(line, n) + "\n";
      indent.assign(kColumn, ' ');
      line += n + (end ? 1 : 0);
    }
  }
  return out;
}

}  // namespace

std::span<const OptionRow> OptionTable() { return kOptions; }

bool ParseNumber(const char* s, uint32_t* out) {
  char* end = nullptr;
  // strtoull reports overflow through errno and leaves it unchanged on success, so an old value
  // would make a good number fail.
  errno = 0;
  unsigned long long v = std::strtoull(s, &end, 10);
  // On a refusal *out is untouched. strtoull accepts a minus sign and wraps the number round, so
  // that -18446744073709551615 would come out as 1; hence the test for a leading minus. Base 10
  // reads 010 as 10 and stops 0x10 at the x.
  if (!*s || *end || errno || v > 0xFFFFFFFFULL || s[0] == '-') return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

bool ParsePublicUrl(const std::string& text, std::string* out, std::string* error) {
  // The address goes into a QR code and onto stderr as it is: one plain URL,
  // to which the session key is added as its query.
  constexpr std::size_t kMaxUrl = 200;
  // The lowered copy serves only to find the scheme in either case; *out gets the text as typed,
  // since paths can depend on case. The cast is there because tolower is undefined for most
  // negative values.
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // rfind from position 0 can match only at the start. The result is the scheme's length and so
  // the index of the host: 8 for https, 7 for http, 0 for neither.
  const std::size_t scheme = lower.rfind("https://", 0) == 0 ? 8 : lower.rfind("http://", 0) == 0 ? 7 : 0;
  if (scheme == 0) {
    *error = "--phones-url wants an address that starts with http:// or https://";
    return false;
  }
  if (text.size() > kMaxUrl) {
    *error = "--phones-url is longer than 200 characters";
    return false;
  }
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The range test takes out control characters, spaces, DEL and all bytes beyond ASCII. A ? or
    // # is refused because the session key follows as the query, and must not land in a query or
    // fragment already there.
    if (u <= ' ' || u >= 127 || std::strchr("\"<>\\^`{|}?#", c)) {
      *error = "--phones-url holds a character that no plain address has (a space, a quote, ? or #...)";
      return false;
    }
  }
  const std::size_t host_end = text.find('/', scheme);
  // Two ways to have no host: a slash right after the scheme, where host_end equals scheme, or
  // nothing after it, where find gives npos and the length test catches it.
  if (host_end == scheme || scheme == text.size()) {
    *error = "--phones-url names no host";
    return false;
  }
  *out = text;
  // A path ending in /quiz becomes /quiz/, and a bare host gets its slash; text that ends in one
  // stays as it is.
  if (out->back() != '/') *out += '/';
  return true;
}

bool ParseBuzzerMapping(const std::string& text, BuzzerMapping* out, std::string* error) {
  BuzzerMapping m;
  auto eq = text.find('='), colon = text.rfind(':');
  uint32_t n = 0;
  // The first = and the last : divide the text: 2=0:5 has them at 1 and 3, giving player 2,
  // joystick 0 and button 5. A colon before the equals sign must stop here, or the length colon -
  // eq - 1 would wrap.
  if (eq == std::string::npos || colon == std::string::npos || colon < eq) {
    *error = "--buzzer wants P=JOY:BUTTON, e.g. 2=0:5";
    return false;
  }
  std::string player = text.substr(0, eq), joy = text.substr(eq + 1, colon - eq - 1),
              button = text.substr(colon + 1);
  if (!ParseNumber(player.c_str(), &n) || n < 1 || n > 3) {
    *error = "--buzzer: the player is 1, 2 or 3";
    return false;
  }
  m.player = static_cast<int>(n);
  // The GUID is tried first, so 32 decimal digits count as a GUID and not as a number. Only one of
  // guid and joystick is set; lower case gives one GUID one spelling.
  if (joy.size() == 32 && joy.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
    for (char c : joy) m.guid += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  } else if (ParseNumber(joy.c_str(), &n) && n < 1000) {
    m.joystick = static_cast<int>(n);
  } else {
    *error = "--buzzer: JOY is a joystick number or GUID as --buzzers shows it";
    return false;
  }
  if (!ParseNumber(button.c_str(), &n) || n > 255) {
    *error = "--buzzer: BUTTON is a button number from 0 to 255";
    return false;
  }
  // *out is written only after all three parts have passed, so a fault leaves the caller's mapping
  // alone.
  m.button = static_cast<int>(n);
  *out = m;
  return true;
}

// The options block comes from kOptions, so a new row shows up by itself; the text around it, such
// as the exit codes, is fixed and changes only by hand.
std::string UsageText() {
  return "Usage: korvalint [options]\n"
         "\n"
         "KORVA LINT, the quiz-and-picture party game for one to three players.\n"
         "\n"
         "Options:\n" +
         OptionLines() +
         "\n"
         "Keys:\n"
         "  Y, N, +             the buzzers of players 1, 2 and 3 while an answer is typed\n"
         "                      out (+ also on the keypad); the first to press takes it\n"
         "  Escape              stop the game (it asks whether to end)\n"
         "  F12                 window: save a PNG of the screen in the current directory\n"
         "  Alt+Enter           window: full screen on or off\n"
         "\n"
         "Controllers (in the window): game controllers, joysticks and party buzzer sets\n"
         "are the players' buzzers, numbered in the order they are connected (a party\n"
         "set gives one player per handset); one that comes back keeps its player.\n"
         "  buzz (types Y, N, +)  X, Y, shoulder buttons, triggers; a handset's red\n"
         "                        button; any button of another joystick; while an\n"
         "                        answer is typed out, every button but Escape's\n"
         "  yes J / no N          A / B; a handset's green / orange\n"
         "  Escape                Back; a handset's blue\n"
         "A buzzer never answers: while the game waits for a key it is just a key (Tab).\n"
         "Yes and no count only while the game waits for a key. A buzz is the player's\n"
         "key as if typed, so two buzzes are decided as at the keyboard: the first read\n"
         "takes the answer. Names are typed on the keyboard.\n"
         "\n"
         "High scores: a content directory named by --data, or the current directory,\n"
         "keeps its table in its own KORVLINT.HSC, shared by all who play there. The\n"
         "bundled content keeps each player's table in their own data directory:\n"
         "$XDG_DATA_HOME/korvalint/NAME/KORVLINT.HSC (default ~/.local/share/...),\n"
         "NAME being the content directory's name, made at the first save.\n"
         "--scores FILE names any other file.\n"
         "\n"
         "Exit codes: 0 normal end; 1 start-up failure (graphics, font, too many pictures\n"
         "or questions); 2 a picture without an index line, or a missing file; other\n"
         "DOS error numbers for failed file operations (5 access denied, 100 read error,\n"
         "101 write error); 64 bad options or key script; 130 interrupted (window\n"
         "closed, Ctrl-C or kill, key script or robot ran out, --max-time reached).\n";
}

int ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const OptionRow* row = Find(argv[i]);
    if (!row) {
      std::fprintf(stderr, "korvalint: unknown option %s (see --help)\n", argv[i]);
      return kExitUsage;
    }
    const char* value = nullptr;
    if (row->value) {
      // The next argument is taken whatever it looks like: --data --mute makes --mute the
      // directory.
      if (i + 1 >= argc) {
        std::fprintf(stderr, "korvalint: %s needs a value\n", argv[i]);
        return kExitUsage;
      }
      value = argv[++i];
    }
    // Actions run from left to right on the same Options, so of two --seed the later one counts,
    // and the first fault stops before anything after it.
    if (int code = row->apply(value, o); code != kGoOn) return code;
  }
  // Reached only when every action said kGoOn, so --help works beside options that exclude each
  // other.
  return CheckCombinations(*o);
}

}  // namespace launcher
