// SPDX-License-Identifier: MIT
#include "platform/pc/io_check.h"

#include <cerrno>

#include "platform/pc/machine.h"
#include "platform/pc/pc.h"

namespace pc {
namespace {
// German wording of the runtime's I/O errors.
const char* Describe(int dos_error) {
  // A number without a case gets the general wording; the report still shows the number itself.
  switch (dos_error) {
    case kDosFileNotFound: return "Datei nicht gefunden";
    case kDosPathNotFound: return "Pfad nicht gefunden";
    case kDosTooManyFiles: return "Zu viele offene Dateien";
    case kDosAccessDenied: return "Zugriff verweigert";
    case kDosDiskReadError: return "Lesefehler";
    case kDosDiskWriteError: return "Schreibfehler";
    case kDosFileNotOpen: return "Datei nicht offen";
    default: return "Ein-/Ausgabefehler";
  }
}
}  // namespace

// Several errno values share one DOS number: EISDIR and ELOOP both become 5. A value without a
// case, 0 included, becomes 100, so the result is never 0.
int DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:
    case EROFS: return kDosAccessDenied;
    case ENOSPC: return kDosDiskWriteError;
    default: return kDosDiskReadError;
  }
}

// Error 2 on X.TXT gives "E/A-Fehler 2: Datei nicht gefunden (X.TXT)". Str stops at 255 bytes, so
// an overlong name loses its end and the closing bracket.
Str IOErrorReport(int dos_error, const Str& name) {
  Str msg = "E/A-Fehler "_cp;
  msg += Str::Number(dos_error);
  msg += ": "_cp;
  msg.Append(Describe(dos_error));
  msg += " ("_cp;
  msg += name;
  msg += ")"_cp;
  return msg;
}

void IOCheckFail(int dos_error, const Str& name) {
  // The report has to come first, because EndRun throws and nothing after it would run.
  WriteMessageLn(IOErrorReport(dos_error, name));
  EndRun(HaltSignal(dos_error, name));
}
}  // namespace pc
