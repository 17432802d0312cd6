// SPDX-License-Identifier: MIT
#include "picture/picture_index.h"

#include "platform/pc/pc.h"
#include "shared/globals.h"

Str ReadDataLine(TextFile& file) {
  Str line;
  do {
    line = ReadLn(file);
  } while ((line.Empty() || line.At(1) == ' ') && !Eof(file));
  return line;
}

void ReadPictureIndex() {
  TextFile file;
  ResetText(file, "016"_cp);
  // Wider than the list's count, so that a huge file is still reported with its true size.
  long count = 0;
  while (!Eof(file)) {
    ++count;
    Str line = ReadLn(file);
    if (count <= max_bild) PictureList[count] = Copy(line, 1, 3);
  }
  Close(file);
  PictureCount = static_cast<int16_t>(count < INT16_MAX ? count : INT16_MAX);
  if (count > max_bild) {
    WriteMessageLn("Zu viele Bilderdateien: "_cp + Str::Number(count) + " anstatt "_cp +
                   Str::Number(max_bild) + "!"_cp);
    Halt(1);
  }
}

bool FindPictureLine(const Str& name, Str& line) {
  TextFile file;
  ResetText(file, "016."_cp);
  line = Str();
  for (;;) {
    if (!Eof(file)) line = ReadDataLine(file);
    // The last line is tested like every other, so the end is checked first.
    if (Eof(file) || Copy(line, 1, 3) == name) break;
  }
  Close(file);
  return Copy(line, 1, 3) == name;
}

namespace {
// Only a to z: umlauts stay as typed, as the guess is upper-cased the same way.
Str UpperAscii(const Str& s) {
  Str out;
  for (int i = 1; i <= s.Length(); ++i) out += UpCase(s.At(i));
  return out;
}
}  // namespace

void SplitPictureAnswers(const Str& line, TPictureAnswers& answers) {
  Str rest = line;
  Delete(rest, 1, 4);
  int comma = Pos(',', rest);
  answers.solution = comma > 0 ? Copy(rest, 1, comma - 1) : rest;
  answers.count = 0;
  do {
    Str next;
    comma = Pos(',', rest);
    if (comma > 0) {
      next = Copy(rest, 1, comma - 1);
      Delete(rest, 1, comma);
    } else {
      next = rest;
      rest = Str();
    }
    answers.answer[answers.count++] = UpperAscii(next);
  } while (!rest.Empty() && answers.count < kMaxPictureAnswers);
}
