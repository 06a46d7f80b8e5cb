// Speed of the viewer's enclosure gadgets on the headless display, run by
// hand (aims: each under 16 ms, one frame).
//
// BM_ListReload: the enclosure list filled again from a stored message of
// 50 attached parts (pictures and documents, about 10 MB), the list drawn.
// BM_PictureScroll: one step of the scroll bar of an 8000 x 8000 picture
// and the redraw of the visible 800 x 600 part.
// BM_ViewerOpen: a viewer window made on that message until its loader has
// shown the body (aim 200 ms); "lock_max_ms" is the longest a probe thread
// waited for the window's lock meanwhile (aim 16 ms).
// links: parlec_windows
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "HeadlessApplication.h"
#include "ParlecEnclosuresList.h"
#include "ParlecGlobals.h"
#include "ParlecHierarchieList.h"
#include "ParlecTextView.h"
#include "ParlecViewer_Window.h"
#include "ParlecMail.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVPreferences.h"
#include "QVScrollPicture.h"
#include "QVSlider.h"

namespace {

const int kWidth = 800;
const int kHeight = 600;

class Scene {
public:
  static Scene& Get()
  {
    static Scene scene;
    return scene;
  }

  std::unique_ptr<BBitmap> bitmap;
  QVControl* top = nullptr;
  entry_ref message;

  ~Scene()
  {
    bitmap.reset();
    StopHeadlessApplication();
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fRoot);
  }

private:
  Scene()
  {
    HeadlessApplication("application/x-vnd.Parlec-enclosures-bench");
    char pattern[] = "/tmp/enclosures-bench-XXXXXX";
    fRoot = mkdtemp(pattern);
    PathMapping::SetRootForTesting(fRoot.c_str());
    preferences = new Preferences;
    qv_preferences = new QVPreferences();
    std::filesystem::create_directories(PathMapping::ToReal("/boot/home/mail/in"));
    liste_hierarchique = new ParlecHierarchieList;
    liste_hierarchique->ajouter("in", 0);
    // 50 parts of about 200 KB of base64 each.
    std::string bytes =
        "Subject: many parts\r\nMime-Version: 1.0\r\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/plain\r\n\r\nbody\r\n";
    std::string line(76, 'Q');
    for (int i = 0; i < 50; i++) {
      const char* type = i % 2 == 0 ? "image/jpeg" : "application/pdf";
      bytes += "--b\r\nContent-Type: " + std::string(type) + "; name=\"part" + std::to_string(i) +
               (i % 2 == 0 ? ".jpg" : ".pdf") + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
      for (int l = 0; l < 2700; l++)
        bytes += line + "\r\n";
    }
    bytes += "--b--\r\n";
    std::ofstream(PathMapping::ToReal("/boot/home/mail/in/m"), std::ios::binary) << bytes;
    BEntry("/boot/home/mail/in/m").GetRef(&message);
    ParlecMail mail(&message);
    mail.re_parse(true);

    bitmap = std::make_unique<BBitmap>(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true);
    auto* container = new QVContainer(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), "container");
    bitmap->AddChild(container);
    top = new QVControl("root", 0);
    top->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    top->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    container->SetContent(top);
  }

  std::string fRoot;
};

void BM_ListReload(benchmark::State& state)
{
  Scene& scene = Scene::Get();
  scene.bitmap->Lock();
  auto* list = new ParlecEnclosuresList(4, false, &scene.message, nullptr);
  scene.top->AddChild(list, nullptr);
  list->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
  list->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
  list->FrameModified(list->Frame(), true);
  list->RenderSetup(false);
  for (auto _ : state) {
    list->reload(nullptr);
    list->Draw(list->Frame());
  }
  state.counters["rows"] = list->CountItems();
  scene.top->RemoveChild(list);
  delete list;
  scene.bitmap->Unlock();
}
BENCHMARK(BM_ListReload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PictureScroll(benchmark::State& state)
{
  Scene& scene = Scene::Get();
  scene.bitmap->Lock();
  auto* picture = new QVScrollPicture(nullptr, 0);
  scene.top->AddChild(picture, nullptr);
  {
    BBitmap source(BRect(0, 0, 7999, 7999), B_RGB32);
    memset(source.Bits(), 0x5a, (size_t)source.BitsLength());
    picture->SetBitmap(&source);
  }
  // The area as the layout leaves it beside 16-pixel bars.
  picture->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
  picture->picture_area->SetFrame(QVRect<int32>(0, 0, kWidth - 17, kHeight - 17));
  picture->picture_area->SetClipRect(QVRect<int32>(0, 0, kWidth - 17, kHeight - 17));
  picture->update_scrollbars();
  QVSlider* bar = picture->v_scroll->Slider();
  float value = 0;
  for (auto _ : state) {
    value = value + 40 > bar->MaxValue() ? 0 : value + 40;
    bar->SetCurrentValue(value, false);
    picture->update_bitmap();
    // The visible part drawn into the window's pixels.
    picture->picture_area->Draw(picture->picture_area->Frame());
  }
  QVRect<int32> area = picture->picture_area->Frame();
  state.counters["area_w"] = area.right - area.left + 1;
  state.counters["area_h"] = area.bottom - area.top + 1;
  state.counters["max"] = bar->MaxValue();
  scene.top->RemoveChild(picture);
  delete picture;
  scene.bitmap->Unlock();
}
BENCHMARK(BM_PictureScroll)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ViewerOpen(benchmark::State& state)
{
  Scene& scene = Scene::Get();
  double lock_max = 0;
  for (auto _ : state) {
    auto* viewer = new ParlecViewer_Window(scene.message, nullptr);
    std::atomic<bool> shown{false};
    std::thread probe([&] {
      while (!shown) {
        const auto asked = std::chrono::steady_clock::now();
        if (!viewer->Lock())
          break;
        const double waited =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
        lock_max = std::max(lock_max, waited);
        shown = viewer->body_view->TextLength() > 0;
        viewer->Unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      }
    });
    probe.join();
    state.PauseTiming();
    if (viewer->Lock())
      viewer->Quit();
    state.ResumeTiming();
  }
  state.counters["lock_max_ms"] = lock_max;
}
BENCHMARK(BM_ViewerOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
