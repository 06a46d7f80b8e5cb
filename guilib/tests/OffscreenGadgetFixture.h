// Fixture of the value gadgets' tests that need no window thread: a
// container on an off-screen bitmap (so gadgets can lock and draw), a root
// gadget filling it, fresh default settings in a scratch root, and helpers
// to place a gadget at a frame and read pixels back.
#ifndef TESSALINE_TESTS_OFFSCREEN_GADGET_FIXTURE_H
#define TESSALINE_TESTS_OFFSCREEN_GADGET_FIXTURE_H

#include <memory>

#include "DrawingFixture.h"
#include "QVDataSubscriber.h"

class OffscreenGadgetFixture : public ToolkitTestRoot {
protected:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 120;

  void SetUp() override
  {
    ToolkitTestRoot::SetUp();
    delete qv_preferences;
    qv_preferences = new QVPreferences();
    ASSERT_NO_FATAL_FAILURE(AttachContainer(kWidth, kHeight, &fBitmap, &fContainer));
    fRoot = new QVControl("root", 0);
    fRoot->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fRoot->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    fContainer->SetContent(fRoot);
  }

  void TearDown() override
  {
    fBitmap.reset();  // deletes the container and its gadgets
    delete qv_preferences;
    qv_preferences = nullptr;
    ToolkitTestRoot::TearDown();
  }

  // Adds `gadget` to the root, sets it up as a layout would and places it
  // at `frame`, clipped to it.
  template <class Gadget>
  Gadget* Place(Gadget* gadget, QVRect<int32> frame)
  {
    fRoot->AddChild(gadget, nullptr);
    gadget->RenderSetup(false);
    gadget->SetFrame(frame);
    gadget->SetClipRect(frame);
    return gadget;
  }

  void Draw(QVControl* gadget)
  {
    ASSERT_TRUE(gadget->Lock());
    gadget->Draw(gadget->Frame());
    gadget->Unlock();
  }

  rgb_color Pixel(int x, int y) const { return PixelProbe::BitmapPixel(fBitmap.get(), x, y); }
  static rgb_color PenColor(qv_pen pen) { return qv_preferences->Color(pen).RGBColor(); }
  static bool Same(rgb_color a, rgb_color b) { return PixelProbe::SameColor(a, b); }

  std::unique_ptr<BBitmap> fBitmap;
  QVContainer* fContainer = nullptr;  // owned by the bitmap
  QVControl* fRoot = nullptr;         // owned by the container
};

// A peer of an attribute that keeps every event it is told of.
class EventLog : public QVDataSubscriber {
public:
  explicit EventLog(const char* attribute) : QVDataSubscriber(attribute, 0) {}
  void DS_EventReceived(uint32 touched) override { fEvents.push_back(touched); }
  std::vector<uint32> fEvents;
};

#endif
