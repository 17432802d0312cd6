// SPDX-License-Identifier: MIT
// The I/O check: a file operation that fails ends the program with a German
// report and the DOS error number as exit code, as the runtime's check did.
#pragma once
#include "platform/pc/pstring.h"

// DOS error numbers as the runtime reports them.
inline constexpr int kDosFileNotFound = 2, kDosPathNotFound = 3, kDosTooManyFiles = 4,
                     kDosAccessDenied = 5, kDosDiskReadError = 100, kDosDiskWriteError = 101,
                     kDosFileNotOpen = 103;

namespace pc {

int DosErrorFromErrno(int err);
// The report of the I/O check for a failed operation on `name`.
Str IOErrorReport(int dos_error, const Str& name);
// Ends the program with the I/O report for `name`.
[[noreturn]] void IOCheckFail(int dos_error, const Str& name);

}  // namespace pc
