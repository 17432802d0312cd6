// SPDX-License-Identifier: MIT
// Which picture a guess names: by the rule alone on a small index, and on the
// bundled packs with the words players type, right and wrong.
#include <string>
#include <vector>

#include "picture/picture_naming.h"
#include "platform/pc/cp437.h"
#include "support.h"

namespace {

using test::Pc;
using test::TempDir;

// The guess as the line input returns it: a to z raised, the rest as typed.
Str Typed(const std::string& utf8) {
  std::string bytes = cp437::FromUtf8(utf8);
  for (char& c : bytes)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Str(std::string_view(bytes));
}

// The pictures of the index read last that the guess names, each while it is on show.
std::string NamedBy(const std::string& guess) {
  std::string named;
  static TPictureAnswers own;
  for (int16_t i = 1; i <= PictureCount; ++i) {
    Str line;
    if (!FindPictureLine(PictureList[i], line)) continue;
    SplitPictureAnswers(line, own);
    if (GuessNamesPicture(Typed(guess), own, i)) named += (named.empty() ? "" : " ") + std::string(PictureList[i].view());
  }
  return named;
}

struct Guess {
  const char* guess;
  const char* named;  // the pictures it names, "" for none
};

void ExpectNames(const std::string& dir, const std::vector<Guess>& table) {
  Pc machine(pc::Adapter::VGA, dir);
  ASSERT_EQ(machine.Run(ReadPictureIndex), -1);
  for (const Guess& g : table) EXPECT_EQ(NamedBy(g.guess), g.named) << g.guess;
}

TEST(PictureNamingTest, AnAnswerNamesItsPictureAsAWordOrAsTheHeadOfACompound) {
  TempDir dir;
  dir.Write("016", cp437::FromUtf8("hun Hund,Dogge,Köter, Mops\r\n"
                                   "aut Auto,Wagen,-Kinderwagen\r\n"
                                   "pfe Pferd,Rappe\r\n"
                                   "pil Pilz\r\n"
                                   "has Hase\r\n"
                                   "ank Anker,Schiffsanker\r\n"
                                   "seg Boot,Schiff\r\n"
                                   "mar Käfer,KÄFER,-Maikäfer\r\n"));
  ExpectNames(dir.path(), {
      {"hund", "hun"},
      {"Hunde", "hun"},
      {"ein Hund", "hun"},
      {"Schäferhund", "hun"},
      {"Pferdchen", "pfe"},
      {"Rennauto", "aut"},
      {"Autos", "aut"},
      {"KÖTER", ""},  // an answer's umlaut compares as typed
      {"ein Mops", "hun"},  // an answer that begins with a blank
      {"Mops", ""},
      {"Seehund", "hun"},  // not marked: the head names the dog
      {"Kinderwagen", ""},  // marked as not the car's
      {"Kinderwagens", ""},
      {"Wagen", "aut"},
      {"Käfer", "mar"},
      {"KÄFER", "mar"},
      {"Maikäfer", ""},  // a marked word is met whatever case its umlauts are typed in
      {"MAIKÄFER", ""},
      {"Hundert", ""},  // the answer does not end the word
      {"Jahrhundert", ""},
      {"Autor", ""},
      {"Automat", ""},
      {"Hundehütte", ""},
      {"Phase", ""},  // no word before HASE: P has no vowel
      {"Attrappe", "pfe"},  // a word that only the pack can mark
      {"Tanker", ""},
      {"Schiffsanker", "ank"},  // SCHIFF stands inside the anchor's own answer
      {"Schiff", "seg"},
      {"HundAutoPferdPilz", ""},  // answers of several pictures name none
      {"Hund Auto", ""},
      {"Pilzhund", ""},
      {"", ""},
  });
}

TEST(PictureNamingTest, AnEmptyAnswerTakesEveryGuessThatNamesNoOtherPicture) {
  TempDir dir;
  dir.Write("016", "hun Hund\r\nbun ,Leer\r\n");
  ExpectNames(dir.path(), {{"Leer", "bun"}, {"Mops", "bun"}, {"Hund", "hun"}, {"", ""}});
}

std::string Pack(const char* name) { return std::string(KORVALINT_TEST_SOURCE_DIR) + "/../content/" + name; }

TEST(PictureNamingTest, GeneralPackWrongWordsNameNothingNaturalNamesTheirPicture) {
  ExpectNames(Pack("general"), {
      // what players type for what they see
      {"Schirm", "rgs"}, {"Rad", "fah"}, {"Uhr", "wec"}, {"Wagen", "aut"}, {"Welpe", "hun"},
      {"Dackel", "hun"}, {"Champignon", "pil"}, {"Pfert", "pfe"}, {"Hunt", "hun"}, {"Giege", "gei"},
      {"Schäferhund", "hun"}, {"Rennauto", "aut"}, {"Hunde", "hun"}, {"ein Auto", "aut"},
      {"Pferdchen", "pfe"}, {"Schiff", "seg"}, {"Schiffsanker", "ank"}, {"Kaffeekanne", "tee"},
      {"Goldfisch", "fis"}, {"Fliegenpilz", "pil"}, {"Elefanten", "ele"}, {"Turm", "leu"},
      {"Beere", "erd"}, {"Katzen", "kat"}, {"Tasse", "tas"}, {"Schluessel", "slu"}, {"Mountainbike", "fah"},
      // everyday words that hold an answer
      {"Autobus", ""}, {"Autor", ""}, {"Automat", ""}, {"Nilpferd", ""}, {"Seepferdchen", ""},
      {"Attrappe", ""}, {"Seehund", ""}, {"Jahrhundert", ""}, {"Motorboot", ""}, {"UBoot", ""},
      {"U Boot", ""}, {"Schlauchboot", ""}, {"Walfisch", ""}, {"Tintenfisch", ""}, {"Gießkanne", ""},
      {"Giesskanne", ""}, {"Untertasse", ""}, {"Kupferdraht", ""}, {"Tanker", ""}, {"Banker", ""},
      {"Fischer", ""}, {"Radio", ""}, {"Radar", ""}, {"Parade", ""}, {"Motorrad", ""}, {"Riesenrad", ""},
      {"Fallschirm", ""}, {"Bildschirm", ""}, {"Sanduhr", ""}, {"Zufuhr", ""}, {"Ruhr", ""},
      {"Papierflieger", ""}, {"Kinderwagen", ""}, {"Kirchturm", ""}, {"Himbeere", ""}, {"Walross", ""},
      {"Notenschlüssel", ""}, {"Fußpilz", ""}, {"Muskelkater", ""}, {"Hundeleine", ""},
      {"HundAutoPferdPilz", ""}, {"Katze und Hund", ""}, {"Segelflugzeug", ""},
  });
}

TEST(PictureNamingTest, FamilyPackWrongWordsNameNothingNaturalNamesTheirPicture) {
  ExpectNames(Pack("family"), {
      {"Ball", "bal"}, {"Bär", "ted"}, {"BÄR", "ted"}, {"Baer", "ted"}, {"Teddy", "ted"}, {"Lamm", "saf"},
      {"Wallaby", "kae"}, {"Schildkrote", "sdk"}, {"Schildkroete", "sdk"}, {"Fussball", "bal"},
      {"Osterhase", "has"}, {"Kaninchen", "has"}, {"Käfer", "mar"}, {"Sau", "sch"}, {"Dino", "din"},
      {"Blume", "ost"}, {"Schneemann", "snm"}, {"Kirschen", "kir"}, {"Basketball", "bal"},
      {"Glühbirne", ""}, {"Gluehbirne", ""}, {"Maikäfer", ""}, {"MAIKÄFER", ""}, {"Schaffner", ""},
      {"Landschaft", ""}, {"Phase", ""}, {"Meerschweinchen", ""}, {"Eisbär", ""}, {"Gummibärchen", ""},
      {"Federball", ""}, {"Sauna", ""}, {"Passau", ""}, {"Fieber", ""}, {"Haselnuss", ""},
      {"Kirche", ""}, {"Nachtfalter", ""}, {"Schaf Schwein", ""},
  });
}

// Every answer a bundled pack lists, typed as it stands, names its picture and
// no other.
TEST(PictureNamingTest, EveryBundledNameNamesItsPicture) {
  for (const char* pack : {"general", "family"}) {
    Pc machine(pc::Adapter::VGA, Pack(pack));
    ASSERT_EQ(machine.Run(ReadPictureIndex), -1);
    int names = 0;
    for (int16_t i = 1; i <= PictureCount; ++i) {
      Str line;
      ASSERT_TRUE(FindPictureLine(PictureList[i], line));
      static TPictureAnswers own;
      SplitPictureAnswers(line, own);
      for (int k = 0; k < own.count; ++k) {
        if (IsNotThis(own.answer[k])) continue;
        ++names;
        std::string typed(own.answer[k].view());
        std::string expected(PictureList[i].view());
        Str guess = own.answer[k];
        std::string named;
        static TPictureAnswers shown;
        for (int16_t j = 1; j <= PictureCount; ++j) {
          Str other;
          ASSERT_TRUE(FindPictureLine(PictureList[j], other));
          SplitPictureAnswers(other, shown);
          if (GuessNamesPicture(guess, shown, j)) named += std::string(PictureList[j].view());
        }
        EXPECT_EQ(named, expected) << pack << ": " << cp437::ToUtf8(typed);
      }
    }
    EXPECT_GT(names, 0) << pack;
  }
}

}  // namespace
