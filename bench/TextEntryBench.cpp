// The toolkit's one-line text entry with 5,000 characters: a keystroke in
// the middle of the text (typing a letter and erasing it again, each with
// the redraw it causes), and setting the whole text followed by a draw;
// beside Qt 6's QLineEdit on Qt's offscreen platform doing the same and
// rendering into an image of the entry's size.
//
// Both sides keep their entry (and Qt its QString) from one pass to the
// next and do the same steps: the same keys, the same text set, a draw of
// the whole entry. What Qt does beyond ours: it shapes its text (HarfBuzz,
// with bidirectional analysis and font fallback per run) where ours places
// the glyphs of one font, it keeps an undo stack and input-method state,
// and render() paints the widget's style frame and background through
// QPainter; our entry draws a plain frame and its text.
// links: tessaline platform Qt6::Widgets
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include <cstdlib>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVPreferences.h"
#include "QVString.h"

namespace {

const int kWidth = 400;
const int kHeight = 24;
const int kChars = 5000;

std::string Words(int chars)
{
  static const char* const words[] = {"entry ", "text ", "keystroke ", "cursor ", "scroll ",
                                      "select ", "paste "};
  std::string text;
  for (int i = 0; text.size() < size_t(chars); i++) text += words[i % 7];
  text.resize(size_t(chars));
  return text;
}

// An entry filling an off-screen bitmap, with the keyboard focus.
struct Entry {
  Entry()
      : bitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true),
        container(new QVContainer(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1), "container"))
  {
    if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
    bitmap.AddChild(container);
    entry = new QVString(nullptr, 0);
    entry->SetFrame(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    entry->SetClipRect(QVRect<int32>(0, 0, kWidth - 1, kHeight - 1));
    container->SetContent(entry);
    bitmap.Lock();
    entry->RenderSetup(false);
    container->QVMakeFocus(entry);
    bitmap.Unlock();
  }

  void Draw()
  {
    bitmap.Lock();
    entry->UpdateString();
    bitmap.Unlock();
  }

  BBitmap bitmap;
  QVContainer* container;
  QVString* entry;
};

void TessalineKeystroke(benchmark::State& state)
{
  Entry canvas;
  std::string text = Words(kChars);
  canvas.entry->SetText(text.c_str(), false);
  canvas.bitmap.Lock();
  canvas.entry->SetSelection(1, 0, 0);
  canvas.entry->SetCursor(kChars / 2);
  canvas.entry->AdjustOffset(kChars / 2, false);
  canvas.bitmap.Unlock();
  canvas.Draw();
  // Off screen the entry cannot take its window's lock, so the redraw each
  // key asks for is made here, under the bitmap's lock.
  for (auto _ : state) {
    canvas.bitmap.Lock();
    canvas.entry->KeyDown("a", 0, 0);
    canvas.entry->UpdateString();
    canvas.entry->KeyDown("\x08", 0, 0);
    canvas.entry->UpdateString();
    canvas.bitmap.Unlock();
  }
  // Two keystrokes an iteration.
  state.SetItemsProcessed(state.iterations() * 2);
  canvas.entry->StopPulser();
}
BENCHMARK(TessalineKeystroke)->Unit(benchmark::kMicrosecond);

void TessalineSetTextAndDraw(benchmark::State& state)
{
  Entry canvas;
  std::string text = Words(kChars);
  for (auto _ : state) {
    canvas.entry->SetText(text.c_str(), false);
    canvas.Draw();
  }
  canvas.entry->StopPulser();
}
BENCHMARK(TessalineSetTextAndDraw)->Unit(benchmark::kMicrosecond);

// Qt's widgets on the offscreen platform, made once for the program.
QApplication* QtApplication()
{
  static int argc = 1;
  static char name[] = "TextEntryBench";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return application;
}

struct QtEntry {
  QtEntry() : image(kWidth, kHeight, QImage::Format_RGB32)
  {
    QtApplication();
    edit = std::make_unique<QLineEdit>();
    edit->setMaxLength(1 << 20);
    edit->resize(kWidth, kHeight);
    edit->setFocus();
  }
  void Draw() { edit->render(&image); }

  QImage image;
  std::unique_ptr<QLineEdit> edit;
};

void QtLineEditKeystroke(benchmark::State& state)
{
  QtEntry canvas;
  canvas.edit->setText(QString::fromStdString(Words(kChars)));
  canvas.edit->setCursorPosition(kChars / 2);
  canvas.Draw();
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QCoreApplication::sendEvent(canvas.edit.get(), &press);
    canvas.Draw();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas.edit.get(), &erase);
    canvas.Draw();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(QtLineEditKeystroke)->Unit(benchmark::kMicrosecond);

void QtLineEditSetTextAndDraw(benchmark::State& state)
{
  QtEntry canvas;
  QString text = QString::fromStdString(Words(kChars));
  for (auto _ : state) {
    canvas.edit->setText(text);
    canvas.Draw();
  }
}
BENCHMARK(QtLineEditSetTextAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
