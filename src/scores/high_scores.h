// SPDX-License-Identifier: MIT
// The five best scores of all games, kept in "KORVLINT.HSC" in the content
// directory: five records of 23 bytes (length byte, 20 name bytes, score as
// little-endian signed 16-bit), no header.
#pragma once

// Reads the file into the table (also one the player may only read); a missing
// or unreadable file leaves it as it is.
void LoadHighScores();
// Writes the table, or says in the status line that it was not saved.
void SaveHighScores();
// Highest score first; equal scores keep the order they came in.
void SortHighScores();
// Empty entries, then the file, then every player who beats the last entry.
void MergeHighScores();
// The high-score screen until a key; leaves a freshly cleared framed screen.
void ShowHighScores();
// Merge, show and save, after a game.
void UpdateHighScores();
