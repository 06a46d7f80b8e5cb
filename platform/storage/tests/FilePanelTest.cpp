// File panels on a scratch virtual root: the sorted listing with sizes and
// dates, hidden entries and links that must not lead out of the root,
// navigation by the path menu, parent and home buttons, rows and keys, both
// answers (refs to open, folder and name to save) and cancelling, node
// flavours and filters, driven by injected input on the headless display and
// by script.
#include <gtest/gtest.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "EventInjector.h"
#include "FilePanel.h"
#include "FilePanelScript.h"
#include "ListView.h"
#include "MenuField.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "PopUpScript.h"
#include "Window.h"

namespace {

class FilePanelTest : public PlatformTest {
protected:
  void SetUp() override {
    const char* tmp = getenv("TMPDIR");
    fRealRoot = std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/panel-root-XXXXXX";
    ASSERT_NE(mkdtemp(&fRealRoot[0]), nullptr);
    char* resolved = realpath(fRealRoot.c_str(), nullptr);
    fRealRoot = resolved;
    free(resolved);
    PathMapping::SetRootForTesting(fRealRoot.c_str());
    for (const char* folder : {"/boot", "/boot/home", "/boot/home/docs", "/boot/home/zeta"})
      ASSERT_EQ(mkdir(Real(folder).c_str(), 0755), 0);
    Write("/boot/home/beta.txt", "12345");
    Write("/boot/home/Alpha.txt", std::string(2048, 'a'));
    Write("/boot/home/.hidden", "h");
    Write("/boot/home/docs/inner.txt", "in");
    // A relative link to a folder beside it, an absolute link to a real
    // folder outside the suite's tree, and one to a real path inside it.
    ASSERT_EQ(symlink("docs", Real("/boot/home/inside").c_str()), 0);
    ASSERT_EQ(mkdir(Real("/elsewhere").c_str(), 0755), 0);
    Write("/elsewhere/outside.txt", "out");
    ASSERT_EQ(symlink(Real("/elsewhere").c_str(), Real("/boot/home/escape").c_str()), 0);
    ASSERT_EQ(symlink(Real("/boot/home/zeta").c_str(), Real("/boot/home/real").c_str()), 0);

    PlatformTest::SetUp();
    App()->Lock();
    App()->AddHandler(&fCatcher);
    App()->Unlock();
    fTarget = BMessenger(&fCatcher);
  }

  void TearDown() override {
    fPanel.reset();
    App()->Lock();
    App()->RemoveHandler(&fCatcher);
    App()->Unlock();
    PlatformTest::TearDown();
    PathMapping::SetRootForTesting(nullptr);
    nftw(fRealRoot.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
  }

  std::string Real(const std::string& path) const { return fRealRoot + path; }
  void Write(const std::string& path, const std::string& contents) {
    FILE* file = fopen(Real(path).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fwrite(contents.data(), 1, contents.size(), file);
    fclose(file);
  }

  void Make(file_panel_mode mode, uint32 flavors = 0, bool multiple = true,
            BMessage* message = nullptr) {
    fPanel = std::make_unique<BFilePanel>(mode, &fTarget, nullptr, flavors, multiple, message);
  }

  // The names listed, without their sizes and dates.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const std::string& row : fPanel->_Names()) names.push_back(row.substr(0, row.find('|')));
    return names;
  }

  // The virtual paths of the refs of the answers caught so far, in order.
  std::vector<std::string> RefPaths(uint32 what, const char* field) {
    std::vector<std::string> paths;
    for (BMessage& message : fCatcher.Messages()) {
      if (message.what != what) continue;
      entry_ref ref;
      for (int32 i = 0; message.FindRef(field, i, &ref) == B_OK; i++)
        paths.push_back(BEntry(&ref).VirtualPath());
    }
    return paths;
  }

  // Shows the real window and waits until it has drawn.
  BWindow* ShowWindow() {
    fPanel->Show();
    BWindow* window = fPanel->Window();
    fInput = std::make_unique<EventInjector>(window);
    EXPECT_TRUE(fInput->Sync());
    return window;
  }
  // The middle of a view of the panel window, in window coordinates.
  BPoint Middle(const char* name) {
    BWindow* window = fPanel->Window();
    window->Lock();
    BView* view = window->FindView(name);
    BRect frame = view->ConvertToScreen(view->Bounds());
    window->Unlock();
    return window->ConvertFromScreen(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
  }
  BPoint Row(int32 index) {
    BWindow* window = fPanel->Window();
    window->Lock();
    auto* list = static_cast<BListView*>(window->FindView("PoseView"));
    BRect frame = list->ItemFrame(index);
    BPoint point = list->ConvertToScreen(BPoint(30, (frame.top + frame.bottom) / 2));
    window->Unlock();
    return window->ConvertFromScreen(point);
  }
  void Settle() {
    ASSERT_TRUE(fInput->Sync());
    ASSERT_TRUE(SyncLooper(fPanel->Window()));
    ASSERT_TRUE(SyncLooper(App()));
  }

  static int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
  }

  std::string fRealRoot;
  MessageCatcher fCatcher;
  BMessenger fTarget;
  std::unique_ptr<BFilePanel> fPanel;
  std::unique_ptr<EventInjector> fInput;
};

TEST_F(FilePanelTest, ListsEntriesSortedByNameWithSizesAndDates) {
  Make(B_OPEN_PANEL);
  EXPECT_EQ(fPanel->_Directory(), "/boot/home");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha.txt", "beta.txt", "docs", "escape",
                                               "inside", "real", "zeta"}));
  std::vector<std::string> rows = fPanel->_Names();
  EXPECT_EQ(rows[0].substr(0, rows[0].rfind('|')), "Alpha.txt|2.0 KB");
  EXPECT_EQ(rows[1].substr(0, rows[1].rfind('|')), "beta.txt|5 bytes");
  EXPECT_EQ(rows[2].substr(0, rows[2].rfind('|')), "docs|-");
  EXPECT_EQ(rows[0].substr(rows[0].rfind('|') + 1).size(), 16u);  // "YYYY-MM-DD HH:MM"

  fPanel->SetShowsHiddenFiles(true);
  EXPECT_EQ(Names().front(), ".hidden");
  fPanel->SetShowsHiddenFiles(false);
  EXPECT_EQ(Names().front(), "Alpha.txt");
}

// The panel goes wherever links lead and the user can read: into the
// suite's tree and out of it to any real folder, whose files it hands out by
// their real paths.
TEST_F(FilePanelTest, LinksAreFollowedWhereverTheyLead) {
  Make(B_OPEN_PANEL);
  fPanel->_SelectNames({"inside"});
  fPanel->_Confirm();
  EXPECT_EQ(fPanel->_Directory(), "/boot/home/docs");
  EXPECT_EQ(Names(), std::vector<std::string>{"inner.txt"});
  fPanel->SetPanelDirectory("/boot/home/real");
  EXPECT_EQ(fPanel->_Directory(), "/boot/home/zeta");

  fPanel->SetPanelDirectory("/boot/home");
  fPanel->_SelectNames({"escape"});
  fPanel->_Confirm();
  EXPECT_EQ(fPanel->_Directory(), Real("/elsewhere"));
  EXPECT_EQ(Names(), std::vector<std::string>{"outside.txt"});
  fPanel->_SelectNames({"outside.txt"});
  fPanel->_Confirm();
  fPanel->SetPanelDirectory("/boot/home/escape/..");
  EXPECT_EQ(fPanel->_Directory(), "/boot/home");
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(RefPaths(B_REFS_RECEIVED, "refs"), std::vector<std::string>{Real("/elsewhere/outside.txt")});
}

TEST_F(FilePanelTest, ButtonsPathMenuRowsAndKeysNavigate) {
  Make(B_OPEN_PANEL);
  BWindow* window = ShowWindow();
  EXPECT_FALSE(window->IsHidden());
  fInput->Click(Middle("ParentButton"));
  Settle();
  EXPECT_EQ(fPanel->_Directory(), "/boot");
  fInput->Click(Middle("HomeButton"));
  Settle();
  EXPECT_EQ(fPanel->_Directory(), "/boot/home");

  // The path menu lists the folders that hold this one on the disk up to
  // the top, each by its real path, the home folder as "~" (not the
  // suite's tree that the name space places above it); so does the field.
  window->Lock();
  EXPECT_STREQ(static_cast<BMenuField*>(window->FindView("DirMenuField"))->MenuItem()->Label(), "~");
  window->Unlock();
  {
    PopUpScript script;
    script.Choose("/");
    fInput->Click(Middle("DirMenuField"));
    Settle();
    ASSERT_EQ(script.Shown().size(), 1u);
    std::string above = "~";
    for (std::string folder = fRealRoot + "/boot"; folder.size() > 1;
         folder = folder.substr(0, folder.rfind('/')))
      above += "|" + folder;
    EXPECT_EQ(script.Shown()[0], above + "|/");
  }
  EXPECT_EQ(fPanel->_Directory(), "/");
  window->Lock();
  EXPECT_STREQ(static_cast<BMenuField*>(window->FindView("DirMenuField"))->MenuItem()->Label(), "/");
  window->Unlock();

  // A double click goes into a folder, Backspace back out.
  fPanel->SetPanelDirectory("/boot/home");
  Settle();
  fInput->Click(Row(2), B_PRIMARY_MOUSE_BUTTON, 1);
  fInput->Click(Row(2), B_PRIMARY_MOUSE_BUTTON, 2);
  Settle();
  EXPECT_EQ(fPanel->_Directory(), "/boot/home/docs");
  fInput->PressKey(std::string(1, B_BACKSPACE));
  Settle();
  EXPECT_EQ(fPanel->_Directory(), "/boot/home");
}

TEST_F(FilePanelTest, OpenSendsTheSelectedRefs) {
  Make(B_OPEN_PANEL);
  BWindow* window = ShowWindow();
  fInput->Click(Row(0));
  fInput->Click(Row(1), B_PRIMARY_MOUSE_BUTTON, 1, B_SHIFT_KEY);
  fInput->Click(Middle("default button"));
  Settle();
  EXPECT_EQ(RefPaths(B_REFS_RECEIVED, "refs"),
            (std::vector<std::string>{"/boot/home/Alpha.txt", "/boot/home/beta.txt"}));
  EXPECT_TRUE(window->IsHidden());  // hidden when done

  // A panel of folders hands out the folder shown when nothing is selected,
  // and never a file.
  BMessage dirs('dirs');
  Make(B_OPEN_PANEL, B_DIRECTORY_NODE, false, &dirs);
  fPanel->_SelectNames({"beta.txt"});
  fPanel->_Confirm();
  fPanel->_SelectNames({});
  fPanel->_Confirm();
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(RefPaths('dirs', "refs"), std::vector<std::string>{"/boot/home"});
}

TEST_F(FilePanelTest, SaveSendsTheFolderAndTheTypedName) {
  Make(B_SAVE_PANEL);
  fPanel->SetSaveText("untitled");
  ShowWindow();
  // Typing goes to the name field and replaces the proposed name; a
  // selected file gives its name.
  fInput->Type("draft");
  fInput->PressKey(std::string(1, B_BACKSPACE));
  fInput->Type("t2.txt");
  Settle();
  EXPECT_EQ(fPanel->_SaveText(), "draft2.txt");
  fInput->Click(Middle("default button"));
  Settle();
  std::vector<BMessage> saves;
  for (BMessage& message : fCatcher.Messages())
    if (message.what == B_SAVE_REQUESTED) saves.push_back(message);
  ASSERT_EQ(saves.size(), 1u);
  const char* name = nullptr;
  EXPECT_EQ(saves[0].FindString("name", &name), B_OK);
  EXPECT_STREQ(name, "draft2.txt");
  EXPECT_EQ(RefPaths(B_SAVE_REQUESTED, "directory"), std::vector<std::string>{"/boot/home"});

  // Names that are not one entry of the folder are refused.
  for (const char* bad : {"", "..", "sub/name"}) {
    fPanel->SetSaveText(bad);
    fPanel->_Confirm();
  }
  fPanel->_SelectNames({"beta.txt"});
  EXPECT_EQ(fPanel->_SaveText(), "beta.txt");
  fPanel->_Cancel();
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(RefPaths(B_SAVE_REQUESTED, "directory").size(), 1u);
  std::vector<uint32> whats = fCatcher.Whats();
  EXPECT_EQ(whats.back(), static_cast<uint32>(B_CANCEL));
}

TEST_F(FilePanelTest, ScriptAnswersHeadlessPanels) {
  FilePanelScript script;
  script.Open("/boot/home/docs", {"inner.txt"});
  script.Save("/boot/home/zeta", "out.txt");
  script.Cancel();
  Make(B_OPEN_PANEL);
  fPanel->Show();
  BMessage mine('mine');
  Make(B_SAVE_PANEL, 0, false, &mine);
  fPanel->Show();
  fPanel->Show();
  ASSERT_TRUE(SyncLooper(App()));
  EXPECT_EQ(script.Shown(), (std::vector<std::string>{"open /boot/home", "save /boot/home",
                                                      "save /boot/home/zeta"}));
  EXPECT_EQ(RefPaths(B_REFS_RECEIVED, "refs"), std::vector<std::string>{"/boot/home/docs/inner.txt"});
  // The panel's own message carries the same fields.
  EXPECT_EQ(RefPaths('mine', "directory"), std::vector<std::string>{"/boot/home/zeta"});
  EXPECT_EQ(fCatcher.Whats().back(), static_cast<uint32>(B_CANCEL));
  EXPECT_TRUE(fPanel->Window()->IsHidden());
}

class TextOnly : public BRefFilter {
public:
  bool Filter(const entry_ref* ref, BNode*, struct stat*, const char* type) override {
    std::string name = ref->name;
    return std::string(type) == "application/x-vnd.Be-directory" ||
           (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0);
  }
};

TEST_F(FilePanelTest, FilterDecidesWhatIsListed) {
  TextOnly filter;
  Make(B_OPEN_PANEL);
  fPanel->SetRefFilter(&filter);
  EXPECT_EQ(fPanel->RefFilter(), &filter);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha.txt", "beta.txt", "docs", "escape", "inside",
                                               "real", "zeta"}));
}

}  // namespace
