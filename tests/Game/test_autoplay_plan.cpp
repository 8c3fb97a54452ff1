// The plan of an unattended play-through: every kind of step read from its
// line, and bad lines that refuse the whole plan with their line number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Autoplay/AutoplayPlan.h"
#include "TestSupport.h"

namespace {

using Kind = AutoplayStep::Kind;

// One line read alone, with the fields that line sets.
struct GoodLine {
  const char* line;
  Kind kind;
  std::string name;
  std::string screen;
  // Zero where the line names no key, as for a click, a wait or an action; "press Esc" expects
  // 0x01 and "hold\tUp" expects 0xC8, which also shows that a tab separates words like a space.
  int keyCode;
  std::string action;
  double number;  // frames, seconds, or the timeout of a waiting step
};

// Each case is parsed as a plan of its own, and every field is compared, including those the line
// should leave empty, so a step that sets a stray name, screen, key or action fails its case.
TEST(AutoplayPlan, ReadsEveryKindOfStep) {
  const GoodLine cases[] = {
      {"click new", Kind::Click, "new", "", 0, "", AUTOPLAY_CLICK_TIMEOUT},
      {"click quit mainmenu timeout 3", Kind::Click, "quit", "mainmenu", 0, "", 3.0},
      {"type \"Ann \"\"Ace\"\" Lee\"", Kind::Type, "Ann \"Ace\" Lee", "", 0, "", 0.0},
      {"type Ann", Kind::Type, "Ann", "", 0, "", 0.0},
      {"press Esc", Kind::Press, "", "", 0x01, "", 0.0},
      {"press \"NumPad 8\"", Kind::Press, "", "", 0x48, "", 0.0},
      {"press action fire", Kind::Press, "", "", 0, "fire", 0.0},
      {"hold\tUp", Kind::Hold, "", "", 0xC8, "", 0.0},
      {"hold action fire", Kind::Hold, "", "", 0, "fire", 0.0},
      {"release action fire   # let go", Kind::Release, "", "", 0, "fire", 0.0},
      {"wait 30 frames", Kind::WaitFrames, "", "", 0, "", 30.0},
      {"wait 1 frame", Kind::WaitFrames, "", "", 0, "", 1.0},
      {"wait 1.5 seconds", Kind::WaitSeconds, "", "", 0, "", 1.5},
      {"wait screen mainmenu", Kind::WaitScreen, "mainmenu", "", 0, "", AUTOPLAY_WAIT_TIMEOUT},
      {"wait screen shop timeout 0.5", Kind::WaitScreen, "shop", "", 0, "", 0.5},
      {"drive", Kind::Drive, "", "", 0, "", AUTOPLAY_DRIVE_TIMEOUT},
      {"drive timeout 900", Kind::Drive, "", "", 0, "", 900.0},
      {"wait log \"Mine mine goes off\"", Kind::WaitLog, "Mine mine goes off", "", 0, "", AUTOPLAY_WAIT_TIMEOUT},
      {"wait log target: timeout 40", Kind::WaitLog, "target:", "", 0, "", 40.0},
      {"drive to -14 -8.5", Kind::DriveTo, "", "", 0, "", AUTOPLAY_WAIT_TIMEOUT},
      {"aim 0 -10 timeout 4", Kind::Aim, "", "", 0, "", 4.0},
  };
  for (const GoodLine& c : cases) {
    std::vector<AutoplayStep> steps;
    std::string error;
    // ASSERT rather than EXPECT, because steps[0] below is only valid once the line was taken and
    // gave exactly one step; a refused line ends the test at that case.
    ASSERT_TRUE(ParseAutoplayPlan(c.line, steps, error)) << c.line << ": " << error;
    ASSERT_EQ(steps.size(), 1u) << c.line;
    const AutoplayStep& step = steps[0];
    EXPECT_EQ(step.kind, c.kind) << c.line;
    EXPECT_EQ(step.line, 1) << c.line;
    EXPECT_EQ(step.name, c.name) << c.line;
    EXPECT_EQ(step.screen, c.screen) << c.line;
    EXPECT_EQ(step.keyCode, c.keyCode) << c.line;
    EXPECT_EQ(step.action, c.action) << c.line;
    // The expected number is checked against the field its kind uses: "wait 30 frames" against
    // step.frames, "wait 1.5 seconds" against step.seconds, and every other kind against
    // step.timeout. So "type Ann" expects a timeout of 0, while "click new" without a timeout
    // expects AUTOPLAY_CLICK_TIMEOUT.
    const double number = c.kind == Kind::WaitFrames    ? step.frames
                          : c.kind == Kind::WaitSeconds ? step.seconds
                                                        : step.timeout;
    EXPECT_DOUBLE_EQ(number, c.number) << c.line;
  }
}

// Two lines give two steps in plan order. Each point is read as two numbers into x and y, with a
// fraction and a minus sign kept as written.
TEST(AutoplayPlan, DrivesToAndAimsAtPointsOfTheGround) {
  std::vector<AutoplayStep> steps;
  std::string error;
  ASSERT_TRUE(ParseAutoplayPlan("drive to -14 -8.5\naim 0.25 20\n", steps, error)) << error;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_FLOAT_EQ(steps[0].x, -14.0f);
  EXPECT_FLOAT_EQ(steps[0].y, -8.5f);
  EXPECT_FLOAT_EQ(steps[1].x, 0.25f);
  EXPECT_FLOAT_EQ(steps[1].y, 20.0f);
}

TEST(AutoplayPlan, WaitsForACommandWithOrWithoutItsParameters) {
  std::vector<AutoplayStep> steps;
  std::string error;
  // The parameter text is the optional third word after the script and the command. Quotes let it
  // hold a comma, and a quoted parameter text may still be followed by a timeout.
  ASSERT_TRUE(ParseAutoplayPlan("wait command main menu_choice new\n"
                                "wait command main menu_shown \"5,1\" timeout 2\n"
                                "wait command main any_key\n"
                                "wait command main key \"\"\n",
                                steps, error))
      << error;
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[0].script, "main");
  EXPECT_EQ(steps[0].command, "menu_choice");
  EXPECT_TRUE(steps[0].matchParams);
  EXPECT_EQ(steps[0].params, "new");
  EXPECT_EQ(steps[1].params, "5,1") << "a parameter text with commas goes in quotes";
  EXPECT_DOUBLE_EQ(steps[1].timeout, 2.0);
  // Leaving out the parameter text clears matchParams, while the quoted empty text on the fourth
  // line sets it; the two cases differ in that flag.
  EXPECT_FALSE(steps[2].matchParams) << "without a parameter text any parameters match";
  EXPECT_TRUE(steps[3].matchParams) << "\"\" asks for an empty parameter text";
  EXPECT_EQ(steps[3].params, "");
}

TEST(AutoplayPlan, KeepsLineNumbersPastCommentsAndEmptyLines) {
  std::vector<AutoplayStep> steps;
  std::string error;
  ASSERT_TRUE(ParseAutoplayPlan("# a plan\r\n\r\n  click new  # the first button\r\n\t\n"
                                "type \"# not a comment\"\r\nwait 2 frames",
                                steps, error))
      << error;
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].line, 3);
  // The step's text is trimmed of its leading spaces and its trailing comment, so messages quote
  // the step as it was written.
  EXPECT_EQ(steps[0].text, "click new") << "the step as written, without its comment";
  EXPECT_EQ(steps[1].line, 5);
  EXPECT_EQ(steps[1].name, "# not a comment") << "a # inside quotes is text";
  EXPECT_EQ(steps[1].text, "type \"# not a comment\"");
  EXPECT_EQ(steps[2].line, 6) << "the last line needs no line end";
}

// The name typed is converted, not copied: the step holds the game's 8-bit bytes rather than the
// plan's UTF-8 bytes.
TEST(AutoplayPlan, TypesInTheGamesCodePage) {
  std::vector<AutoplayStep> steps;
  std::string error;
  ASSERT_TRUE(ParseAutoplayPlan("type \"Иван\"", steps, error)) << error;
  EXPECT_EQ(steps[0].name, "\xC8\xE2\xE0\xED") << "the plan's UTF-8 becomes the game's 8-bit text";
}

struct BadLine {
  const char* line;
  // A piece of the expected error message, looked for with find, so it may be only the start or
  // the middle of the message.
  const char* reason;
};

TEST(AutoplayPlan, ABadLineRefusesTheWholePlanNamingTheLine) {
  const BadLine cases[] = {
      {"clik new", "\"clik\" is no step"},
      {"click", "click takes a button"},
      {"click a b c", "click takes a button"},
      {"click \"\"", "click names no button"},
      {"type", "type takes one text"},
      {"type one two", "type takes one text"},
      {"type \"\"", "empty text"},
      {"type \"\xE2\x82\xAC\xF0\x9F\x98\x80\"", "code page has no place"},
      {"type \"open", "a quote is not closed"},
      {"press", "one key name"},
      {"press SPACE", "\"SPACE\" is no key name"},
      {"press undefined", "\"undefined\" is no key name"},
      {"press NumPad 8", "one key name"},
      {"hold action", "\"action\" is no key name"},
      {"release action \"\"", "the action has no name"},
      {"press Esc timeout 2", "only click, wait screen, wait command, wait log, drive and aim take a timeout"},
      {"wait", "wait takes a number"},
      {"wait 3", "wait takes a number"},
      {"wait 0 frames", "not a whole number of frames above 0"},
      {"wait -2 frames", "not a whole number of frames above 0"},
      {"wait 1.5 frames", "not a whole number of frames above 0"},
      {"wait 99999999999 frames", "not a whole number of frames above 0"},
      {"wait two seconds", "not a number of seconds above 0"},
      {"wait 0 seconds", "not a number of seconds above 0"},
      {"wait inf seconds", "not a number of seconds above 0"},
      {"wait 1,5 seconds", "not a number of seconds above 0"},
      {"wait 3 minutes", "\"minutes\" is no unit of waiting"},
      {"wait 3 frames timeout 9", "only click, wait screen"},
      {"wait screen", "wait screen takes one screen name"},
      {"wait screen a b", "wait screen takes one screen name"},
      {"wait command main", "wait command takes a script, a command"},
      {"wait command main a b c", "wait command takes a script, a command"},
      {"wait screen shop timeout", "the timeout has no number"},
      {"wait screen shop timeout 0", "not a number of seconds above 0"},
      {"wait screen shop timeout soon", "not a number of seconds above 0"},
      {"drive now", "drive takes no words but a timeout"},
      {"drive to 3", "drive to takes a point"},
      {"drive to 3 4 5", "drive to takes a point"},
      {"drive to north 4", "\"north 4\" is not a point"},
      {"aim", "aim takes a point"},
      {"aim 1 nan", "\"1 nan\" is not a point"},
      {"wait log", "wait log takes one text"},
      {"wait log a b", "wait log takes one text"},
      {"wait log \"\"", "wait log has an empty text"},
  };
  for (const BadLine& c : cases) {
    std::vector<AutoplayStep> steps;
    // The vector is given one step before the call, so the test can see whether a refused plan
    // appended to it or cleared it.
    steps.push_back(AutoplayStep{});
    std::string error;
    const std::string plan = std::string("click new\n# a comment\n") + c.line + "\nclick quit\n";
    EXPECT_FALSE(ParseAutoplayPlan(plan, steps, error)) << c.line;
    EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << c.line << " gave: " << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.line << " gave: " << error;
    EXPECT_EQ(steps.size(), 1u) << "a refused plan leaves the caller's steps alone: " << c.line;
  }
}

// A plan with comments and blank lines but no step is refused. So is a file that cannot be read,
// each with its own fixed message.
TEST(AutoplayPlan, APlanWithoutStepsOrFileIsRefused) {
  std::vector<AutoplayStep> steps;
  std::string error;
  EXPECT_FALSE(ParseAutoplayPlan("# only a comment\n\n", steps, error));
  EXPECT_EQ(error, "the plan has no step");

  ScratchFolder folder;
  // A relative name that is expected not to exist, giving the read failure rather than a parse
  // error.
  EXPECT_FALSE(LoadAutoplayPlan("missing.plan", steps, error));
  EXPECT_EQ(error, "the plan cannot be read");
  folder.WriteFile("menu.plan", "wait 2 frames\nclick quit\n");
  ASSERT_TRUE(LoadAutoplayPlan((folder.Path() / "menu.plan").string(), steps, error)) << error;
  // The written file is found through the absolute path built from folder.Path(). Its two lines
  // give two steps, since the refused calls before left steps with nothing in it.
  EXPECT_EQ(steps.size(), 2u) << "a plan is read from an absolute path too";
}

}  // namespace
