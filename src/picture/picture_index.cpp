#include "picture/picture_index.h"

#include "app/globals.h"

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
  PictureCount = 0;
  while (!Eof(file)) {
    ++PictureCount;
    Str line = ReadLn(file);
    if (PictureCount <= max_bild) PictureList[PictureCount] = Copy(line, 1, 3);
    if (PictureCount == INT16_MAX) break;  // a count that would wrap can only be too many
  }
  Close(file);
  if (PictureCount > max_bild) {
    WriteMessageLn("Zu viele Bilderdateien: "_cp + Str::Number(PictureCount) + " anstatt "_cp +
                   Str::Number(max_bild) + "!"_cp);
    Halt(1);
  }
}
