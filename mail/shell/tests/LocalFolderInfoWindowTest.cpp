// The folder properties window: its figures and their texts, the answers of
// Go, a name already taken, the icon well's Delete and dropped pictures.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AlertScript.h"
#include "Bitmap.h"
#include "FolderData.h"
#include "OS.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecLocalFolderInfoWindow.h"
#include "ParlecWrappers.h"
#include "ShellTest.h"

namespace {

namespace fs = std::filesystem;

// A 64 x 64 RGB picture file, red on the left half and blue on the right.
void WritePng(const std::string& path)
{
  const int side = 64;
  std::vector<unsigned char> raw;
  for (int y = 0; y < side; y++) {
    raw.push_back(0);
    for (int x = 0; x < side; x++) {
      raw.push_back(x < side / 2 ? 255 : 0);
      raw.push_back(0);
      raw.push_back(x < side / 2 ? 0 : 255);
    }
  }
  // One stored deflate block in a zlib stream (the picture is small).
  std::vector<unsigned char> packed = {0x78, 0x01, 0x01, (unsigned char)(raw.size() & 0xff),
                                       (unsigned char)(raw.size() >> 8), (unsigned char)(~raw.size() & 0xff),
                                       (unsigned char)((~raw.size() >> 8) & 0xff)};
  packed.insert(packed.end(), raw.begin(), raw.end());
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  uint32_t adler = (b << 16) | a;
  for (int shift : {24, 16, 8, 0})
    packed.push_back((unsigned char)(adler >> shift));
  std::string out("\x89PNG\r\n\x1a\n", 8);
  auto chunk = [&out](const char* type, const std::vector<unsigned char>& data) {
    unsigned char length[4] = {(unsigned char)(data.size() >> 24), (unsigned char)(data.size() >> 16),
                               (unsigned char)(data.size() >> 8), (unsigned char)data.size()};
    out.append(reinterpret_cast<char*>(length), 4);
    std::string body(type, 4);
    body.append(data.begin(), data.end());
    out += body;
    uint32_t crc = 0xffffffffu;
    for (unsigned char c : body) {
      crc ^= c;
      for (int k = 0; k < 8; k++)
        crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    crc ^= 0xffffffffu;
    unsigned char sum[4] = {(unsigned char)(crc >> 24), (unsigned char)(crc >> 16), (unsigned char)(crc >> 8),
                            (unsigned char)crc};
    out.append(reinterpret_cast<char*>(sum), 4);
  };
  chunk("IHDR", {0, 0, 0, side, 0, 0, 0, side, 8, 2, 0, 0, 0});
  chunk("IDAT", packed);
  chunk("IEND", {});
  std::ofstream(path, std::ios::binary) << out;
}

class LocalFolderInfoWindowTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    fs::create_directories(Real("/boot/home/mail/Work"));
    fs::create_directories(Real("/boot/home/mail/Home"));
    dossier_files.SetTo("/boot/home/mail");
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->ajouter("Work", 0);
    liste_hierarchique->ajouter("Home", 0);
    folder = liste_hierarchique->Folder(0);
  }

  void TearDown() override
  {
    delete liste_hierarchique;
    liste_hierarchique = nullptr;
    dossier_files = BDirectory();
    ShellTest::TearDown();
  }

  // Opens the window, runs `act` on it once Go has been called, and answers
  // Go's result. The window shows (and could quit) from its constructor on:
  // the test holds its lock until Go's thread waits for that lock, so that
  // Go is called on a window that is still there.
  int8 Run(const std::function<void(ParlecLocalFolderInfoWindow*)>& act)
  {
    struct Call {
      ParlecLocalFolderInfoWindow* window;
      int8 result = -1;
      std::atomic<bool> done{false};
    } call;
    call.window = new ParlecLocalFolderInfoWindow(folder);
    const BMessenger messenger(call.window);
    EXPECT_TRUE(call.window->Lock());
    const thread_id go = spawn_thread(
        [](void* data) -> int32 {
          auto* call = static_cast<Call*>(data);
          call->window->Go(&call->result);
          call->done = true;
          return 0;
        },
        "go", B_NORMAL_PRIORITY, &call);
    resume_thread(go);
    EXPECT_TRUE(WaitForCondition([&] {
      thread_info info;
      return get_thread_info(go, &info) == B_OK && info.state == B_THREAD_WAITING;
    }));
    call.window->Unlock();
    act(call.window);
    EXPECT_TRUE(WaitForCondition([&] { return call.done.load(); }));
    status_t ignored;
    wait_for_thread(go, &ignored);
    // The window quits on its own thread after Go answers: it must be gone
    // before the test ends, or it would outlive the lists it leaves.
    EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
    return call.result;
  }

  static void SetName(ParlecLocalFolderInfoWindow* window, const char* name)
  {
    ASSERT_TRUE(window->Lock());
    window->champ_nom->SetText(name);
    window->Unlock();
  }

  FolderData* folder = nullptr;
};

}  // namespace

TEST_F(LocalFolderInfoWindowTest, SizeTexts)
{
  EXPECT_EQ("1023 bytes", ParlecLocalFolderInfoWindow::SizeText(1023));
  EXPECT_EQ("1 KB", ParlecLocalFolderInfoWindow::SizeText(1024));
  EXPECT_EQ("999 KB", ParlecLocalFolderInfoWindow::SizeText(1022976));
  EXPECT_EQ(" 1.0 MB", ParlecLocalFolderInfoWindow::SizeText(1022977));
}

TEST_F(LocalFolderInfoWindowTest, FiguresOfTheFolder)
{
  std::ofstream(Real("/boot/home/mail/Work/a")) << std::string(1000, 'x');
  std::ofstream(Real("/boot/home/mail/Work/b")) << std::string(100, 'y');
  fs::create_directories(Real("/boot/home/mail/Work/sub"));
  int8 result = Run([](ParlecLocalFolderInfoWindow* window) {
    EXPECT_TRUE(WaitForCondition([&] {
      if (!window->Lock())
        return false;
      bool counted = std::strcmp(window->label_total->Label(), "3") == 0;
      std::string size = window->label_size->Label();
      window->Unlock();
      // The two files and the sub-folder's entry (whose size the file
      // system decides).
      return counted && (size.find("KB") != std::string::npos || size.find("bytes") != std::string::npos);
    }));
    window->PostMessage('caad');
  });
  EXPECT_EQ(0, result);
}

TEST_F(LocalFolderInfoWindowTest, AnswersForNameAndIcon)
{
  // OK without a change: 0.
  EXPECT_EQ(0, Run([](ParlecLocalFolderInfoWindow* window) { window->PostMessage('okad'); }));

  // A sibling's name: the alert, the window stays; then a free name: 1.
  AlertScript alerts;
  alerts.Expect("The folder Home already exists!!!");
  int8 result = Run([&](ParlecLocalFolderInfoWindow* window) {
    SetName(window, "Home");
    window->PostMessage('okad');
    EXPECT_TRUE(WaitForCondition([&] { return alerts.Shown().size() == 1; }));
    EXPECT_TRUE(SyncLooper(window));
    SetName(window, "Jobs");
    window->PostMessage('okad');
  });
  EXPECT_EQ(1, result);
  EXPECT_STREQ("Jobs", folder->nom.Text());

  // A folder with a custom icon: Delete in the well, then OK gives 2 and
  // no icon.
  uint8 bytes[256];
  std::memset(bytes, 7, sizeof bytes);
  folder->SetIcon(bytes, sizeof bytes);
  ASSERT_NE(nullptr, folder->bitmap);
  result = Run([](ParlecLocalFolderInfoWindow* window) {
    ASSERT_TRUE(window->Lock());
    const char del[2] = {B_DELETE, 0};
    window->icone->KeyDown(del, 0, 0);
    window->Unlock();
    window->PostMessage('okad');
  });
  EXPECT_EQ(2, result);
  EXPECT_EQ(nullptr, folder->bitmap);
  EXPECT_EQ(nullptr, folder->bitmap32);
}

// The window shows from its constructor on: an OK clicked before Go is
// called is Go's answer, not lost while Go waits for another.
TEST_F(LocalFolderInfoWindowTest, AnAnswerGivenBeforeGoIsGosAnswer)
{
  auto* window = new ParlecLocalFolderInfoWindow(folder);
  const BMessenger messenger(window);
  SetName(window, "Jobs");
  window->PostMessage('okad');
  ASSERT_TRUE(SyncLooper(window));
  int8 result = -1;
  std::atomic<bool> done{false};
  std::thread waiting([&] {
    window->Go(&result);
    done = true;
  });
  const bool returned = WaitForCondition([&] { return done.load(); });
  EXPECT_TRUE(returned) << "Go waited for an answer already given";
  if (!returned)
    messenger.SendMessage('caad');
  waiting.join();
  EXPECT_EQ(1, result);
  EXPECT_STREQ("Jobs", folder->nom.Text());
  EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
}

TEST_F(LocalFolderInfoWindowTest, DroppedPictureBecomesASixteenPixelIcon)
{
  std::string png = Real("/boot/home/picture.png");
  WritePng(png);
  int8 result = Run([](ParlecLocalFolderInfoWindow* window) {
    BMessage drop(B_SIMPLE_DATA);
    entry_ref ref;
    BEntry("/boot/home/picture.png").GetRef(&ref);
    drop.AddRef("refs", &ref);
    ASSERT_TRUE(window->Lock());
    window->icone->MessageDropped(&drop, QVPoint<int32>(0, 0));
    BBitmap* icon = window->icone->GetBitmap();
    window->Unlock();
    ASSERT_NE(nullptr, icon);
    EXPECT_EQ(B_CMAP8, icon->ColorSpace());
    EXPECT_EQ(15, icon->Bounds().IntegerWidth());
    EXPECT_EQ(15, icon->Bounds().IntegerHeight());
    // The two halves keep two different colours.
    const auto* bits = static_cast<const uint8*>(icon->Bits());
    EXPECT_NE(bits[8 * icon->BytesPerRow() + 2], bits[8 * icon->BytesPerRow() + 13]);
    delete icon;
    window->PostMessage('okad');
  });
  EXPECT_EQ(2, result);
  ASSERT_NE(nullptr, folder->bitmap);
  EXPECT_NE(nullptr, folder->bitmap32);

  // A file that is no picture changes nothing.
  std::ofstream(Real("/boot/home/text.png")) << "not a picture";
  result = Run([](ParlecLocalFolderInfoWindow* window) {
    BMessage drop(B_SIMPLE_DATA);
    entry_ref ref;
    BEntry("/boot/home/text.png").GetRef(&ref);
    drop.AddRef("refs", &ref);
    ASSERT_TRUE(window->Lock());
    window->icone->MessageDropped(&drop, QVPoint<int32>(0, 0));
    window->Unlock();
    window->PostMessage('okad');
  });
  EXPECT_EQ(2, result);
  EXPECT_NE(nullptr, folder->bitmap);
}

TEST_F(LocalFolderInfoWindowTest, AWindowQuitOtherwiseAnswersCancel)
{
  int8 result = Run([&](ParlecLocalFolderInfoWindow* window) {
    SetName(window, "Other");
    window->PostMessage(B_QUIT_REQUESTED);
  });
  EXPECT_EQ(0, result);
  EXPECT_STREQ("Work", folder->nom.Text());
}
