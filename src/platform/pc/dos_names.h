// SPDX-License-Identifier: MIT
// The DOS names the game opens its files by, and the host files they stand
// for. A trailing "." means no extension; a name that differs only in letter
// case from an existing file finds it; a name with a path in it, or one that
// would leave the content directory, is treated as a missing file.
#pragma once
#include <string>

#include "platform/pc/pstring.h"

namespace pc {

// The content directory that DOS names resolve in.
void SetContentDir(const std::string& dir);
const std::string& ContentDir();

// A DOS name that stands for a host file outside the content directory, so
// that shared content keeps the table of each player in that player's own
// directory. With `make_dirs` the directories on the way are made when the
// file is first created; without, a missing directory fails like a file that
// cannot be created. An empty host path drops the mapping.
void MapDosName(const std::string& name, const std::string& host_path, bool make_dirs = false);

// The host path for a DOS name, or a DOS error number (kDosFileNotFound for a
// refused name). With `for_create` a missing file resolves to its new path.
int ResolveDosName(const Str& name, std::string* host_path, bool for_create = false);

// ---- for the file kinds beside this one -------------------------------------
// The key of a name in the tables of mapped and memory files: upper case,
// without a trailing dot.
std::string DosNameKey(std::string name);
// The directory part of a host path ("." for none).
std::string DirOf(const std::string& path);
// Where a name found in a directory leads: 0 when it is no link, or a link to
// a file inside that directory; kDosFileNotFound for a link that leads out of
// it or nowhere, kDosAccessDenied for a loop of links.
int CheckInside(const std::string& path);

// Where a host file lies: its directory, held open (the same directory for
// the whole run, wherever it is moved meanwhile), and its name there. A link
// to a file inside the directory (or below it) stands for that file; a link
// that leads out of it, nowhere or round in a loop is `foreign_link`: read as
// a missing file, never opened, replaced by a plain file on a save.
struct FilePlace {
  int dir = -1;
  std::string name;
  bool foreign_link = false;
};
// 0, or the DOS error number when the directory cannot be opened.
int OpenFilePlace(const std::string& path, FilePlace* place);
void CloseFilePlace(FilePlace* place);
// Opens the plain file at its place with `flags` (O_CREAT with `mode`): a link
// is not followed, a pipe or device is not waited on (nor made the terminal),
// and anything but a plain file is closed again. -1 with errno otherwise
// (EISDIR for no plain file, EMLINK for a file with more than one name).
int OpenPlainFile(const FilePlace& place, int flags, unsigned mode = 0);
// Whether `fd` is the file that the place names now.
bool NamesFile(const FilePlace& place, int fd);

}  // namespace pc
