// SPDX-License-Identifier: MIT
// Asking a question: which question comes, which decoys stand beside its
// answer, and what a buzz or Escape read during the offers makes of it.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "quiz/question_draw.h"
#include "screen_support.h"
#include "support.h"
#include "trace_log.h"

namespace {

using pc::Adapter;
using test::Pc;

// Plays single questions through AskQuestion on an emulated PC and judges them by the trace of
// headlines, offers and keys and by the globals left behind. LoadCatalogue fills QuestionTable
// from entry 1 and clears the record of asked questions; OnlyUnasked then needs QuestionCount from
// it and must come second, or its flags would be wiped. Ask runs the question and collects the
// trace into an Asked, which the tests compare with RightAnswer, RightAnswerSlot, BuzzingPlayer
// and LastKey. The seed of the Pc varies the draw, so several tests repeat over a range of seeds.
void LoadCatalogue(const std::vector<std::string>& lines) {
  for (int i = 1; i <= max_frag; ++i) QuestionTable[i] = Str();
  for (std::size_t i = 0; i < lines.size(); ++i) QuestionTable[i + 1] = Str(cp437::FromUtf8(lines[i]));
  QuestionCount = static_cast<int16_t>(lines.size());
  for (bool& used : QuestionUsed) used = false;
  UsedQuestionCount = 0;
}

// Leaves only `entry` unasked, so the draw must come to it.
void OnlyUnasked(int entry) {
  for (int i = 1; i <= QuestionCount; ++i) QuestionUsed[i] = i != entry;
  // The count has to agree with the flags: with four questions and entry 4 left over, flags 1 to 3
  // are set and the count is 3.
  UsedQuestionCount = static_cast<int16_t>(QuestionCount - 1);
}

struct Asked {
  bool result = false;
  std::vector<std::string> headlines, offers;  // offers: typing-mode status texts in turn
  std::vector<nlohmann::json> events;
};

Asked Ask(Pc& machine, int players = 1) {
  PlayerCount = static_cast<int16_t>(players);
  // The log is attached before the run so that it sees the question from its headline on. It ends
  // with this function, so what the tests need is copied into the result.
  test::TraceLog trace(&machine.backend());
  Asked a;
  EXPECT_EQ(machine.Run([&] { a.result = AskQuestion(); }), -1);
  for (const auto& e : trace.Of("headline")) a.headlines.push_back(e["s"]);
  for (const auto& e : trace.Of("status"))
    if (e["typing"]) a.offers.push_back(e["s"]);
  a.events = trace.events();
  return a;
}

// Expected answers go through the program's own AnswerText, so a line without "?" or an overlong
// answer is compared in the form that RightAnswer has.
std::string Answer(const std::string& line) { return AnswerText(Str(cp437::FromUtf8(line))).utf8(); }

// Entries are numbered from 1, as in QuestionTable. A set holds the asked answer and up to three
// decoys: a pool of two gives 3 answers, a pool of eight gives 4.
struct PoolCase {
  const char* what;
  std::vector<std::string> lines;
  int asked;
  std::vector<int> pool;  // entries whose answers may stand beside the asked one
  int answers;            // answers in each set
  const char* headline;
};

std::vector<std::string> Filled(int n, const std::string& code) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back(code + " Frage " + std::to_string(i) + "? Antwort " + std::to_string(i));
  return lines;
}

// With 210 entries and a run of 3, entries 1 to 207 get BBB and 208 to 210 get the given code.
std::vector<std::string> FullTableEndingIn(const std::string& code, int run) {
  std::vector<std::string> lines = Filled(max_frag - run, "BBB");
  for (int i = max_frag - run + 1; i <= max_frag; ++i)
    lines.push_back(code + " Letzte " + std::to_string(i) + "? Ende " + std::to_string(i));
  return lines;
}

TEST(DecoyPoolTest, DecoysComeFromTheFirstRunOfTheAskedCode) {
  // The first run of AAA ends at the BBB line, so entry 4 lies outside it. Its own answer joins
  // the two from the run, which makes three.
  const std::vector<std::string> mixed = {"AAA Eins? Rot", "AAA Zwei? Gelb", "BBB Drei? Blau", "AAA Vier? Grün"};
  const std::vector<std::string> full = FullTableEndingIn("CCC", 3);
  const PoolCase cases[] = {
      {"AAA, AAA, BBB, AAA: entry 4 gets the decoys of entries 1 and 2", mixed, 4, {1, 2}, 3, "Vier?"},
      {"a category of one offers only its answer", {"AAA Eins? Rot", "BBB Zwei? Blau"}, 1, {}, 1, "Eins?"},
      {"a category of two", {"AAA Eins? Rot", "AAA Zwei? Gelb", "BBB Drei? Blau"}, 2, {1}, 2, "Zwei?"},
      {"a category of three", Filled(3, "AAA"), 3, {1, 2}, 3, "Frage 3?"},
      {"a large category: three decoys", Filled(9, "AAA"), 5, {1, 2, 3, 4, 6, 7, 8, 9}, 4, "Frage 5?"},
      {"a run reaching entry 210 leaves it out", full, 209, {208}, 2, "Letzte 209?"},
      {"entry 210 asked", full, 210, {208, 209}, 3, "Letzte 210?"},
      {"a line without \"?\"", {"GEOohne Fragezeichen", "GEO Frage? Antwort"}, 1, {2}, 2, ""},
      {"an answer of more than 50 letters", {"LNG Lang? " + std::string(70, 'x'), "LNG Kurz? Ja"}, 1, {2}, 2, "Lang?"},
  };
  for (const PoolCase& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t seed : {1u, 2u, 3u}) {
      Pc machine(Adapter::EGA, ".", "@30000 \\e\n", seed);
      machine.EnterGraphics();
      LoadCatalogue(c.lines);
      OnlyUnasked(c.asked);
      Asked a = Ask(machine);
      EXPECT_EQ(LastKey, kEscape);
      EXPECT_EQ(a.headlines, std::vector<std::string>{c.headline});
      std::string right = Answer(c.lines[c.asked - 1]);
      EXPECT_EQ(RightAnswer.utf8(), right);
      std::set<std::string> pool;
      for (int e : c.pool) pool.insert(Answer(c.lines[e - 1]));
      // Every complete set: the right answer once, the rest distinct decoys of the pool.
      ASSERT_GT(a.offers.size(), static_cast<std::size_t>(2 * c.answers));
      // Escape can cut the last set short, so only complete sets are checked: of 10 offers in sets
      // of 4, the last two are left out.
      for (std::size_t at = 0; at + c.answers <= a.offers.size(); at += c.answers) {
        std::vector<std::string> set(a.offers.begin() + at, a.offers.begin() + at + c.answers);
        EXPECT_EQ(std::count(set.begin(), set.end(), right), 1);
        std::set<std::string> decoys;
        for (const auto& s : set)
          if (s != right) {
            EXPECT_EQ(pool.count(s), 1u) << s;
            decoys.insert(s);
          }
        // A decoy offered twice in one set would make this set smaller than the number of decoys.
        EXPECT_EQ(decoys.size(), static_cast<std::size_t>(c.answers - 1));
      }
    }
  }
}

TEST(DecoyPoolTest, OnlyThePositionOfTheAskedAnswerIsRight) {
  // Both entries answer "Paris"; a buzz on the first offer is right only when the asked one stood there.
  std::set<bool> outcomes;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    Pc machine(Adapter::EGA, ".", "", seed);
    machine.EnterGraphics();
    LoadCatalogue({"GEO Hauptstadt von Frankreich? Paris", "GEO Stadt an der Seine? Paris"});
    OnlyUnasked(2);
    // The key is waiting before the question starts, so the first offer takes it as a buzz and no
    // second one follows.
    pc::PushKey('y');
    Asked a = Ask(machine);
    ASSERT_EQ(a.offers.size(), 1u);
    EXPECT_EQ(a.offers[0], "Paris");
    // The two answers read the same, so comparing texts would call each buzz right. Only the slot
    // tells them apart.
    EXPECT_EQ(a.result, RightAnswerSlot == 1);
    outcomes.insert(a.result);
  }
  EXPECT_EQ(outcomes.size(), 2u);
}

TEST(QuestionCycleTest, EveryQuestionOnceBeforeAnyRepeats) {
  struct {
    int questions, asks;
  } cases[] = {{7, 21}, {1, 3}};
  for (auto c : cases) {
    // One machine serves all asks of a case, because the record of asked questions must last from
    // one ask to the next.
    Pc machine(Adapter::EGA, ".", "", 5);
    machine.EnterGraphics();
    LoadCatalogue(Filled(c.questions, "AAA"));
    std::vector<std::string> asked;
    for (int i = 0; i < c.asks; ++i) {
      pc::PushKey('y');
      Asked a = Ask(machine);
      ASSERT_EQ(a.headlines.size(), 1u);
      asked.push_back(a.headlines[0]);
      // With 7 questions the count is 7 after the seventh ask and 1 after the eighth, which opens
      // a new cycle.
      EXPECT_EQ(UsedQuestionCount, i % c.questions + 1);
    }
    for (int cycle = 0; cycle < c.asks / c.questions; ++cycle) {
      std::set<std::string> once(asked.begin() + cycle * c.questions, asked.begin() + (cycle + 1) * c.questions);
      EXPECT_EQ(once.size(), static_cast<std::size_t>(c.questions)) << "cycle " << cycle;
    }
  }
}

TEST(QuestionCycleTest, FlagsOutOfStepWithTheCountStartANewCycle) {
  Pc machine(Adapter::EGA, ".", "", 5);
  machine.EnterGraphics();
  LoadCatalogue(Filled(4, "AAA"));
  // No entry is left to draw although the count promises four; the question must still come, with
  // the record started afresh.
  for (int i = 1; i <= 4; ++i) QuestionUsed[i] = true;  // but UsedQuestionCount says 0
  pc::PushKey('y');
  Asked a = Ask(machine);
  EXPECT_EQ(a.headlines.size(), 1u);
  EXPECT_EQ(UsedQuestionCount, 1);
}

TEST(AskQuestionTest, BuzzAndEscapeDuringTheOffers) {
  constexpr int kMany = 1000;
  struct {
    const char* what;
    const char* script;
    char last_key_before;
    int players;
    // The buzzing player's number, or -1 when Escape ended the question without a buzz.
    int buzz;
    char last_key;
    int min_offers, max_offers;
  } cases[] = {
      {"a key during the pause counts for the first answer", "@700 n\n", 'q', 2, 2, 'n', 1, 1},
      {"a buzz in the middle of the offers", "@4000 y\n", 'q', 2, 1, 'y', 1, kMany},
      {"a late buzz after new sets", "@20000 Y\n", 'q', 1, 1, 'Y', 4, kMany},
      {"Escape ends the offer after its step", "@5000 \\e\n", 'q', 2, -1, kEscape, 1, kMany},
      {"Escape already in LastKey", "", kEscape, 2, -1, kEscape, 1, 1},
      {"a third player's key in a game of two is no buzz", "@700 +\n@9000 n\n", 'q', 2, 2, 'n', 2, kMany},
  };
  const std::vector<std::string> lines = {"TIE Wie viele Beine hat eine Spinne? Acht", "TIE Junges Pferd? Fohlen",
                                          "TIE Größtes Landtier? Elefant", "GEO Fluss durch Wien? Donau"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<bool> outcomes;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      Pc machine(Adapter::EGA, ".", c.script, seed);
      machine.EnterGraphics();
      LoadCatalogue(lines);
      OnlyUnasked(1);
      // Set just before the question because AskQuestion takes notice of an Escape it finds here
      // and ends at the first offer.
      LastKey = c.last_key_before;
      Asked a = Ask(machine, c.players);
      EXPECT_EQ(BuzzingPlayer, c.buzz);
      EXPECT_EQ(LastKey, c.last_key);
      EXPECT_EQ(RightAnswer.utf8(), "Acht");
      // The offer that read the last key is the last one, and the result is its position.
      int offer = 0, key_offer = 0;
      // Events are in order of time, so the number of offers begun when a key is read tells which
      // answer that key belongs to.
      for (const auto& e : a.events) {
        if (e["ev"] == "status" && e["typing"]) ++offer;
        if (e["ev"] == "key") key_offer = offer;
      }
      EXPECT_GE(offer, c.min_offers);
      EXPECT_LE(offer, c.max_offers);
      if (c.buzz > 0) {
        EXPECT_EQ(key_offer, offer);
        // Offer 5 is the second answer of the second set: (5 - 1) % 3 + 1 = 2.
        int position = (offer - 1) % 3 + 1;  // three answers a set: the category has three questions
        EXPECT_EQ(a.result, position == RightAnswerSlot);
        outcomes.insert(a.result);
      }
      if (c.max_offers == 1) {
        // The first answer's offer ended at its first step unless a key buzzed it.
        auto offered = std::find_if(a.events.begin(), a.events.end(),
                                    [](const nlohmann::json& e) { return e["ev"] == "status" && e["typing"]; });
        // Each typed letter is one text event. A buzz lets the answer be typed to its end, so
        // "Acht" gives 4. The size in bytes serves as the number of letters because the three
        // possible answers are plain ASCII.
        auto letters = std::count_if(offered, a.events.end(), [](const nlohmann::json& e) { return e["ev"] == "text"; });
        EXPECT_EQ(letters, c.buzz > 0 ? static_cast<long>(a.offers[0].size()) : 1L);
      }
    }
    if (c.buzz > 0 && c.max_offers > 1) {
      EXPECT_EQ(outcomes.size(), 2u) << "right and wrong both come up over the seeds";
    }
  }
}

TEST(AskQuestionTest, NewSetsFollowAtOnceUntilSomebodyBuzzes) {
  Pc machine(Adapter::EGA, ".", "@20000 \\e\n", 3);
  machine.EnterGraphics();
  LoadCatalogue({"TIE Beine einer Spinne? Acht", "TIE Junges Pferd? Fohlen"});
  OnlyUnasked(1);
  Asked a = Ask(machine);
  // Two answers make a set, so more than four offers means that a third set has begun.
  ASSERT_GT(a.offers.size(), 4u);
  // Between the sets nothing but the offers: no headline, no cleared bar, no pause of its own.
  int plain = 0;
  for (const auto& e : a.events) plain += e["ev"] == "status" && !e["typing"];
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(a.headlines.size(), 1u);
}

TEST(AskQuestionTest, AnEmptyCatalogueStopsTheGame) {
  Pc machine(Adapter::EGA, ".", "x\n");
  machine.EnterGraphics();
  LoadCatalogue({});
  Asked a = Ask(machine);
  EXPECT_FALSE(a.result);
  // The scripted key is x, so the Escape here is put in by AskQuestion itself.
  EXPECT_EQ(LastKey, kEscape);
  EXPECT_TRUE(a.offers.empty());
  ASSERT_EQ(a.headlines.size(), 1u);
  EXPECT_EQ(a.headlines[0], "Der Fragenkatalog enthält keine Fragen!");
  EXPECT_TRUE(machine.ScriptDone());  // the players saw it and pressed a key
}

// A test or fuzz input that runs after a question starts from nothing of it.
TEST(AskQuestionTest, ResetGlobalsForgetsTheQuestionInPlay) {
  Pc machine(Adapter::EGA, ".", "@2000 y\n", 3);
  machine.EnterGraphics();
  LoadCatalogue({"TIE Beine einer Spinne? Acht", "TIE Junges Pferd? Fohlen"});
  Ask(machine);
  // Shows first that the question did leave values behind; otherwise the checks after ResetGlobals
  // would pass without proving anything.
  ASSERT_FALSE(CurrentQuestion.Empty());
  ASSERT_NE(RightAnswerSlot, 0);
  ResetGlobals();
  EXPECT_TRUE(CurrentQuestion.Empty());
  for (const Str& a : AnswerList) EXPECT_TRUE(a.Empty());
  EXPECT_EQ(RightAnswerSlot, 0);
  EXPECT_EQ(CategoryFirst, 0);
  EXPECT_EQ(CategoryEnd, 0);
}

}  // namespace
