// Fixture of the drawing tests: a container attached to an off-screen
// bitmap, a root gadget filling it, fresh default settings in a
// temporary virtual root, and pixel read-back. AttachContainer makes the
// bitmap and container for drawing fixtures of their own.
#ifndef TESSALINE_TESTS_DRAWING_FIXTURE_H
#define TESSALINE_TESTS_DRAWING_FIXTURE_H

#include <memory>

#include "Bitmap.h"
#include "PixelProbe.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVPreferences.h"
#include "QVView.h"
#include "ToolkitTestRoot.h"

// Makes an off-screen bitmap of `width` x `height` pixels and attaches a
// container filling it (owned by the bitmap from then on).
inline void AttachContainer(int width, int height, std::unique_ptr<BBitmap>* bitmap,
                            QVContainer** container)
{
  *bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32, true);
  ASSERT_EQ(B_OK, (*bitmap)->InitCheck());
  *container = new QVContainer(QVRect<int32>(0, 0, width - 1, height - 1), "container");
  (*bitmap)->AddChild(*container);
}

class DrawingFixture : public ToolkitTestRoot {
protected:
  static constexpr int kWidth = 40;
  static constexpr int kHeight = 30;

  void SetUp() override
  {
    ToolkitTestRoot::SetUp();
    MakeSettings();
    ASSERT_NO_FATAL_FAILURE(AttachContainer(kWidth, kHeight, &fBitmap, &fContainer));
    fView = fContainer;
    // Attaching sets the container's window drawing mode (over, so the low
    // colour of patterns is transparent); the drawing tests read patterns
    // and colours as drawn in copy mode.
    fBitmap->Lock();
    fView->SetDrawingMode(B_OP_COPY);
    fBitmap->Unlock();
    Clear(rgb_color{255, 255, 255, 255});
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

  // Settings are read from the file the test may have written first.
  virtual void MakeSettings()
  {
    delete qv_preferences;
    qv_preferences = new QVPreferences();
  }

  // A child of the root at `frame`, clipped to it.
  QVControl* AddGadget(QVRect<int32> frame, QVBase* parent = nullptr)
  {
    auto* gadget = new QVControl("gadget", 0);
    (parent != nullptr ? parent : fRoot)->AddChild(gadget, nullptr);
    gadget->SetFrame(frame);
    gadget->SetClipRect(frame);
    return gadget;
  }

  void Clear(rgb_color c)
  {
    fBitmap->Lock();
    fView->PushState();
    fView->SetHighColor(c);
    fView->FillRect(fView->Bounds());
    fView->PopState();
    fBitmap->Unlock();
  }

  rgb_color Pixel(int x, int y) const { return PixelProbe::BitmapPixel(fBitmap.get(), x, y); }

  // Alpha included, unlike PixelProbe::SameColor.
  static bool Same(rgb_color a, rgb_color b)
  {
    return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
  }

  static rgb_color PenColor(qv_pen pen) { return qv_preferences->Color(pen).RGBColor(); }

  std::unique_ptr<BBitmap> fBitmap;
  QVView* fView = nullptr;
  QVContainer* fContainer = nullptr;  // owned by the bitmap
  QVControl* fRoot = nullptr;
};

#endif
