#include "mssetup/win32/MSUILSTF/dialog_stack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

// An answered run makes each dialog from a copy of its template that does
// not show itself: only WS_VISIBLE goes, in the style of either form, and
// every other byte stays.
TEST(DialogTemplate, HiddenCopyClearsOnlyTheVisibleStyle) {
  constexpr std::uint32_t kStyle = 0x90C800C4;  // WS_POPUP|WS_VISIBLE|WS_CAPTION|...
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::size_t styleAt;  // byte offset of the style
  };
  auto plain = std::vector<std::uint8_t>(24, 0x11);
  std::memcpy(plain.data(), &kStyle, sizeof kStyle);
  auto extended = std::vector<std::uint8_t>(30, 0x22);  // not a whole number of DWORDs
  const std::uint16_t head[2] = {1, 0xFFFF};
  std::memcpy(extended.data(), head, sizeof head);
  std::memcpy(extended.data() + 12, &kStyle, sizeof kStyle);
  const Case cases[] = {{"DLGTEMPLATE", plain, 0}, {"DLGTEMPLATEEX", extended, 12}};
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> copy = HiddenDialogTemplate(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(copy.size() * 4, (c.bytes.size() + 3) / 4 * 4) << c.name;
    std::vector<std::uint8_t> expected = c.bytes;
    const std::uint32_t hidden = kStyle & ~0x10000000u;
    std::memcpy(expected.data() + c.styleAt, &hidden, sizeof hidden);
    EXPECT_EQ(std::memcmp(copy.data(), expected.data(), expected.size()), 0) << c.name;
  }
  // Too few bytes for a template, none, or far too many: no copy to make a
  // dialog from.
  EXPECT_TRUE(HiddenDialogTemplate(plain.data(), 17).empty());
  EXPECT_FALSE(HiddenDialogTemplate(plain.data(), 18).empty());
  EXPECT_TRUE(HiddenDialogTemplate(nullptr, 24).empty());
  const std::vector<std::uint8_t> huge(0x10001, 0);
  EXPECT_TRUE(HiddenDialogTemplate(huge.data(), huge.size()).empty());
}

}  // namespace
}  // namespace mssetup
