// SPDX-License-Identifier: MIT
#include "game_text.h"

#include <algorithm>

#include "platform/pc/cp437.h"
#include "platform/pc/dos_names.h"
#include "platform/pc/dosfile.h"
#include "platform/pc/pc.h"

namespace check {

// On failure the path is still filled, for the message: the content directory and the name without
// its trailing dot, so "015." is shown as "015" in that directory.
bool Resolve(const Str& name, std::string* path) {
  if (pc::ResolveDosName(name, path) == 0) return true;
  std::string bare(name.view());
  if (!bare.empty() && bare.back() == '.') bare.pop_back();
  *path = pc::ContentDir() + "/" + cp437::ToUtf8(bare);
  return false;
}

// Goes through the file twice: ReadLn gives the lines as the game gets them, then the raw bytes
// show what lies beyond a Ctrl-Z, where the first pass has already ended.
bool ReadTextLines(const Str& name, Report& r, TextLines& out) {
  if (!Resolve(name, &out.path)) {
    r.Error(out.path, 0, Text("file not found: the game stops at start-up",
                              "Datei nicht gefunden: das Spiel bricht beim Start ab"));
    return false;
  }
  TextFile file;
  ResetText(file, name);
  while (!Eof(file)) out.lines.push_back(ReadLn(file));
  Close(file);

  // A Ctrl-Z ends the file for the game; a single one at the very end is the old DOS habit.
  ByteFile bytes;
  ResetBytes(bytes, name);
  std::string raw(static_cast<std::size_t>(bytes.size), '\0');
  ReadBytes(bytes, raw.data(), bytes.size);
  CloseBytes(bytes);
  std::size_t stop = raw.find('\x1a');
  if (stop != std::string::npos && raw.find_first_not_of('\x1a', stop) != std::string::npos) {
    long line = 1 + std::count(raw.begin(), raw.begin() + static_cast<long>(stop), '\r');
    Text after = Num(static_cast<long>(raw.size() - stop - 1));
    r.Warning(out.path, static_cast<int>(line),
              Text("Ctrl-Z ends the file here: the game reads nothing of the ",
                   "hier beendet ein Strg-Z die Datei: von den ") +
                  after + Text(" bytes after it", " Bytes dahinter liest das Spiel nichts"));
  }
  return true;
}

// Meant for lines from ReadLn, which go on to the next carriage return, so a line feed still
// inside one did not end a line.
bool HasLoneLineFeed(const Str& line) { return Pos('\n', line) != 0; }
Text LoneLineFeed() {
  return Text("line feed without a carriage return: the game does not end the line there but reads on "
              "to the next carriage return (save with CR LF line ends)",
              "Zeilenvorschub ohne Wagenrücklauf: das Spiel beendet die Zeile dort nicht, sondern liest "
              "bis zum nächsten Wagenrücklauf weiter (mit CR-LF-Zeilenenden speichern)");
}

Text LongLine() {
  return Text("line of 255 characters or more: the game reads only the first 255",
              "Zeile mit 255 Zeichen oder mehr: das Spiel liest nur die ersten 255");
}

std::string PictureCalled(int line, const Str& name) {
  return "Bild " + std::to_string(line) + " (Datei " + name.utf8() + ")";
}

Str Upper(const Str& s) {
  Str u;
  for (int i = 1; i <= s.Length(); ++i) u += UpCase(s.At(i));
  return u;
}

std::string Fold(std::string_view cp437_bytes) {
  std::string f;
  for (char c : cp437_bytes) {
    // The cast matters where char is signed: a negative value would match none of these codes.
    // Umlauts and ß become two letters, so the result can be longer than the input: KÖTER has five
    // characters, KOETER six.
    switch (static_cast<uint8_t>(c)) {
      case 0x84: case 0x8E: f += "AE"; break;
      case 0x94: case 0x99: f += "OE"; break;
      case 0x81: case 0x9A: f += "UE"; break;
      case 0xE1: f += "SS"; break;
      default: f += UpCase(c);
    }
  }
  return f;
}

}  // namespace check
