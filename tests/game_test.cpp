// SPDX-License-Identifier: MIT
// Whole games played in-process by a robot that watches the screen's events.
#include <deque>
#include <map>

#include "app/game.h"
#include "picture/picture_index.h"
#include "picture/picture_loader.h"
#include "picture_files.h"
#include "launcher/trace.h"
#include "support.h"
#include "trace_log.h"

namespace {

using test::Pc;
using test::TempDir;
using test::TraceLog;

// Plays as people at the keyboard would, by what the headline and the status
// line show. Each knob is one way of playing.
struct Robot {
  // Must point at the machine's trace before the first key is asked for, since Catch_up reads
  // through it; Game's constructor sets it.
  const TraceLog* log = nullptr;
  std::map<std::string, std::string> answers;  // question -> right answer
  int players = 1;
  char level = '1';
  std::vector<std::string> names = {"anna", "bob", "cleo"};
  // Whether to buzz on an offer, and for which player (0: not at all).
  std::function<int(const std::string& offered, const std::string& right)> buzz =
      [](const std::string& o, const std::string& r) { return o == r ? 1 : 0; };
  // Taken in turn and started again at the end, so {"KATZE", ""} types KATZE, nothing, KATZE. The
  // list must not be empty, because its size is the divisor; an empty string in it types Enter
  // alone.
  std::vector<std::string> guesses = {""};
  // Counts from 1. At 0 it never fires, because Escape also needs a known question in the
  // headline, and by then that question has been counted.
  int escape_at_question = 0;  // press Escape during the offers of this question
  // The last one repeats once the list is used up: {'n', 'j'} answers n, then j each time after.
  std::vector<char> quit_answers = {'j'};

  int questions = 0, quit_asked = 0, guessed = 0, named_players = 0;
  // Index of the next trace event to read; it carries over between calls, so no event is handled
  // twice.
  std::size_t seen = 0;
  std::string headline, status;
  bool typing = false;
  int buzz_for = 0, polls = 0;
  std::deque<uint8_t> pending;

  // Replays the new trace events in order, so that when an offer arrives the headline already
  // holds its question and the question has been counted. The buzz callback relies on both.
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
          // A new offer restarts the count of polls and settles once who buzzes. Under a headline
          // that is no known question the right answer is passed as empty.
          polls = 0;
          buzz_for = buzz(status, answers.count(headline) ? answers[headline] : "");
        }
      }
    }
  }

  // Converts to CP437 first, so that an umlaut is one key and not two UTF-8 bytes, then adds
  // Enter.
  void Type(const std::string& utf8) {
    for (char c : cp437::FromUtf8(utf8)) pending.push_back(static_cast<uint8_t>(c));
    pending.push_back(13);
  }

  // The machine's key source. A poll may come back empty, which means no key; a blocking wait gets
  // exactly one key each time, so typed text goes out over several calls.
  std::vector<uint8_t> operator()(bool blocking) {
    Catch_up();
    if (!blocking) {
      // Clearing the flag keeps the next poll from pressing Escape again during the same offer.
      if (typing && questions == escape_at_question && answers.count(headline)) {
        typing = false;
        return {27};
      }
      // Two polls pass without a key and the third buzzes. Players 1, 2 and 3 have the keys Y, N
      // and +, so buzz must return 0 to 3. Zeroing buzz_for first limits it to one press an offer.
      if (typing && buzz_for && ++polls >= 3) {
        int p = buzz_for;
        buzz_for = 0;
        return {static_cast<uint8_t>("YN+"[p - 1])};
      }
      return {};
    }
    typing = false;
    // Decides on a new reply once the last one is fully delivered; otherwise a prompt still on
    // screen would be answered in the middle of a name.
    if (pending.empty()) Decide();
    // A wait that Decide does not recognise is taken for "press any key".
    if (pending.empty()) return {' '};
    uint8_t k = pending.front();
    pending.pop_front();
    return {k};
  }

  // Tells the prompts apart by the text last shown. Each branch wipes or overwrites what it
  // matched, because the fields change just when a new event comes and the next wait would
  // otherwise get the same answer again.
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
      // Counts every quit question, also beyond the end of the list; the tests read the count too.
      char a = quit_answers[std::min<std::size_t>(quit_asked++, quit_answers.size() - 1)];
      pending.push_back(static_cast<uint8_t>(a));
      headline.clear();
    }
  }
};

// A content directory of one picture and a catalogue set up in the tables.
struct Game {
  // The machine's callback holds this object's address and the robot points at its log, so a Game
  // must stay where it was built.
  explicit Game(pc::Adapter adapter = pc::Adapter::VGA, uint32_t seed = 3)
      : machine(adapter, dir.path(), [this](bool b) { return robot(b); }, seed) {
    dir.Write("016", "hun Hund,Dogge\r\n");
    dir.Write("hun", test::PictureFile(160, 90, test::PatternRows(90, 20)));
    robot.log = &log;
    machine.EnterGraphics();
    // Needs the index file 016 written above; the catalogue is put straight into the tables
    // instead of being read.
    ReadPictureIndex();
    Questions({"AAA Wie viele Beine hat ein Hund? vier"});
  }
  // Each line is a four-character prefix, the question up to its question mark, a space and the
  // right answer. A line without a question mark breaks the cutting below.
  void Questions(std::vector<std::string> lines) {
    QuestionCount = static_cast<int16_t>(lines.size());
    robot.answers.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The game's tables count from 1. They take CP437, while the robot's map keeps UTF-8 to
      // match the text in the trace.
      QuestionTable[i + 1] = Str(cp437::FromUtf8(lines[i]));
      auto q = lines[i].find('?');
      // In "AAA Hauptstadt von Italien? Rom" the mark is at 26: 23 characters from 4 give the
      // question with its mark, and everything from 28 gives "Rom".
      robot.answers[lines[i].substr(4, q - 3)] = lines[i].substr(q + 2);
    }
  }
  int Play() {
    return machine.Run(PlayGame);
  }
  std::vector<std::string> Statuses() const {
    std::vector<std::string> out;
    // Leaves out events flagged as typing, so that offers and input prompts do not pass for
    // messages.
    for (const auto& e : log.Of("status"))
      if (!e["typing"]) out.push_back(e["s"]);
    return out;
  }
  // Compares whole strings; a part of a line does not count as shown.
  bool Shown(const std::string& s) const {
    for (const auto& e : log.events())
      if ((e["ev"] == "status" || e["ev"] == "headline" || e["ev"] == "text") && e["s"] == s)
        return true;
    return false;
  }
  // The order matters: the machine is built from the directory's path and calls the robot, so it
  // comes last and is destroyed first.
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
  // The penalty is drawn by chance, so several seeds are tried, and the checks follow whichever
  // penalty came up.
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    Game g(pc::Adapter::VGA, seed);
    g.Questions({"AAA Hauptstadt von Frankreich? Paris", "AAA Hauptstadt von Italien? Rom"});
    g.robot.buzz = [](const std::string& o, const std::string& r) { return o != r ? 1 : 0; };
    g.robot.escape_at_question = 2;
    g.Play();
    // Escape at the second question leaves one scored answer, so the negated score is that single
    // penalty.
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
    // Runs inside Catch_up, after the new question was counted and before the robot tests for
    // Escape. With one "n" given, question 2 becomes the one to escape from, and the second quit
    // question gets "j".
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
  // Ten empty guesses, then the name: eleven right answers, of which the last two find all 9 cells
  // uncovered already and reveal nothing.
  g.robot.guesses = {"", "", "", "", "", "", "", "", "", "", "ein hund"};
  EXPECT_EQ(g.Play(), -1);
  EXPECT_EQ(g.log.Of("reveal").size(), 9u);             // never more than the grid
  EXPECT_EQ(PlayerScore[1], 11 * 2 + 2);                // 2 points for naming a full picture
  EXPECT_TRUE(g.Shown("Lösung: Hund"));
  EXPECT_TRUE(g.Shown("  Alle Bilder wurden erkannt!"));
  EXPECT_FALSE(g.Shown("Noch eine Runde."));
  EXPECT_TRUE(g.Shown("Sieger ist:"));
}

TEST(GameTest, AGameThatNeverEndsStopsAtTheTestMachinesTimeLimit) {
  Game g;
  g.robot.guesses = {"katze"};  // never named: the uncovered picture is asked about for ever
  testing::internal::CaptureStderr();
  int code = g.Play();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 130);
  // Virtual time, so the hour passes without real waiting and the clock stops exactly on the
  // limit.
  EXPECT_EQ(g.machine.backend().Now(), launcher::TestMachine::kTimeLimitMs);
  EXPECT_NE(err.find("stopped after 3600 s of virtual time (the test machine's limit)"),
            std::string::npos) << err;
  EXPECT_FALSE(g.Shown("Sieger ist:"));
}

TEST(GameTest, WithoutPicturesOrQuestionsTheGameSaysSoAndEnds) {
  struct {
    int16_t pictures, questions;
    const char* says;
  } cases[] = {{0, 1, "Das Bilderverzeichnis enthält keine Bilder!"},
               {1, 0, "Der Fragenkatalog enthält keine Fragen!"}};
  for (auto c : cases) {
    Game g;
    // Set after the constructor has filled the tables, so that the count alone makes them look
    // empty.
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
  // With 9 cells each further one uncovered costs a point; larger grids give neighbouring counts
  // the same points, as 4, 5 and 6 of 25 all give 8.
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
  // The answer must stand in the guess, not the guess in the answer: "schäferhund" holds "hund",
  // but "hun" is too short. Plain letters match in either case, while Ö does not match ö.
  for (auto c : cases) {
    TempDir dir;
    dir.Write("016", cp437::FromUtf8("hun Hund,Dogge,Köter\r\n"));
    dir.Write("hun", test::PictureFile(160, 90, test::PatternRows(90, 20)));
    std::string script = std::string(c.guess) + "\\r\nx\n";
    Pc machine(pc::Adapter::VGA, dir.path(), script);
    TraceLog log;
    machine.EnterGraphics();
    ReadPictureIndex();
    // NamePicture runs here without PlayGame, so the test sets the grid, picture, player and name
    // itself.
    GridColumns = GridRows = 3;
    CurrentPicture = 1;
    CurrentPlayer = 1;
    PlayerName[1] = "ANNA"_cp;
    machine.Run([] { LoadPicture("hun."_cp, Centred); });
    // One of 9 cells uncovered is worth 10 points, the score expected below.
    UncoveredCount = 1;
    machine.Run(NamePicture);
    EXPECT_EQ(PictureNamed[1], c.named) << c.guess;
    EXPECT_EQ(PlayerScore[1], c.named ? 10 : 0) << c.guess;
    bool shouted = false;
    for (const auto& e : log.Of("headline")) shouted = shouted || e["s"] == "   F  A  L  S  C  H";
    // An empty guess is a pass: it earns nothing, but is not called wrong either.
    EXPECT_EQ(shouted, !c.named && c.guess[0] != '\0') << c.guess;
  }
}

TEST(GameTest, MissingIndexLineEndsWithCodeTwo) {
  TempDir dir;
  dir.Write("016", "xyz Anderes\r\n");
  Pc machine(pc::Adapter::VGA, dir.path(), "x\\r\n");
  machine.EnterGraphics();
  // Names a picture that the index file has no line for; ReadPictureIndex is not called, so this
  // entry stands.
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
    // Must be overwritten even when all scores are negative: -7, -2, -9 has to give -2, not this
    // 0.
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
  // Lines of text are 35 pixels apart on VGA, 20 on CGA and 34 or 35 on Hercules, so each adapter
  // has its own numbers.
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
    // Named after the first right answer with one cell uncovered: 2 + 10 gives the 12 points
    // looked up on the winner's screen.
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

// What the players hear at a scoring event, read off the trace: every tone,
// silence, status line and headline from the event's first screen on, each
// with the milliseconds until the next, up to the first line that reads
// `until` (left out).
std::vector<std::string> Heard(const TraceLog& log, const std::string& from, int nth,
                               const std::string& until) {
  struct Step {
    std::string what;
    uint64_t t;
  };
  std::vector<Step> steps;
  // Time of the closing line. If that line never comes it stays 0, and the last step's unsigned
  // difference wraps to a huge number, which fails the comparison.
  uint64_t end = 0;
  int seen = -1;
  for (const auto& e : log.events()) {
    const std::string ev = e["ev"];
    bool line = ev == "status" || ev == "headline";
    // Skips to the nth match counting from 0, then falls through so that the matching line becomes
    // the first step. `until` is tested from the following event on.
    if (seen < nth) {
      if (line && e["s"] == from) ++seen;
      if (seen < nth) continue;
    } else if (line && e["s"] == until) {
      end = e["t"];
      break;
    }
    if (line)
      steps.push_back({ev + " " + e["s"].get<std::string>(), e["t"]});
    else if (ev == "sound")
      steps.push_back({"sound " + std::to_string(e["hz"].get<int>()), e["t"]});
    else if (ev == "nosound")
      steps.push_back({"nosound", e["t"]});
  }
  std::vector<std::string> out;
  // Each step lasts until the next begins, and the last until the closing line.
  for (std::size_t i = 0; i < steps.size(); ++i)
    out.push_back(steps[i].what + " +" +
                  std::to_string((i + 1 < steps.size() ? steps[i + 1].t : end) - steps[i].t));
  return out;
}

// Fifty rising and falling cycles of 10 ms each way.
std::vector<std::string> Buzzing(int high, int low, int silence_after) {
  std::vector<std::string> out;
  for (int i = 0; i < 50; ++i) {
    out.push_back("sound " + std::to_string(high) + " +10");
    out.push_back("sound " + std::to_string(low) + " +10");
  }
  out.push_back("nosound +" + std::to_string(silence_after));
  return out;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(GameTest, EachScoringEventSoundsAndPausesAsItShould) {
  const std::string right = "    R  I  C  H  T  I  G", wrong = "   F  A  L  S  C  H";
  struct Event {
    const char* name;
    bool buzz_wrong;                   // buzz on a wrong offer instead of the right one
    std::vector<std::string> guesses;  // typed when asked what the picture shows
    std::string from;
    // Naming the picture uses 1, because the right answer before it already showed the same
    // headline.
    int nth;  // of the lines `from`, 0 for the first
    std::string until;
    std::vector<std::string> heard;
  } table[] = {
      {"right answer", false, {""}, right, 0, "ANNA, was stellt dieses Bild nun dar?",
       {"headline " + right + " +0", "sound 400 +300", "sound 530 +300", "sound 800 +500", "nosound +0",
        "status 2 Punkte, ANNA! +1500"}},
      {"picture named", false, {"hund"}, right, 1, "Lösung: Hund",
       {"headline " + right + " +0", "sound 400 +200", "sound 530 +520", "nosound +0",
        "status 10 Punkte, ANNA! +1500"}},
      // The next question begins with an empty status line.
      {"wrong guess", false, {"katze"}, wrong, 0, "", Join({{"headline " + wrong + " +0"}, Buzzing(1600, 300, 0)})},
      {"wrong answer", true, {""}, wrong, 0, "",
       Join({{"status " + wrong + " +0"}, Buzzing(600, 100, 0),
             {"RIGHT +2900", "sound 56 +0", "PENALTY +500", "nosound +1000",
              }})},
  };
  for (const Event& e : table) {
    Game g;
    // Stamps the trace with the machine's virtual time, which makes the milliseconds exact and
    // repeatable.
    launcher::SetTraceClock([&g] { return static_cast<unsigned long long>(g.machine.backend().Now()); });
    if (e.buzz_wrong) {
      g.Questions({"AAA Wie viele Beine hat ein Hund? vier", "AAA Wie viele Beine hat ein Huhn? zwei"});
      g.robot.buzz = [](const std::string& o, const std::string& r) { return o != r ? 1 : 0; };
    }
    g.robot.guesses = e.guesses;
    g.robot.escape_at_question = 2;
    g.Play();
    // What chance chose: the question asked first and the penalty.
    std::string first_answer;
    // The first headline that is a known question shows which one was drawn.
    for (const auto& h : g.log.Of("headline"))
      if (first_answer.empty() && g.robot.answers.count(h["s"])) first_answer = g.robot.answers[h["s"]];
    std::vector<std::string> want = e.heard;
    // Fills in the placeholders and keeps their durations: "PENALTY +500" with a penalty of 2
    // becomes "status 2 Punkte Abzug, ANNA! +500".
    for (auto& w : want)
      if (w.rfind("RIGHT", 0) == 0) w = "status Richtig wäre: " + first_answer + w.substr(5);
      else if (w.rfind("PENALTY", 0) == 0) {
        int penalty = -PlayerScore[1];
        w = "status " + (penalty == 1 ? std::string("Ein Punkt") : std::to_string(penalty) + " Punkte") +
            " Abzug, ANNA!" + w.substr(7);
      }
    // As lines, so that a failure shows where the two part.
    auto lines = [](const std::vector<std::string>& v) {
      std::string out;
      for (const auto& l : v) out += l + "\n";
      return out;
    };
    EXPECT_EQ(lines(Heard(g.log, e.from, e.nth, e.until)), lines(want)) << e.name;
  }
}

}  // namespace
