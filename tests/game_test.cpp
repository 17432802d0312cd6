// Whole games played in-process by a robot that watches the screen's events.
#include <deque>
#include <map>

#include "app/game.h"
#include "picture/picture_index.h"
#include "picture/picture_loader.h"
#include "picture_files.h"
#include "support.h"

namespace {

using test::Pc;
using test::TempDir;
using test::TraceLog;

// Plays as people at the keyboard would, by what the headline and the status
// line show. Each knob is one way of playing.
struct Robot {
  const TraceLog* log = nullptr;
  std::map<std::string, std::string> answers;  // question -> right answer
  int players = 1;
  char level = '1';
  std::vector<std::string> names = {"anna", "bob", "cleo"};
  // Whether to buzz on an offer, and for which player (0: not at all).
  std::function<int(const std::string& offered, const std::string& right)> buzz =
      [](const std::string& o, const std::string& r) { return o == r ? 1 : 0; };
  std::vector<std::string> guesses = {""};
  int escape_at_question = 0;  // press Escape during the offers of this question
  std::vector<char> quit_answers = {'j'};

  int questions = 0, quit_asked = 0, guessed = 0, named_players = 0;
  std::size_t seen = 0;
  std::string headline, status;
  bool typing = false;
  int buzz_for = 0, polls = 0;
  std::deque<uint8_t> pending;

  void Catch_up() {
    const auto& ev = log->events();
    for (; seen < ev.size(); ++seen) {
      const auto& e = ev[seen];
      if (e["ev"] == "headline") {
        headline = e["s"];
        if (answers.count(headline)) ++questions;
      } else if (e["ev"] == "status") {
        status = e["s"];
        typing = e["typing"];
        if (typing) {
          polls = 0;
          buzz_for = buzz(status, answers.count(headline) ? answers[headline] : "");
        }
      }
    }
  }

  void Type(const std::string& utf8) {
    for (char c : cp437::FromUtf8(utf8)) pending.push_back(static_cast<uint8_t>(c));
    pending.push_back(13);
  }

  std::vector<uint8_t> operator()(bool blocking) {
    Catch_up();
    if (!blocking) {
      if (typing && questions == escape_at_question && answers.count(headline)) {
        typing = false;
        return {27};
      }
      if (typing && buzz_for && ++polls >= 3) {
        int p = buzz_for;
        buzz_for = 0;
        return {static_cast<uint8_t>("YN+"[p - 1])};
      }
      return {};
    }
    typing = false;
    if (pending.empty()) Decide();
    if (pending.empty()) return {' '};
    uint8_t k = pending.front();
    pending.pop_front();
    return {k};
  }

  void Decide() {
    if (status == "Wieviele Personen? (1-3)" && headline.rfind("Wie ", 0) != 0) {
      pending.push_back(static_cast<uint8_t>('0' + players));
      headline = "Wie ";  // asked once
    } else if (status.size() > 3 && status[1] == '.' && status.back() == '_') {
      Type(names[named_players++ % names.size()]);
      status.clear();  // the bar keeps the typed name until something else is shown
    } else if (headline == "Welchen Schwierigkeitsgrad? (1-5)") {
      pending.push_back(static_cast<uint8_t>(level));
      headline.clear();
    } else if (status.rfind("ein(e) ", 0) == 0 && status.back() == '_') {
      Type(guesses[guessed++ % guesses.size()]);
      status.clear();
    } else if (headline == "Wollen Sie das Spiel beenden? (J/N)") {
      char a = quit_answers[std::min<std::size_t>(quit_asked++, quit_answers.size() - 1)];
      pending.push_back(static_cast<uint8_t>(a));
      headline.clear();
    }
  }
};

// A content directory of one picture and a catalogue set up in the tables.
struct Game {
  explicit Game(pc::Adapter adapter = pc::Adapter::VGA, uint32_t seed = 3)
      : machine(adapter, dir.path(), [this](bool b) { return robot(b); }, seed) {
    dir.Write("016", "hun Hund,Dogge\r\n");
    dir.Write("hun", test::PictureFile(160, 90, test::PatternRows(90, 20)));
    robot.log = &log;
    machine.EnterGraphics();
    ReadPictureIndex();
    Questions({"AAA Wie viele Beine hat ein Hund? vier"});
  }
  void Questions(std::vector<std::string> lines) {
    QuestionCount = static_cast<int16_t>(lines.size());
    robot.answers.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      QuestionTable[i + 1] = Str(cp437::FromUtf8(lines[i]));
      auto q = lines[i].find('?');
      robot.answers[lines[i].substr(4, q - 3)] = lines[i].substr(q + 2);
    }
  }
  int Play() {
    return machine.Run(PlayGame);
  }
  std::vector<std::string> Statuses() const {
    std::vector<std::string> out;
    for (const auto& e : log.Of("status"))
      if (!e["typing"]) out.push_back(e["s"]);
    return out;
  }
  bool Shown(const std::string& s) const {
    for (const auto& e : log.events())
      if ((e["ev"] == "status" || e["ev"] == "headline" || e["ev"] == "text") && e["s"] == s)
        return true;
    return false;
  }
  TempDir dir;
  TraceLog log;
  Robot robot;
  Pc machine;
};

TEST(GameTest, RightAnswersScoreTwoAndUncoverOneCellEach) {
  Game g;
  g.robot.guesses = {"KATZE", ""};  // wrong, then nothing
  g.robot.escape_at_question = 4;
  EXPECT_EQ(g.Play(), -1);
  EXPECT_EQ(PlayerScore[1], 6);  // three right answers
  EXPECT_EQ(g.log.Of("reveal").size(), 3u);
  EXPECT_TRUE(g.Shown("2 Punkte, ANNA!"));
  EXPECT_TRUE(g.Shown("   F  A  L  S  C  H"));  // the wrong guess
  // Escape skipped the fourth question's scoring, and the players confirmed.
  EXPECT_TRUE(g.Shown("Wollen Sie das Spiel beenden? (J/N)"));
  EXPECT_FALSE(g.Shown("Noch eine Runde."));
}

TEST(GameTest, WrongAnswerCostsOneToThreeAndShowsTheRightOne) {
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    Game g(pc::Adapter::VGA, seed);
    g.Questions({"AAA Hauptstadt von Frankreich? Paris", "AAA Hauptstadt von Italien? Rom"});
    g.robot.buzz = [](const std::string& o, const std::string& r) { return o != r ? 1 : 0; };
    g.robot.escape_at_question = 2;
    g.Play();
    int penalty = -PlayerScore[1];
    ASSERT_GE(penalty, 1);
    ASSERT_LE(penalty, 3);
    auto st = g.Statuses();
    bool told = false, said = false;
    for (const auto& s : st) {
      told = told || s.rfind("Richtig wäre: ", 0) == 0;
      said = said || s == (penalty == 1 ? std::string("Ein Punkt Abzug, ANNA!")
                                        : std::to_string(penalty) + " Punkte Abzug, ANNA!");
    }
    EXPECT_TRUE(told);
    EXPECT_TRUE(said) << "penalty " << penalty;
    EXPECT_TRUE(g.log.Of("reveal").empty());
  }
}

TEST(GameTest, DecliningTheQuitQuestionGoesOnWithTheSamePicture) {
  Game g;
  g.robot.buzz = [](const std::string&, const std::string&) { return 0; };
  g.robot.escape_at_question = 1;
  g.robot.quit_answers = {'n', 'j'};
  // After the first Escape and "n" the next question comes; Escape again ends it.
  g.robot.buzz = [&](const std::string&, const std::string&) {
    if (g.robot.quit_asked == 1) g.robot.escape_at_question = g.robot.questions;
    return 0;
  };
  EXPECT_EQ(g.Play(), -1);
  EXPECT_EQ(g.robot.quit_asked, 2);
  EXPECT_EQ(PlayerScore[1], 0);
  EXPECT_TRUE(g.Shown("Sieger ist:"));
  EXPECT_TRUE(g.Shown("mit 0 Punkten."));
}

TEST(GameTest, UncoveredPictureIsStillAskedAboutAndNamingEndsTheGame) {
  Game g;
  g.robot.level = '1';                                  // 9 cells
  g.robot.guesses = {"", "", "", "", "", "", "", "", "", "", "ein hund"};
  EXPECT_EQ(g.Play(), -1);
  EXPECT_EQ(g.log.Of("reveal").size(), 9u);             // never more than the grid
  EXPECT_EQ(PlayerScore[1], 11 * 2 + 2);                // 2 points for naming a full picture
  EXPECT_TRUE(g.Shown("Lösung: Hund"));
  EXPECT_TRUE(g.Shown("  Alle Bilder wurden erkannt!"));
  EXPECT_FALSE(g.Shown("Noch eine Runde."));
  EXPECT_TRUE(g.Shown("Sieger ist:"));
}

TEST(GameTest, WithoutPicturesOrQuestionsTheGameSaysSoAndEnds) {
  struct {
    int16_t pictures, questions;
    const char* says;
  } cases[] = {{0, 1, "Das Bilderverzeichnis enthält keine Bilder!"},
               {1, 0, "Der Fragenkatalog enthält keine Fragen!"}};
  for (auto c : cases) {
    Game g;
    PictureCount = c.pictures;
    QuestionCount = c.questions;
    EXPECT_EQ(g.Play(), -1) << c.says;
    EXPECT_TRUE(g.Shown(c.says));
    EXPECT_TRUE(g.Shown("Sieger ist:"));
    EXPECT_TRUE(g.log.Of("reveal").empty());
    EXPECT_FALSE(g.Shown("Wollen Sie das Spiel beenden? (J/N)"));
  }
}

TEST(GameTest, NamingPointsFollowTheGrid) {
  struct Row {
    int16_t n;
    std::vector<std::pair<int16_t, int16_t>> points;  // uncovered -> points
  } table[] = {
      {9, {{1, 10}, {2, 9}, {3, 8}, {4, 7}, {5, 6}, {6, 5}, {7, 4}, {8, 3}, {9, 2}}},
      {16, {{1, 10}, {3, 8}, {4, 8}, {9, 5}, {14, 2}, {15, 2}, {16, 1}}},
      {25, {{1, 10}, {4, 8}, {5, 8}, {6, 8}, {13, 5}, {14, 5}, {24, 1}, {25, 1}}},
      {36, {{1, 10}, {2, 9}, {5, 9}, {18, 5}, {21, 5}, {34, 1}, {36, 1}}},
      {49, {{1, 10}, {2, 9}, {6, 9}, {23, 5}, {28, 5}, {45, 1}, {49, 1}}},
  };
  for (const Row& r : table)
    for (auto [u, p] : r.points) EXPECT_EQ(NamingPoints(r.n, u), p) << r.n << " cells, " << u;
}

TEST(GameTest, GuessMatchesWhenAnAnswerStandsInsideIt) {
  struct {
    const char* guess;
    bool named;
  } cases[] = {{"hund", true},      {"HUNDE", true},  {"ein hund", true}, {"schäferhund", true},
               {"hun", false},      {"dog", false},   {"köter", true},    {"KÖTER", false},
               {"eine dogge", true}, {"", false}};
  for (auto c : cases) {
    TempDir dir;
    dir.Write("016", cp437::FromUtf8("hun Hund,Dogge,Köter\r\n"));
    dir.Write("hun", test::PictureFile(160, 90, test::PatternRows(90, 20)));
    std::string script = std::string(c.guess) + "\\r\nx\n";
    Pc machine(pc::Adapter::VGA, dir.path(), script);
    TraceLog log;
    machine.EnterGraphics();
    ReadPictureIndex();
    GridColumns = GridRows = 3;
    CurrentPicture = 1;
    CurrentPlayer = 1;
    PlayerName[1] = "ANNA"_cp;
    machine.Run([] { LoadPicture("hun."_cp, Centred); });
    UncoveredCount = 1;
    machine.Run(NamePicture);
    EXPECT_EQ(PictureNamed[1], c.named) << c.guess;
    EXPECT_EQ(PlayerScore[1], c.named ? 10 : 0) << c.guess;
    bool shouted = false;
    for (const auto& e : log.Of("headline")) shouted = shouted || e["s"] == "   F  A  L  S  C  H";
    EXPECT_EQ(shouted, !c.named && c.guess[0] != '\0') << c.guess;
  }
}

TEST(GameTest, MissingIndexLineEndsWithCodeTwo) {
  TempDir dir;
  dir.Write("016", "xyz Anderes\r\n");
  Pc machine(pc::Adapter::VGA, dir.path(), "x\\r\n");
  machine.EnterGraphics();
  PictureList[1] = "hun"_cp;
  CurrentPicture = 1;
  CurrentPlayer = 1;
  EXPECT_EQ(machine.Run(NamePicture), 2);
}

TEST(GameTest, WinnerIsTheFirstWithTheHighestScore) {
  struct {
    std::vector<int16_t> scores;
    int16_t winner, best;
  } cases[] = {{{5, 9, 9}, 2, 9}, {{-4}, 1, -4}, {{-7, -2, -9}, 2, -2}, {{0, 0}, 1, 0}};
  for (const auto& c : cases) {
    PlayerCount = static_cast<int16_t>(c.scores.size());
    for (std::size_t i = 0; i < c.scores.size(); ++i) PlayerScore[i + 1] = c.scores[i];
    int16_t best = 0;
    EXPECT_EQ(FindWinner(&best), c.winner);
    EXPECT_EQ(best, c.best);
  }
}

struct ScreenPositions {
  pc::Adapter adapter;
  int key_lines[2], player_y[3], name_x, key_x;
  int instructions[5];
  int points_heading, players[3];
  int winner[3];
};

TEST(GameTest, ScreensStandWhereTheyBelong) {
  const ScreenPositions table[] = {
      {pc::Adapter::VGA, {69, 104}, {174, 209, 244}, 63, 543, {69, 104, 139, 209, 244}, 69,
       {189, 239, 289}, {104, 174, 244}},
      {pc::Adapter::CGA, {39, 59}, {99, 119, 139}, 63, 543, {39, 59, 79, 119, 139}, 39,
       {108, 136, 164}, {59, 99, 139}},
      {pc::Adapter::Hercules, {69, 104}, {173, 208, 242}, 71, 611, {69, 104, 138, 208, 242}, 69,
       {188, 237, 287}, {104, 173, 242}},
  };
  for (const auto& t : table) {
    Game g(t.adapter);
    g.robot.players = 3;
    g.robot.guesses = {"hund"};
    EXPECT_EQ(g.Play(), -1);
    auto at = [&](const std::string& s) { return g.log.Text(s); };
    EXPECT_EQ(at("Jeder Spieler")["y"], t.key_lines[0]);
    EXPECT_EQ(at("erhält eine Taste:")["y"], t.key_lines[1]);
    const char* names[] = {"ANNA", "BOB", "CLEO"};
    const char* keys[] = {"Y", "N", "+"};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(at(names[i])["y"], t.player_y[i]) << i;
      EXPECT_EQ(at(names[i])["x"], t.name_x) << i;
      EXPECT_EQ(at(keys[i])["x"], t.key_x) << i;
    }
    const char* lines[] = {"Der Spieler drückt seine Taste,", "wenn er glaubt, die richtige",
                           "Antwort erkannt zu haben.", "Spielstart durch Tastendruck!",
                           "Spielabbruch mit ESCape."};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(at(lines[i])["y"], t.instructions[i]) << lines[i];
    EXPECT_EQ(at("Punkteverteilung:")["y"], t.points_heading);
    EXPECT_EQ(at("Sieger ist:")["y"], t.winner[0]);
    EXPECT_EQ(at("mit 12 Punkten.")["y"], t.winner[2]);
  }
}

}  // namespace
