// SPDX-License-Identifier: MIT
// The manual page lists the options that the program takes, in the order of
// the usage text, with a value where the option takes one.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/options.h"

namespace {

struct ManEntry {
  std::vector<std::string> names;
  std::string value;  // what stands beside the names, roff and quotes taken out
};

// A tag line as it reads: without its macro, its font changes and quotes,
// and with roff's "\-" as "-". (By hand: GCC 12 sees uninitialised reads
// inside <regex> at -O1, which the sanitizer build compiles with.)
std::string PlainTag(const std::string& line) {
  std::string text = line;
  if (text.size() > 1 && text[0] == '.') {
    const std::size_t space = text.find(' ');
    text = space == std::string::npos ? std::string() : text.substr(space + 1);
  }
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') continue;
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'f' && i + 2 < text.size()) {
      i += 2;
      continue;
    }
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') {
      out += '-';
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}

bool NameChar(char c) { return (c >= 'a' && c <= 'z') || c == '-'; }

// The tagged paragraphs of the page's OPTIONS section.
std::vector<ManEntry> ManOptions(const std::string& page) {
  std::ifstream in(page);
  std::vector<ManEntry> entries;
  bool inside = false, tag_next = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) inside = line == ".SH OPTIONS";
    if (!inside) continue;
    if (line == ".TP") {
      tag_next = true;
      continue;
    }
    if (!tag_next) continue;
    tag_next = false;
    const std::string text = PlainTag(line);
    ManEntry e;
    for (std::size_t i = 0; i < text.size();) {
      if (text.compare(i, 2, "--") == 0 && i + 2 < text.size() && NameChar(text[i + 2])) {
        std::size_t end = i + 2;
        while (end < text.size() && NameChar(text[end])) ++end;
        e.names.push_back(text.substr(i, end - i));
        i = end;
        continue;
      }
      if (text[i] != ' ' && text[i] != ',') e.value += text[i];
      ++i;
    }
    entries.push_back(e);
  }
  return entries;
}

TEST(OptionsTest, ManualPageListsTheOptionsOfTheTable) {
  std::vector<ManEntry> man = ManOptions(std::string(KORVALINT_TEST_SOURCE_DIR) + "/../packaging/korvalint.6");
  std::vector<std::string> listed;
  for (const ManEntry& e : man) listed.insert(listed.end(), e.names.begin(), e.names.end());
  std::vector<std::string> table;
  for (const launcher::OptionRow& row : launcher::OptionTable()) table.push_back(row.name);
  EXPECT_EQ(listed, table);

  // A value named in capitals is the usage's name for it; the choices of one
  // that takes a word stand instead.
  for (const ManEntry& e : man) {
    for (const launcher::OptionRow& row : launcher::OptionTable()) {
      if (e.names.empty() || e.names[0] != row.name) continue;
      EXPECT_EQ(!e.value.empty(), row.value != nullptr) << row.name << " " << e.value;
      if (row.value && e.value.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) {
        EXPECT_EQ(e.value, row.value) << row.name;
      }
    }
  }
}

}  // namespace

namespace {

TEST(OptionsTest, PublicUrlGetsTheSlashBeforeTheKey) {
  struct {
    const char* given;
    const char* joined;
  } cases[] = {
      {"https://quiz.example", "https://quiz.example/"},
      {"HTTPS://quiz.example:8443/abend/", "HTTPS://quiz.example:8443/abend/"},
      {"http://192.0.2.7:8790/quiz", "http://192.0.2.7:8790/quiz/"},
      {"https://[2001:db8::1]/", "https://[2001:db8::1]/"},
  };
  for (const auto& c : cases) {
    std::string out, why;
    EXPECT_TRUE(launcher::ParsePublicUrl(c.given, &out, &why)) << c.given << ": " << why;
    EXPECT_EQ(out, c.joined);
  }
}

}  // namespace
