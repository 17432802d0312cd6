// SPDX-License-Identifier: MIT
#include "scores/high_scores.h"

#include <cstdint>
#include <cstring>

#include "platform/pc/dosfile.h"
#include "platform/pc/pc.h"
#include "platform/pc/replacement_file.h"
#include "quiz/status_line.h"
#include "shared/globals.h"
#include "shared/helpers.h"
#include "ui/keyboard.h"
#include "ui/screen_layout.h"

namespace {
constexpr int kEntries = kHighScoreEntries;
constexpr int kNameMax = kHighScoreNameChars;
constexpr int kRecordSize = kHighScoreRecordBytes;

HighScoreEntry EmptyEntry() {
  HighScoreEntry e;
  e.name = " .  .  .  .  .  .  ."_cp;
  e.score = 0;
  return e;
}

// A length byte beyond the name's 20 bytes would read past the record; the
// name is cut to what the record holds.
HighScoreEntry DecodeRecord(const uint8_t* r) {
  HighScoreEntry e;
  int len = r[0] > kNameMax ? kNameMax : r[0];
  e.name = Str(std::string_view(reinterpret_cast<const char*>(r + 1), len));
  e.score = static_cast<int16_t>(static_cast<uint16_t>(r[21] | r[22] << 8));
  return e;
}

// Bytes after the name are written as zeros, so a table always gives the same file.
void EncodeRecord(const HighScoreEntry& e, uint8_t* r) {
  std::memset(r, 0, kRecordSize);
  int len = e.name.Length() > kNameMax ? kNameMax : e.name.Length();
  r[0] = static_cast<uint8_t>(len);
  std::memcpy(r + 1, e.name.view().data(), len);
  auto bits = static_cast<uint16_t>(e.score);
  r[21] = static_cast<uint8_t>(bits & 0xFF);
  r[22] = static_cast<uint8_t>(bits >> 8);
}

Str PlaceLine(int i, const HighScoreEntry& e) {
  Str line = Str::Number(i);
  while (line.Length() < 3) line = " "_cp + line;
  return line + ". "_cp + e.name;
}
}  // namespace

namespace {
void ReadFileImage(THighScoreFileImage& image) {
  image = THighScoreFileImage();
  RecordFile file;
  if (!TryOpenRecords(file, kHighScoreFile)) return;
  image.opened = true;
  image.length = static_cast<int16_t>(ReadRecords(file, image.bytes, sizeof image.bytes));
  CloseRecords(file);
}

// An empty file holds the same table as none: the save makes one to lock.
bool SameTable(const THighScoreFileImage& a, const THighScoreFileImage& b) {
  return a.length == b.length && std::memcmp(a.bytes, b.bytes, static_cast<std::size_t>(a.length)) == 0;
}

// A short file fills the places it has whole records for; the rest keep
// their entries, and the next save writes all five.
void TakeRecords(const THighScoreFileImage& image) {
  for (int i = 1; i <= kEntries && i * kRecordSize <= image.length; ++i)
    HighScoreTable[i] = DecodeRecord(image.bytes + (i - 1) * kRecordSize);
}

// The table as `image` holds it, with this game's players entered by the
// usual rules; `image` is the file as read last.
void MergeWith(const THighScoreFileImage& image) {
  HighScoreFileRead = image;
  for (int i = 1; i <= kEntries; ++i) HighScoreTable[i] = EmptyEntry();
  TakeRecords(HighScoreFileRead);
  for (int p = 1; p <= PlayerCount && p <= 3; ++p) {
    if (PlayerScore[p] > HighScoreTable[kEntries].score) {
      HighScoreTable[kEntries].score = PlayerScore[p];
      HighScoreTable[kEntries].name = Copy(PlayerName[p], 1, kNameMax);
      SortHighScores();
    }
  }
}

void SayNotSaved() {
  ShowStatusLine(false, " Highscore nicht gespeichert!"_cp);
  Delay(2000);
}
}  // namespace

void LoadHighScores() {
  ReadFileImage(HighScoreFileRead);
  TakeRecords(HighScoreFileRead);
}

void SaveHighScores() {
  ReplacementFile file;
  bool turn = LockReplacement(file, kHighScoreFile);
  if (turn) {
    // Another copy of the game may have saved since this one read the file:
    // the players then go into the table as it stands now, by the same
    // rules. It is read through the file just locked, never by its name again.
    THighScoreFileImage now;
    now.opened = true;
    now.length = static_cast<int16_t>(ReadLockedFile(file, now.bytes, sizeof now.bytes));
    if (!SameTable(now, HighScoreFileRead)) MergeWith(now);
  }
  if (!turn || !TryCreateReplacement(file)) {
    SayNotSaved();
    return;
  }
  uint8_t bytes[kEntries * kRecordSize];
  for (int i = 1; i <= kEntries; ++i) EncodeRecord(HighScoreTable[i], bytes + (i - 1) * kRecordSize);
  WriteReplacement(file, bytes, sizeof bytes);
  // A table that something else replaced meanwhile does not hold these
  // players: the game says so as for a save never made.
  if (!CommitReplacement(file)) SayNotSaved();
}

void SortHighScores() {
  bool swapped;
  do {
    swapped = false;
    for (int i = 1; i < kEntries; ++i) {
      if (HighScoreTable[i].score < HighScoreTable[i + 1].score) {
        HighScoreEntry t = HighScoreTable[i];
        HighScoreTable[i] = HighScoreTable[i + 1];
        HighScoreTable[i + 1] = t;
        swapped = true;
      }
    }
  } while (swapped);
}

void MergeHighScores() {
  THighScoreFileImage image;
  ReadFileImage(image);
  MergeWith(image);
}

void ShowHighScores() {
  const TScreenMetrics& s = ScreenMetrics;
  DrawFramedScreen();
  DrawHeadline("  H I G H   S C O R E S"_cp);
  FitBodyFont();
  SetColor(Scale16(s.maxColor, 2, 15));
  for (int i = 1; i <= kEntries; ++i) {
    int y = static_cast<int>(static_cast<int32_t>(s.maxY) * (i + 2) / 10);
    SetTextJustify(LeftText, TopText);
    OutTextXY(Scale16(s.maxX, 5, 100), y, PlaceLine(i, HighScoreTable[i]));
    SetTextJustify(RightText, TopText);
    OutTextXY(Scale16(s.maxX, 90, 100), y, Str::Number(HighScoreTable[i].score));
  }
  SetTextJustify(LeftText, TopText);
  WaitKey();
  DrawFramedScreen();
}

void UpdateHighScores() {
  MergeHighScores();
  ShowHighScores();
  SaveHighScores();
}
