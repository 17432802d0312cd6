// SPDX-License-Identifier: MIT
#include "platform/pc/dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pc/dos_names.h"
#include "platform/pc/io_check.h"
#include "platform/pc/memory_files.h"

using namespace pc;

namespace {
std::FILE* OpenForReading(const Str& name) {
  std::string path;
  int err = ResolveDosName(name, &path);
  if (err != 0) IOCheckFail(err, name);
  if (std::FILE* f = OpenMemoryFile(path, name)) return f;
  // Only a plain file, opened before it is looked at: a directory cannot be
  // read, a pipe would block the game for good, and a terminal's device must
  // not become the game's own.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) IOCheckFail(DosErrorFromErrno(errno), name);
  struct stat st;
  std::FILE* f = nullptr;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, 0) == 0) f = ::fdopen(fd, "rb");
  if (!f) {
    ::close(fd);
    IOCheckFail(kDosAccessDenied, name);
  }
  return f;
}

int NextByte(TextFile& file) {
  if (file.lookahead == -2) {
    int c = std::fgetc(file.f);
    if (c == EOF && std::ferror(file.f)) IOCheckFail(kDosDiskReadError, file.name);
    file.lookahead = c == EOF ? -1 : c;
  }
  return file.lookahead;
}

void Consume(TextFile& file) { file.lookahead = -2; }
}  // namespace

void ResetText(TextFile& file, const Str& name) {
  file = TextFile();
  file.name = name;
  file.f = OpenForReading(name);
}

bool TryOpenRecords(RecordFile& file, const Str& name) {
  file = RecordFile();
  file.name = name;
  std::string path;
  FilePlace place;
  if (ResolveDosName(name, &path) != 0 || OpenFilePlace(path, &place) != 0) return false;
  // Only a plain file, opened before it is looked at: a directory fails like
  // a missing file, a pipe or device in its place could block the game for
  // ever, and a link that leads out of the directory, or a second name of a
  // file elsewhere, is no file of the game's. A file this player may only
  // read is read all the same.
  if (!place.foreign_link) {
    file.fd = OpenPlainFile(place, O_RDWR);
    if (file.fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
      file.fd = OpenPlainFile(place, O_RDONLY);
  }
  CloseFilePlace(&place);
  return file.fd >= 0;
}

long ReadRecords(RecordFile& file, void* buffer, long n) {
  if (file.fd < 0) IOCheckFail(kDosFileNotOpen, file.name);
  long got = 0;
  auto* out = static_cast<unsigned char*>(buffer);
  while (got < n) {
    ssize_t r = ::read(file.fd, out + got, static_cast<std::size_t>(n - got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) IOCheckFail(kDosDiskReadError, file.name);
    if (r == 0) break;
    got += r;
  }
  return got;
}

void CloseRecords(RecordFile& file) {
  if (file.fd >= 0) ::close(file.fd);
  file.fd = -1;
}

bool Eof(TextFile& file) {
  if (!file.f) IOCheckFail(kDosFileNotOpen, file.name);
  int c = NextByte(file);
  return c == -1 || c == 26;
}

Str ReadLn(TextFile& file) {
  if (!file.f) IOCheckFail(kDosFileNotOpen, file.name);
  Str line;
  for (;;) {
    int c = NextByte(file);
    if (c == -1 || c == 26) return line;  // the end stays for Eof to see
    Consume(file);
    if (c == 13) break;
    if (line.Length() < Str::kMax) line += static_cast<char>(c);
  }
  if (NextByte(file) == 10) Consume(file);
  return line;
}

void Close(TextFile& file) {
  if (file.f) CloseStream(file.f);
  file.f = nullptr;
}

void ResetBytes(ByteFile& file, const Str& name) {
  file = ByteFile();
  file.name = name;
  file.f = OpenForReading(name);
  if (std::fseek(file.f, 0, SEEK_END) != 0) IOCheckFail(kDosDiskReadError, name);
  file.size = std::ftell(file.f);
  std::rewind(file.f);
}

void ReadBytes(ByteFile& file, void* buffer, long n) {
  if (!file.f) IOCheckFail(kDosFileNotOpen, file.name);
  if (n <= 0) return;
  if (file.pos + n > file.size) IOCheckFail(kDosDiskReadError, file.name);
  if (std::fseek(file.f, file.pos, SEEK_SET) != 0 ||
      std::fread(buffer, 1, static_cast<std::size_t>(n), file.f) != static_cast<std::size_t>(n))
    IOCheckFail(kDosDiskReadError, file.name);
  file.pos += n;
}

void SeekBytes(ByteFile& file, long pos) {
  if (!file.f) IOCheckFail(kDosFileNotOpen, file.name);
  file.pos = pos < 0 ? 0 : pos;
}

bool EofBytes(const ByteFile& file) { return file.pos >= file.size; }

void CloseBytes(ByteFile& file) {
  if (file.f) CloseStream(file.f);
  file.f = nullptr;
}
