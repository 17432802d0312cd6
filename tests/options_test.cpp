// SPDX-License-Identifier: MIT
// The manual page lists the options that the program takes, in the order of
// the usage text, with a value where the option takes one.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "launcher/options.h"

namespace {

struct ManEntry {
  std::vector<std::string> names;
  std::string value;  // what stands beside the names, roff and quotes taken out
};

// A tag line as it reads: its macro, font changes and quotes gone.
std::string Plain(const std::string& line) {
  std::string out;
  for (std::size_t i = line.find(' ') + 1; i > 0 && i < line.size(); ++i) {
    if (line.compare(i, 2, "\\f") == 0) {
      i += 2;  // and the font's letter
    } else if (line.compare(i, 2, "\\-") == 0) {
      out += '-';
      ++i;
    } else if (line[i] != '"') {
      out += line[i];
    }
  }
  return out;
}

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
    std::string text = Plain(line);
    ManEntry e;
    for (std::size_t i = 0; i < text.size();) {
      if (text.compare(i, 2, "--") == 0) {
        std::size_t end = text.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", i + 2);
        e.names.push_back(text.substr(i, end == std::string::npos ? end : end - i));
        i = end == std::string::npos ? text.size() : end;
      } else {
        if (text[i] != ' ' && text[i] != ',') e.value += text[i];
        ++i;
      }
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
