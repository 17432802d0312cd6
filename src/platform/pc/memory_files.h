// SPDX-License-Identifier: MIT
// Files held in memory that DOS names find before the content directory, for
// reading only (text and byte files): how fuzzers and tests hand the game a
// content file without a directory.
#pragma once
#include <cstdio>
#include <string>

#include "platform/pc/pstring.h"

namespace pc {

void SetMemoryFile(const std::string& name, std::string bytes);
void ClearMemoryFiles();

// ---- for the file kinds beside this one -------------------------------------
// The host path of the memory file a DOS name stands for; false when there is none.
bool FindMemoryFile(const std::string& name, std::string* host_path);
// A stream on the memory file at `host_path`, or null when that is a real
// path. A stream that cannot be opened ends the program through the I/O check.
std::FILE* OpenMemoryFile(const std::string& host_path, const Str& name);
// Closes a text or byte file's stream, on a memory file or a real one.
void CloseStream(std::FILE* f);

}  // namespace pc
