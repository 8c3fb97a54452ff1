// Command records, the per-script queue and its limits, and how the manager
// routes commands by name, category and object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Script/LuaScript.h"
#include "Script/ScriptCommand.h"
#include "Script/ScriptManager.h"
#include "ScriptTestHelpers.h"
#include "TestSupport.h"

namespace {

// One row of the splitting table: a parameter text and the fields SplitCommandParams should make
// of it.
struct SplitCase {
  const char* text;
  std::vector<std::string> params;
};

// The rows pin the edge cases. Empty text gives no fields. An inner empty field is kept ("a,,b"
// gives three fields), but a trailing one is not ("a," gives just "a"). Double quotes keep their
// comma and are removed. Blanks around a field are trimmed ("  12  " gives "12").
TEST(ScriptCommandParams, SplitsAtCommasWithQuotesAndEmptyFields) {
  const SplitCase cases[] = {
      {"", {}},
      {"a, b", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a,", {"a"}},
      {"\"x, y\",z", {"x, y", "z"}},
      {"  12  ", {"12"}},
      {"1,2,3", {"1", "2", "3"}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(SplitCommandParams(c.text), c.params) << "parameter text [" << c.text << "]";
  }
}

// Each test gets one fresh script that is not started, so tests about the started flag can check
// both states.
class CommandQueueTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The reference is dropped first, so that the collection that follows finds the script
    // unreferenced.
    script = nullptr;
    IPMMObject::CollectGarbage();
  }

  // Commands "c0", "c1", ... each with its number as the one parameter.
  int Fill(int count) {
    // A refused command adds nothing, so the count tells where the queue's limit or the started
    // flag cut in.
    int accepted = 0;
    for (int i = 0; i < count; ++i) {
      accepted += script->QueueCommand(MakeScriptCommand("c" + std::to_string(i), std::to_string(i))) ? 1 : 0;
    }
    return accepted;
  }

  CPRef<CPLuaScript> script{new CPLuaScript()};
};

// Trace: a command is accepted while the queue holds at most 100, so c0 to c100 go in (101) and
// c101 is refused. The first NextCommand makes c0 current, but c0 is still counted, so "late" is
// refused at 101. The second NextCommand discards c0 and makes c1 current, leaving 100, so exactly
// one more fits.
TEST_F(CommandQueueTest, HoldsAtMostOneHundredAndOneCommandsCurrentIncluded) {
  script->Start();
  EXPECT_EQ(Fill(102), 101) << "a command is queued while the queue holds at most 100, so 101 fit";
  EXPECT_EQ(script->GetQueueSize(), 101u);

  ASSERT_TRUE(script->NextCommand());
  EXPECT_EQ(script->GetCurrentCommand()->command, "c0") << "the oldest command is read first";
  EXPECT_FALSE(script->QueueCommand(MakeScriptCommand("late", ""))) << "the current command still counts";

  ASSERT_TRUE(script->NextCommand());
  EXPECT_EQ(script->GetQueueSize(), 100u) << "taking the next command removes the current one";
  EXPECT_TRUE(script->QueueCommand(MakeScriptCommand("late", ""))) << "one more fits again";
  EXPECT_FALSE(script->QueueCommand(MakeScriptCommand("later", "")));
}

// Commands sent before Start are refused, not held back. Stop puts the script back into refusing
// them.
TEST_F(CommandQueueTest, CommandsToAScriptThatIsNotStartedAreLost) {
  EXPECT_EQ(Fill(3), 0);
  script->Start();
  EXPECT_FALSE(script->NextCommand()) << "commands sent before the start are not kept for later";

  script->Stop();
  EXPECT_EQ(Fill(1), 0) << "a stopped script takes no commands either";
}

// Before any command exists, NextCommand answers false and there is no current command, even on a
// script not started.
TEST_F(CommandQueueTest, NextCommandWalksTheQueueFirstInFirstOut) {
  EXPECT_FALSE(script->NextCommand()) << "an empty queue has no current command";
  EXPECT_EQ(script->GetCurrentCommand(), nullptr);

  script->Start();
  Fill(3);
  std::vector<std::string> read;
  // Each NextCommand discards the previous current command and then advances. The false that ends
  // the loop also leaves nothing current.
  while (script->NextCommand()) {
    read.push_back(script->GetCurrentCommand()->command);
  }
  EXPECT_EQ(read, (std::vector<std::string>{"c0", "c1", "c2"}));
  EXPECT_EQ(script->GetCurrentCommand(), nullptr) << "nothing is current once the queue is exhausted";
  EXPECT_EQ(script->GetQueueSize(), 0u);
}

// 101 commands bring the queue to its limit and Stop clears the started flag, yet ReleaseAll still
// adds a 102nd.
TEST_F(CommandQueueTest, ReleaseAllBypassesTheChecksAndIsReadLast) {
  script->Start();
  Fill(101);
  script->Stop();
  script->ReleaseAll();
  ASSERT_EQ(script->GetQueueSize(), 102u) << "release_all ignores both the limit and the started flag";

  std::string last;
  int count = 0;
  while (script->NextCommand()) {
    last = script->GetCurrentCommand()->command;
    ++count;
  }
  EXPECT_EQ(count, 102);
  EXPECT_EQ(last, "release_all") << "it sits behind every command already queued";
}

// Two started scripts, filed under their names. menu sits in two categories, so the category tests
// can check that it gets one delivery per send.
class ScriptManagerRoutingTest : public ::testing::Test {
 protected:
  ScriptManagerRoutingTest() {
    main->Start();
    menu->Start();
    manager.FileScript("main", main, {"main"});
    manager.FileScript("menu", menu, {"interface", "action_listener"});
  }
  ~ScriptManagerRoutingTest() override {
    main = nullptr;
    menu = nullptr;
  }
  void TearDown() override { IPMMObject::CollectGarbage(); }

  // Joins the command and every parameter with "|" (no space, unlike DrainCommandLines), so an
  // empty field shows as "||".
  static std::vector<std::string> Drain(const CPRef<CPLuaScript>& script) {
    std::vector<std::string> read;
    while (script->NextCommand()) {
      const ScriptCommand* current = script->GetCurrentCommand();
      std::string line = current->command;
      for (const std::string& param : current->params) {
        line += "|" + param;
      }
      read.push_back(line);
    }
    return read;
  }

  CPScriptManager manager;
  CPRef<CPLuaScript> main{new CPLuaScript()};
  CPRef<CPLuaScript> menu{new CPLuaScript()};
};

// Trace: "100, \"a, b\",,x" splits into 100, then a, b (quoted), then an empty field, then x,
// giving "set_money|100|a, b||x". A name that is not an exact match, or is unknown, delivers
// nothing and raises no error.
TEST_F(ScriptManagerRoutingTest, SendsByNameWithExactLookupAndSplitParameters) {
  manager.SendCommandByName("main", "set_money", "100, \"a, b\",,x");
  manager.SendCommandByName("Main", "lost", "");
  manager.SendCommandByName("nobody", "lost", "");
  EXPECT_EQ(Drain(main), (std::vector<std::string>{"set_money|100|a, b||x"}))
      << "names are looked up exactly: \"Main\" is not \"main\"";
  EXPECT_TRUE(Drain(menu).empty());
}

// Each category's send reaches menu once and in send order. An unknown category delivers nothing.
TEST_F(ScriptManagerRoutingTest, SendsToEveryScriptOfACategoryOncePerSend) {
  manager.SendCommandByCategory("interface", "key", "27");
  manager.SendCommandByCategory("action_listener", "key_action", "fire,1");
  manager.SendCommandByCategory("unknown", "lost", "");
  EXPECT_EQ(Drain(menu), (std::vector<std::string>{"key|27", "key_action|fire|1"}))
      << "a script in two categories gets each category's command once";
  EXPECT_TRUE(Drain(main).empty());
}

// A null reference is accepted and nothing is queued anywhere.
TEST_F(ScriptManagerRoutingTest, SendsToAGivenScriptAndIgnoresNull) {
  manager.SendCommandByObject(menu, "window", "ok");
  manager.SendCommandByObject(CPRef<CPLuaScript>(), "lost", "");
  EXPECT_EQ(Drain(menu), (std::vector<std::string>{"window|ok"}));
}

// Filing "menu" a second time repoints the name lookup only. The first script keeps its category
// entry, so "interface" now lists both and a category send reaches each of them.
TEST_F(ScriptManagerRoutingTest, LaterScriptOfTheSameNameReplacesOnlyTheNameEntry) {
  CPRef<CPLuaScript> second(new CPLuaScript());
  second->Start();
  manager.FileScript("menu", second, {"interface"});
  EXPECT_EQ(manager.GetScript("menu").Get(), second.Get());
  EXPECT_EQ(manager.GetCategory("interface").size(), 2u) << "the earlier script stays in its categories";
  manager.SendCommandByCategory("interface", "key", "13");
  EXPECT_EQ(Drain(menu).size(), 1u);
  EXPECT_EQ(Drain(second).size(), 1u);
}

// idle is filed but not started, so its queue refuses every command and the observer never hears
// it. The observer gets the parameter text as sent, not the split fields.
TEST(ScriptManagerObserver, HearsEveryTakenCommandOncePerScriptAndNoDroppedOne) {
  CPScriptManager manager;
  CPRef<CPLuaScript> main = MakeScript("main", "");
  CPRef<CPLuaScript> menu = MakeScript("menu", "");
  CPRef<CPLuaScript> idle = MakeScript("idle", "", false);
  manager.FileScript("main", main, {"interface"});
  manager.FileScript("menu", menu, {"interface"});
  manager.FileScript("idle", idle, {"interface"});
  std::vector<std::string> heard;
  manager.SetCommandObserver([&heard](const std::string& script, const std::string& command, const std::string& params) {
    heard.push_back(script + " " + command + " [" + params + "]");
  });

  manager.SendCommandByName("main", "menu_choice", "new, \"a, b\"");
  manager.SendCommandByCategory("interface", "key", "27");
  manager.SendCommandByObject(menu, "button", "quit");
  manager.SendCommandByName("idle", "lost", "");
  EXPECT_EQ(heard, (std::vector<std::string>{"main menu_choice [new, \"a, b\"]", "main key [27]", "menu key [27]",
                                             "menu button [quit]"}))
      << "each script that takes a command is heard once, with the text as sent; a script that is not started "
         "takes nothing";

  heard.clear();
  // Trace: menu's queue still holds "key" and "button" from above, unread. With room for 101
  // commands, 99 of the 120 floods are accepted and heard, and the other 21 are dropped unheard.
  for (int i = 0; i < 120; ++i) {
    manager.SendCommandByName("menu", "flood", std::to_string(i));
  }
  EXPECT_EQ(heard.size(), 99u) << "commands past a full queue are dropped, and not heard";

  heard.clear();
  manager.SetCommandObserver(nullptr);
  manager.SendCommandByName("main", "after", "");
  EXPECT_TRUE(heard.empty()) << "an empty observer stops listening";
  main = nullptr;
  menu = nullptr;
  idle = nullptr;
}

// While the manager lives it is the instance. Destroying it clears the instance and sends
// release_all to each filed script, including one that never started (a queue that refuses
// ordinary commands).
TEST(ScriptManagerLifecycle, SingletonAndReleaseAllAtShutDown) {
  CPRef<CPLuaScript> idle(new CPLuaScript());
  {
    CPScriptManager manager;
    EXPECT_EQ(CPScriptManager::GetInstance(), &manager);
    manager.FileScript("idle", idle, {});
  }
  EXPECT_EQ(CPScriptManager::GetInstance(), nullptr);
  ASSERT_EQ(idle->GetQueueSize(), 1u) << "a script that never started still gets release_all";
  idle->NextCommand();
  EXPECT_EQ(idle->GetCurrentCommand()->command, "release_all");
  idle = nullptr;
  IPMMObject::CollectGarbage();
}

// Only the exact lowercase words map to their kinds. Any other word, uppercase or empty, falls
// back to the system kind.
TEST(ScriptKinds, KindWordsMapToTaskKinds) {
  EXPECT_EQ(GetScriptKind("t_level"), TASK_KIND_LEVEL);
  EXPECT_EQ(GetScriptKind("t_interface"), TASK_KIND_INTERFACE);
  EXPECT_EQ(GetScriptKind("t_system"), TASK_KIND_SYSTEM);
  EXPECT_EQ(GetScriptKind("T_LEVEL"), TASK_KIND_SYSTEM) << "the kind word is compared as it stands";
  EXPECT_EQ(GetScriptKind(""), TASK_KIND_SYSTEM);
}

}  // namespace
