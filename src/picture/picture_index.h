// The picture index "016": one line a picture, its file name (three
// characters) and the answers that name it.
#pragma once
#include "platform/dosfile.h"
#include "platform/pstring.h"

// Next line that is neither empty nor begins with a blank (at the end of the file, whatever came last).
Str ReadDataLine(TextFile& file);
// Fills PictureList and PictureCount; more than max_bild lines end the program.
void ReadPictureIndex();
