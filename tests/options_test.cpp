// SPDX-License-Identifier: MIT
// The manual page lists the options that the program takes, in the order of
// the usage text, with a value where the option takes one.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/options.h"

namespace {

struct ManEntry {
  std::vector<std::string> names;
  std::string value;  // what stands beside the names, roff and quotes taken out
};

// The tagged paragraphs of the page's OPTIONS section.
std::vector<ManEntry> ManOptions(const std::string& page) {
  std::ifstream in(page);
  std::vector<ManEntry> entries;
  bool inside = false, tag_next = false;
  const std::regex name("--[a-z-]+");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) inside = line == ".SH OPTIONS";
    if (!inside) continue;
    if (line == ".TP") {
      tag_next = true;
      continue;
    }
    if (!tag_next) continue;
    tag_next = false;
    std::string text = std::regex_replace(line, std::regex(R"(^\.[A-Z]+ |\\f[BIR]|")"), "");
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    ManEntry e;
    for (std::sregex_iterator m(text.begin(), text.end(), name), end; m != end; ++m) e.names.push_back(m->str());
    for (char c : std::regex_replace(text, name, ""))
      if (c != ' ' && c != ',') e.value += c;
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
