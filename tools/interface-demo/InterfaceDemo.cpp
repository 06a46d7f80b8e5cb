// interface-demo: one window whose views draw every kind of shape, text in
// the mapped font families and a PNG image, and react to clicks and keys.
// With --headless-png it draws the same window on the headless display,
// optionally after a click (--click X,Y in window coordinates), writes the
// window's pixels to a PNG and ends; the display smoke test compares that
// with a screenshot of the real window. With --report it prints "ready"
// once the window has been drawn and a line for each click and key;
// Escape (after a click gave the keys to the text) ends it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Application.h"
#include "Bitmap.h"
#include "BitmapStream.h"
#include "DataIO.h"
#include "DemoSnapshot.h"
#include "Font.h"
#include "Message.h"
#include "TranslationUtils.h"
#include "TranslatorFormats.h"
#include "TranslatorRoster.h"
#include "View.h"
#include "Window.h"

namespace {

const uint32 kReady = platform_detail::FourCharCode("redy");
const uint32 kSnapshot = platform_detail::FourCharCode("snap");

struct Options {
  std::string image = DEMO_IMAGE;
  std::string headlessPng;
  bool click = false;
  BPoint clickAt;
  bool report = false;
};

Options gOptions;

void Report(const std::string& line) {
  if (!gOptions.report) return;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Lines, rectangles, round rectangles, ellipses, arcs, triangles, a polygon
// and a patterned fill, in several colours and pen sizes.
class ShapesView : public BView {
public:
  explicit ShapesView(BRect frame) : BView(frame, "shapes", B_FOLLOW_NONE, B_WILL_DRAW) {
    SetViewColor(235, 235, 235);
  }

  void Draw(BRect) override {
    SetHighColor(0, 0, 0);
    StrokeLine(BPoint(5, 5), BPoint(60, 30));
    SetPenSize(3);
    SetHighColor(200, 0, 0);
    StrokeLine(BPoint(5, 35), BPoint(60, 10));
    SetPenSize(1);
    SetHighColor(0, 0, 160);
    StrokeRect(BRect(70, 5, 120, 35));
    SetHighColor(0, 140, 0);
    FillRect(BRect(130, 5, 190, 35));
    SetHighColor(120, 0, 120);
    FillRoundRect(BRect(5, 45, 60, 80), 8, 8);
    SetHighColor(0, 0, 0);
    StrokeRoundRect(BRect(70, 45, 120, 80), 6, 10);
    SetHighColor(230, 120, 0);
    FillEllipse(BRect(130, 45, 190, 80));
    SetHighColor(0, 0, 0);
    StrokeEllipse(BPoint(30, 105), 25, 15);
    SetHighColor(0, 120, 200);
    FillArc(BPoint(95, 105), 22, 18, 30, 240);
    SetHighColor(0, 0, 0);
    StrokeArc(BPoint(95, 105), 22, 18, 270, 120);
    SetHighColor(160, 160, 0);
    FillTriangle(BPoint(135, 125), BPoint(160, 88), BPoint(190, 125));
    SetHighColor(0, 0, 0);
    StrokeTriangle(BPoint(135, 125), BPoint(160, 88), BPoint(190, 125));
    BPoint star[] = {BPoint(30, 128), BPoint(38, 152), BPoint(10, 137), BPoint(50, 137),
                     BPoint(22, 152)};
    SetHighColor(200, 0, 80);
    FillPolygon(star, 5);
    SetHighColor(0, 0, 0);
    SetLowColor(255, 255, 0);
    FillRect(BRect(70, 130, 120, 155), B_MIXED_COLORS);
    SetLowColor(255, 255, 255);
    StrokePolygon(star, 5, true);
  }
};

// Text in each mapped family, and the last key typed.
class TextView : public BView {
public:
  explicit TextView(BRect frame) : BView(frame, "text", B_FOLLOW_NONE, B_WILL_DRAW) {
    SetViewColor(255, 255, 255);
  }

  void Draw(BRect) override {
    const char* families[] = {"Swis721 BT", "Dutch801 Rm BT", "Courier10 BT"};
    float y = 18;
    for (const char* family : families) {
      BFont font(be_plain_font);
      font.SetFamilyAndStyle(family, nullptr);
      font.SetSize(13);
      SetFont(&font);
      SetHighColor(0, 0, 0);
      DrawString(family, BPoint(8, y));
      DrawString(": The quick brown fox 0123");
      y += 20;
    }
    SetFont(be_bold_font);
    SetHighColor(0, 0, 160);
    std::string last = "Last key: " + fLastKey;
    DrawString(last.c_str(), BPoint(8, 76));
  }

  void KeyDown(const char* bytes, int32 numBytes) override {
    if (numBytes == 1 && bytes[0] == B_ESCAPE) {
      Report("quit");
      be_app->PostMessage(B_QUIT_REQUESTED);
      return;
    }
    fLastKey.assign(bytes, static_cast<size_t>(numBytes));
    Report("key " + fLastKey);
    Invalidate();
  }

private:
  std::string fLastKey = "-";
};

// The PNG and a marker where the last click was.
class ImageView : public BView {
public:
  ImageView(BRect frame, BBitmap* image, TextView* keys)
      : BView(frame, "image", B_FOLLOW_NONE, B_WILL_DRAW), fImage(image), fKeys(keys) {
    SetViewColor(40, 40, 60);
  }
  ~ImageView() override { delete fImage; }

  void Draw(BRect) override {
    if (fImage != nullptr) {
      SetDrawingMode(B_OP_ALPHA);
      DrawBitmap(fImage, BPoint(10, 10));
      DrawBitmap(fImage, fImage->Bounds(), BRect(60, 10, 123, 73));
      SetDrawingMode(B_OP_COPY);
    } else {
      SetHighColor(255, 0, 0);
      DrawString("no image", BPoint(10, 20));
    }
    if (fClicked) {
      SetHighColor(255, 255, 0);
      FillRect(BRect(fClick.x - 4, fClick.y - 4, fClick.x + 4, fClick.y + 4));
      SetHighColor(0, 0, 0);
      StrokeRect(BRect(fClick.x - 4, fClick.y - 4, fClick.x + 4, fClick.y + 4));
    }
  }

  void MouseDown(BPoint where) override {
    fClicked = true;
    fClick.Set(static_cast<float>(static_cast<int32>(where.x)),
               static_cast<float>(static_cast<int32>(where.y)));
    // Keys typed after a click go to the text view.
    fKeys->MakeFocus(true);
    // Reported in window coordinates, as the click was given.
    BPoint inWindow = ConvertToParent(where);
    Report("clicked " + std::to_string(static_cast<int>(inWindow.x)) + " " +
           std::to_string(static_cast<int>(inWindow.y)));
    Invalidate();
  }

private:
  BBitmap* fImage;
  TextView* fKeys;
  bool fClicked = false;
  BPoint fClick;
};

BBitmap* LoadImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  BMallocIO data;
  data.Write(bytes.data(), bytes.size());
  data.Seek(0, SEEK_SET);
  return BTranslationUtils::GetBitmap(&data);
}

class DemoWindow : public BWindow {
public:
  DemoWindow()
      : BWindow(BRect(100, 100, 499, 339), "Interface demo", B_TITLED_WINDOW_LOOK,
                B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE) {
    auto* text = new TextView(BRect(0, 160, 399, 239));
    AddChild(new ShapesView(BRect(0, 0, 199, 159)));
    AddChild(new ImageView(BRect(200, 0, 399, 159), LoadImage(gOptions.image), text));
    AddChild(text);
  }

  bool QuitRequested() override {
    be_app->PostMessage(B_QUIT_REQUESTED);
    return true;
  }

  void MessageReceived(BMessage* message) override {
    if (message->what == kReady) {
      // Handled after the first redraw that Show asked for.
      Report("ready");
      return;
    }
    if (message->what == kSnapshot) {
      // Every message before this one has been handled and drawn.
      bool ok = demo_snapshot::WritePng(_BackingStore(), gOptions.headlessPng);
      if (!ok) std::fprintf(stderr, "interface-demo: cannot write %s\n", gOptions.headlessPng.c_str());
      be_app->PostMessage(B_QUIT_REQUESTED);
      return;
    }
    BWindow::MessageReceived(message);
  }
};

class DemoApplication : public BApplication {
public:
  DemoApplication() : BApplication("application/x-vnd.Vandoral-InterfaceDemo") {}

  void ReadyToRun() override {
    auto* window = new DemoWindow();
    window->Show();
    window->PostMessage(kReady);
    if (gOptions.headlessPng.empty()) return;
    if (gOptions.click) demo_snapshot::PostClick(window, gOptions.clickAt);
    window->PostMessage(kSnapshot);
  }
};

bool ParseOptions(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    if (arg == "--report") {
      gOptions.report = true;
    } else if (arg == "--image" && i + 1 < argc) {
      gOptions.image = argv[++i];
    } else if (arg == "--headless-png" && i + 1 < argc) {
      gOptions.headlessPng = argv[++i];
    } else if (arg == "--click" && i + 1 < argc) {
      int x = 0;
      int y = 0;
      if (std::sscanf(argv[++i], "%d,%d", &x, &y) != 2) return false;
      gOptions.click = true;
      gOptions.clickAt.Set(static_cast<float>(x), static_cast<float>(y));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ParseOptions(argc, argv)) {
    std::fprintf(stderr,
                 "usage: interface-demo [--report] [--image PNG] "
                 "[--headless-png OUT [--click X,Y]]\n");
    return 2;
  }
  // The rendering to compare with is always made without a screen.
  if (!gOptions.headlessPng.empty()) setenv("VANDORAL_DISPLAY", "headless", 1);
  auto app = std::make_unique<DemoApplication>();
  app->Run();
  return 0;
}
