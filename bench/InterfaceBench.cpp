// links: platform PkgConfig::PIXMAN
// Speed of views drawing into bitmaps: filling and blitting a 1920 × 1080
// view in copy and over modes, and drawing 10,000 short strings; the fills
// and blits are compared with pixman doing the same on the same buffers
// (SRC for copy; OVER with an opaque colour, and OVER of an image whose
// alpha is all 255, for over). Also the full expose of a headless window
// of 200 small views, each drawing a few shapes and a short label.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include <pixman.h>

#include "Bitmap.h"
#include "Display.h"
#include "View.h"
#include "Window.h"

namespace {

constexpr int32 kWidth = 1920;
constexpr int32 kHeight = 1080;

// A view-accepting bitmap with one view covering it, and a source image.
struct Canvas {
  Canvas()
      : target(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true),
        source(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32) {
    view = new BView(target.Bounds(), "bench", B_FOLLOW_ALL, B_WILL_DRAW);
    target.AddChild(view);
    target.Lock();
    uint32* bits = static_cast<uint32*>(source.Bits());
    for (int32 i = 0; i < kWidth * kHeight; i++) bits[i] = 0xff000000u | (i * 2654435761u >> 8);
  }
  ~Canvas() { target.Unlock(); }

  pixman_image_t* Wrap(BBitmap* bitmap) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                    static_cast<uint32_t*>(bitmap->Bits()),
                                    bitmap->BytesPerRow());
  }

  BBitmap target;
  BBitmap source;
  BView* view;
};

void BM_ViewFillRect(benchmark::State& state) {
  Canvas canvas;
  canvas.view->SetDrawingMode(state.range(0) ? B_OP_OVER : B_OP_COPY);
  uint8 shade = 0;
  for (auto _ : state) {
    canvas.view->SetHighColor(shade++, 100, 200, 255);
    canvas.view->FillRect(canvas.view->Bounds());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ViewFillRect)->Arg(0)->Arg(1)->ArgName("over")->Unit(benchmark::kMillisecond);

void BM_PixmanFill(benchmark::State& state) {
  Canvas canvas;
  pixman_image_t* image = canvas.Wrap(&canvas.target);
  pixman_op_t op = state.range(0) ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
  pixman_rectangle16_t all = {0, 0, kWidth, kHeight};
  uint16 shade = 0;
  for (auto _ : state) {
    pixman_color_t color = {static_cast<uint16>(shade++ << 8), 100 << 8, 200 << 8, 0xffff};
    pixman_image_fill_rectangles(op, image, &color, 1, &all);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(image);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PixmanFill)->Arg(0)->Arg(1)->ArgName("over")->Unit(benchmark::kMillisecond);

void BM_ViewDrawBitmap(benchmark::State& state) {
  Canvas canvas;
  canvas.view->SetDrawingMode(state.range(0) ? B_OP_OVER : B_OP_COPY);
  for (auto _ : state) {
    canvas.view->DrawBitmap(&canvas.source, BPoint(0, 0));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_ViewDrawBitmap)->Arg(0)->Arg(1)->ArgName("over")->Unit(benchmark::kMillisecond);

void BM_PixmanBlit(benchmark::State& state) {
  Canvas canvas;
  pixman_image_t* target = canvas.Wrap(&canvas.target);
  pixman_image_t* source = canvas.Wrap(&canvas.source);
  pixman_op_t op = state.range(0) ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
  for (auto _ : state) {
    pixman_image_composite32(op, source, nullptr, target, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(source);
  pixman_image_unref(target);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_PixmanBlit)->Arg(0)->Arg(1)->ArgName("over")->Unit(benchmark::kMillisecond);

// 10,000 short strings in rows over the view, in the over mode the toolkit
// draws its labels with.
void BM_ViewDrawStrings(benchmark::State& state) {
  Canvas canvas;
  canvas.view->SetDrawingMode(B_OP_OVER);
  canvas.view->SetHighColor(0, 0, 0, 255);
  const char* words[] = {"File", "Edit", "Mailbox 12", "Re: lunch?", "Drovi 1.0"};
  for (auto _ : state) {
    for (int32 i = 0; i < 10000; i++) {
      float x = static_cast<float>((i % 20) * 96);
      float y = static_cast<float>(12 + ((i / 20) % 88) * 12);
      canvas.view->DrawString(words[i % 5], BPoint(x, y));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ViewDrawStrings)->Unit(benchmark::kMillisecond);

// A small view as a list or tool panel draws one: a framed box, a line, a
// dot and a label.
class ItemView : public BView {
public:
  ItemView(BRect frame, int32 index)
      : BView(frame, "item", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
        fLabel("Item " + std::to_string(index)) {
    SetViewColor(216, 216, 216);
  }

  void Draw(BRect) override {
    BRect bounds = Bounds();
    SetHighColor(240, 240, 255);
    FillRect(bounds.InsetByCopy(2, 2));
    SetHighColor(96, 96, 96);
    StrokeRect(bounds);
    StrokeLine(BPoint(2, bounds.bottom - 2), BPoint(bounds.right - 2, bounds.bottom - 2));
    SetHighColor(200, 40, 40);
    FillEllipse(BPoint(bounds.right - 7, 7), 4, 4);
    SetHighColor(0, 0, 0);
    SetDrawingMode(B_OP_OVER);
    DrawString(fLabel.c_str(), BPoint(4, 14));
    SetDrawingMode(B_OP_COPY);
  }

private:
  std::string fLabel;
};

// The whole of an 800 × 300 headless window of 200 views (20 × 10, each
// 40 × 30) invalidated and redrawn at once.
void BM_WindowExpose(benchmark::State& state) {
  Display::UseHeadless();
  auto* window = new BWindow(BRect(0, 0, 799, 299), "expose", B_TITLED_WINDOW, 0);
  for (int32 i = 0; i < 200; i++) {
    float x = static_cast<float>((i % 20) * 40);
    float y = static_cast<float>((i / 20) * 30);
    window->AddChild(new ItemView(BRect(x, y, x + 39, y + 29), i));
  }
  window->Show();
  window->Lock();
  window->UpdateIfNeeded();
  for (auto _ : state) {
    window->Invalidate(window->Bounds());
    window->UpdateIfNeeded();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 200);
  window->Quit();
}
BENCHMARK(BM_WindowExpose)->Unit(benchmark::kMicrosecond);

}  // namespace
