#include "mssetup/win32/MSUILSTF/dialog_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mssetup {
namespace {

// Distinct stand-ins for window handles.
char g_windows[10];
void* Window(int n) { return &g_windows[n]; }

DialogEntry Entry(int window, const char* library, int dialogId) {
  DialogEntry e;
  e.window = Window(window);
  e.library = library;
  e.dialogId = dialogId;
  return e;
}

std::vector<int> Ids(const std::vector<DialogEntry>& entries) {
  std::vector<int> ids(entries.size());
  std::transform(entries.begin(), entries.end(), ids.begin(),
                 [](const DialogEntry& e) { return e.dialogId; });
  return ids;
}

// 100 at the bottom, then 6200, then 6400 on top.
DialogStack ThreeDialogs() {
  DialogStack s;
  s.Push(Entry(1, "mscuistf.dll", 100));
  s.Push(Entry(2, "mscuistf.dll", 6200));
  s.Push(Entry(3, "mscuistf.dll", 6400));
  return s;
}

TEST(DialogStack, TopIsTheLastPushed) {
  DialogStack s;
  EXPECT_EQ(s.Top(), nullptr);
  EXPECT_TRUE(s.Empty());
  s = ThreeDialogs();
  ASSERT_NE(s.Top(), nullptr);
  EXPECT_EQ(s.Top()->dialogId, 6400);
  EXPECT_EQ(s.Top()->window, Window(3));
  EXPECT_EQ(s.Size(), 3u);
}

TEST(DialogStack, OnlyTheSameDialogOnTopCountsAsShown) {
  const struct Case {
    const char* library;
    int dialogId;
    bool onTop;
  } cases[] = {
      {"mscuistf.dll", 6400, true},  {"MSCUISTF.DLL", 6400, true},  // file names ignore case
      {"mscuistf.dll", 6200, false},                                // on the stack, but not on top
      {"mscuistf.dll", 100, false},  {"other.dll", 6400, false},   {"mscuistf.dl", 6400, false},
  };
  DialogStack s = ThreeDialogs();
  for (const Case& c : cases) {
    EXPECT_EQ(s.IsOnTop(c.library, c.dialogId), c.onTop) << c.library << " " << c.dialogId;
  }
  EXPECT_FALSE(DialogStack().IsOnTop("mscuistf.dll", 6400));
}

TEST(DialogStack, PopTakesFromTheTopOrFailsUnchanged) {
  const struct Case {
    int count;
    bool ok;
    std::vector<int> removed;  // top first
    std::vector<int> left;     // bottom first
  } cases[] = {
      {1, true, {6400}, {100, 6200}},     {2, true, {6400, 6200}, {100}},
      {3, true, {6400, 6200, 100}, {}},   {-1, true, {6400, 6200, 100}, {}},
      {0, true, {}, {100, 6200, 6400}},   {4, false, {}, {100, 6200, 6400}},
      {-2, false, {}, {100, 6200, 6400}},
  };
  for (const Case& c : cases) {
    DialogStack s = ThreeDialogs();
    std::vector<DialogEntry> removed{Entry(9, "stale", 1)};
    EXPECT_EQ(s.Pop(c.count, &removed), c.ok) << c.count;
    EXPECT_EQ(Ids(removed), c.removed) << c.count;
    std::vector<int> left;
    while (!s.Empty()) {
      left.insert(left.begin(), s.Top()->dialogId);
      std::vector<DialogEntry> one;
      ASSERT_TRUE(s.Pop(1, &one));
    }
    EXPECT_EQ(left, c.left) << c.count;
  }
}

TEST(DialogStack, PopOnAnEmptyStack) {
  DialogStack s;
  std::vector<DialogEntry> removed;
  EXPECT_TRUE(s.Pop(-1, &removed));
  EXPECT_TRUE(removed.empty());
  EXPECT_TRUE(s.Pop(0, &removed));
  EXPECT_FALSE(s.Pop(1, &removed));
}

TEST(DialogStack, HelpNeedsLibraryNumberAndProcedure) {
  const struct Case {
    const char* library;
    const char* procName;
    int dialogId;
    bool hasHelp;
  } cases[] = {
      {"mscuistf.dll", "FHelpDlgProc", 900, true},
      {"mscuistf.dll", "FHelpDlgProc", 0, false},
      {"mscuistf.dll", "FHelpDlgProc", -1, false},
      {"mscuistf.dll", nullptr, 900, false},
      {"mscuistf.dll", "", 900, false},
      {nullptr, "FHelpDlgProc", 900, false},
      {"", "FHelpDlgProc", 900, false},
      {"mscuistf.dll", nullptr, 0, false},  // how the program asks for no help
  };
  for (const Case& c : cases) {
    DialogHelp help = MakeDialogHelp(c.library, c.dialogId, c.procName);
    EXPECT_EQ(HasHelp(help), c.hasHelp) << c.dialogId;
    if (c.hasHelp) {
      EXPECT_EQ(help.library, c.library);
      EXPECT_EQ(help.dialogId, c.dialogId);
      EXPECT_EQ(help.procName, c.procName);
    } else {
      EXPECT_TRUE(help.library.empty());
      EXPECT_TRUE(help.procName.empty());
    }
  }
}

// Dialog 100 with help 900 in window 1; above it, without help, topId in
// window 2.
DialogStack HelpBelow(int topId) {
  DialogStack s;
  DialogEntry welcome = Entry(1, "mscuistf.dll", 100);
  welcome.help = MakeDialogHelp("mscuistf.dll", 900, "FHelpDlgProc");
  s.Push(welcome);
  s.Push(Entry(2, "mscuistf.dll", topId));
  return s;
}

TEST(DialogStack, HelpIsFoundByTheDialogsWindow) {
  DialogStack s = HelpBelow(400);

  const DialogEntry* found = s.Find(Window(1));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->help.dialogId, 900);
  EXPECT_EQ(found->help.procName, "FHelpDlgProc");
  found = s.Find(Window(2));
  ASSERT_NE(found, nullptr);
  EXPECT_FALSE(HasHelp(found->help));
  EXPECT_EQ(s.Find(Window(7)), nullptr);
}

TEST(DialogStack, ShowingAgainReplacesOnlyTheTopsHelp) {
  DialogStack s = HelpBelow(200);

  s.ReplaceTopHelp(MakeDialogHelp("help.dll", 901, "FOtherHelp"));
  EXPECT_EQ(s.Find(Window(2))->help.library, "help.dll");
  EXPECT_EQ(s.Find(Window(2))->help.dialogId, 901);
  EXPECT_EQ(s.Find(Window(1))->help.dialogId, 900);

  s.ReplaceTopHelp(DialogHelp());
  EXPECT_FALSE(HasHelp(s.Find(Window(2))->help));
  EXPECT_EQ(s.Size(), 2u);
}

TEST(DialogStack, RemoveDropsOneWindowAndKeepsTheOrder) {
  DialogStack s = ThreeDialogs();
  EXPECT_TRUE(s.Remove(Window(2)));
  EXPECT_FALSE(s.Remove(Window(2)));
  EXPECT_FALSE(s.Remove(Window(8)));
  std::vector<DialogEntry> removed;
  ASSERT_TRUE(s.Pop(-1, &removed));
  EXPECT_EQ(Ids(removed), (std::vector<int>{6400, 100}));
}

}  // namespace
}  // namespace mssetup
