// SPDX-License-Identifier: MIT
// Where the game's files are: the content directory, bundled or the
// player's own, and the high-score table that goes with it.
#pragma once
#include <string>

#include "launcher/bundled_packs.h"
#include "launcher/options.h"

namespace launcher {

// Where the game's files are: --data; else the bundled pack named by --pack;
// else the current directory when it holds a catalogue or an index, else the
// default bundled pack (`*bundled` says when a bundled pack was chosen).
// Empty when a pack asked for by name is not installed.
std::string FindContentDir(const std::string& requested, bool* bundled = nullptr,
                           const std::string& pack = "");

// The game's directory in the player's data directory: $XDG_DATA_HOME/korvalint,
// else ~/.local/share/korvalint; empty without a home directory.
std::string PlayerDataDir();

// The host file of the game's high-score table: --scores; for a content
// directory the player named, empty (its own KORVLINT.HSC); for the bundled
// content, one table for each content directory in PlayerDataDir().
std::string ScoresFile(const Options& opts, const std::string& content_dir, bool bundled);

// Says on stderr why the table `scores` will not be saved, as far as can be
// told before the game; the game plays on as with a table that cannot be saved.
void WarnWhereScoresCannotBeSaved(const Options& opts, const std::string& content_dir, bool bundled,
                                  const std::string& scores);

// Empty when `dir` is a directory; otherwise what to tell the player.
std::string ContentDirFault(const std::string& dir);

// The directory a file of that name goes into.
std::string ParentDir(const std::string& file);
bool IsDir(const std::string& path);

}  // namespace launcher
