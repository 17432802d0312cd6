// SPDX-License-Identifier: MIT
// What a save does in its file's directory beside the file itself: files of
// its own under names no other copy takes, the bits of a directory a group
// shares, and the leftovers of saves cut off part-way. Only the save
// (replacement_file.cpp, file_turn.cpp) uses this.
#pragma once
#include <sys/types.h>

#include "platform/pc/dos_names.h"
#include "platform/pc/replacement_file.h"

namespace pc::save {

FilePlace PlaceOf(const ReplacementFile& file);
// This copy's new version, empty, under a name of its own (file.temp_name);
// -1 with errno.
int CreateTemp(ReplacementFile& file);
// In a directory that a group shares (setgid and writable for the group, as
// a games directory is), the file is the group's to write as well, whatever
// the umask of the player who made it.
mode_t SharedGroupBits(const ReplacementFile& file);
void AddSharedGroupBits(const ReplacementFile& file, int fd);
// New versions left by saves cut off between writing and renaming (a kill, a
// power cut), and links planted under such names. This copy holds the turn,
// so no other copy is writing one now; even so only old ones go, in case a
// copy that does not take turns is.
void RemoveLeftovers(const ReplacementFile& file);

}  // namespace pc::save
