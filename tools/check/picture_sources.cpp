// SPDX-License-Identifier: MIT
#include "picture_sources.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "game_text.h"
#include "platform/pc/cp437.h"

namespace check {

// Whoever passes a pack on must be able to tell where each picture comes from and
// under which licence: NOTES or CREDITS beside the index names it on a line that
// begins with the picture's name.
void CheckSourcesNamed(const std::vector<Picture>& pics, const std::string& path, Report& r) {
  std::vector<std::string> lines;
  bool any = false;
  // The lines of both files go into one pool, so either may name a picture; one that is absent or
  // will not open is passed over.
  for (const char* file : {"NOTES", "CREDITS"}) {
    Str name(std::string_view{file});
    std::string host;
    if (!Resolve(name, &host)) continue;
    std::ifstream in(host, std::ios::binary);
    if (!in) continue;
    // Set once a file opens, even an empty one: an empty NOTES then brings warnings picture by
    // picture instead of the single one below.
    any = true;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  if (!any) {
    if (!pics.empty())
      r.Warning(path, 0, Text("no NOTES or CREDITS beside the index: nothing says where the pictures come from "
                              "and under which licence",
                              "keine Datei NOTES oder CREDITS neben dem Bilderverzeichnis: nichts sagt, woher die "
                              "Bilder kommen und unter welcher Lizenz"));
    return;
  }
  // A plain char above 127 may be negative, for which tolower is undefined, hence the cast.
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (const Picture& p : pics) {
    if (p.path.empty()) continue;  // reported as missing
    std::string name = lower(cp437::ToUtf8(p.name.view()));
    bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      // On a blank line find_first_not_of yields npos; min turns it into the line's length, so
      // substr gives an empty string instead of throwing.
      std::string t = lower(l.substr(std::min(l.find_first_not_of(' '), l.size())));
      // The word in the line has to end with the name: for a picture hun, "HUN: own drawing"
      // counts, "hund: own drawing" does not, since d is alphanumeric.
      return t.rfind(name, 0) == 0 &&
             (t.size() == name.size() || !std::isalnum(static_cast<unsigned char>(t[name.size()])));
    });
    if (!named)
      r.Warning(path, p.line, Text("picture " + Quote(p.name).en() + ": neither NOTES nor CREDITS names its source (a "
                                   "line beginning with its name): nobody can tell where it comes from and under "
                                   "which licence",
                                   PictureCalled(p.line, p.name) + ": weder NOTES noch CREDITS nennen seine Herkunft "
                                   "(eine Zeile, die mit seinem Dateinamen beginnt): niemand kann sagen, woher es "
                                   "kommt und unter welcher Lizenz"));
  }
}

}  // namespace check
