// The text view with large texts: opening 10 MB with word wrap, scrolling to
// its end and typing at its start (each keystroke re-wraps and redraws the
// visible lines); and, beside Qt's QTextDocument plain-text layout on Qt's
// offscreen platform, 1 MB of mail-like text: setting it, one keystroke in
// its middle and a full redraw of a 1080-pixel-high view.
//
// In each pair both sides keep their object from one pass to the next (our
// view, Qt's QTextDocument, each set up once before the timing) and do the
// same steps: set the whole text and lay it out, insert one character and
// lay out again, draw the visible part. What Qt does beyond ours: its
// document is a rich-text structure (blocks, fragments and formats, an undo
// stack kept on insertions), and its layout shapes every line (HarfBuzz,
// bidirectional analysis, font fallback); ours wraps plain text in one font
// and places glyphs by their advances.
// links: platform Qt6::Gui
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "Bitmap.h"
#include "Font.h"
#include "TextView.h"

namespace {

const float kWidth = 600;
const float kHeight = 1080;

// Mail-like text: header lines, paragraphs of words in lines of about 70
// characters, quoted paragraphs, blank lines between paragraphs.
std::string MailText(size_t bytes) {
  static const char* const words[] = {"the", "message", "server", "folder", "reply", "quoted",
                                      "attachment", "we", "will", "send", "tomorrow", "and",
                                      "thanks", "for", "your", "note", "about", "meeting", "at",
                                      "ten", "o'clock", "regards", "schedule", "project"};
  std::mt19937 random(42);
  std::string text;
  text.reserve(bytes + 200);
  while (text.size() < bytes) {
    text += "From: someone@example.org\nSubject: Re: the project\n\n";
    for (int paragraph = 0; paragraph < 6 && text.size() < bytes; paragraph++) {
      bool quoted = random() % 3 == 0;
      int lines = 2 + random() % 5;
      for (int line = 0; line < lines; line++) {
        std::string row = quoted ? "> " : "";
        while (row.size() < 68) {
          row += words[random() % (sizeof(words) / sizeof(words[0]))];
          row += ' ';
        }
        text += row;
        // Paragraphs are long lines the view wraps; quoted lines are hard.
        text += quoted ? "\n" : "";
      }
      text += "\n\n";
    }
  }
  text.resize(bytes);
  return text;
}

const std::string& Text(size_t bytes) {
  static std::string tenMegabytes = MailText(10 << 20);
  static std::string oneMegabyte = MailText(1 << 20);
  return bytes == (10u << 20) ? tenMegabytes : oneMegabyte;
}

// A text view drawing into an offscreen bitmap as tall as a screen.
struct Canvas {
  Canvas()
      : bitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true),
        view(new BTextView(BRect(0, 0, kWidth - 1, kHeight - 1), "text",
                           BRect(4, 4, kWidth - 5, kHeight - 5), B_FOLLOW_NONE, B_WILL_DRAW)) {
    bitmap.AddChild(view);
  }
  void Redraw() {
    bitmap.Lock();
    view->Draw(view->Bounds());
    bitmap.Unlock();
  }
  BBitmap bitmap;
  BTextView* view;
};

void BM_TextView_Open10MB(benchmark::State& state) {
  const std::string& text = Text(10 << 20);
  Canvas canvas;
  for (auto _ : state) {
    canvas.view->SetText(text.c_str(), static_cast<int32>(text.size()));
    canvas.Redraw();
  }
  state.counters["lines"] = canvas.view->CountLines();
}
BENCHMARK(BM_TextView_Open10MB)->Unit(benchmark::kMillisecond);

void BM_TextView_ScrollToEnd10MB(benchmark::State& state) {
  Canvas canvas;
  const std::string& text = Text(10 << 20);
  canvas.view->SetText(text.c_str(), static_cast<int32>(text.size()));
  bool atEnd = false;
  for (auto _ : state) {
    // Alternates between the two ends so every step really scrolls.
    atEnd = !atEnd;
    int32 offset = atEnd ? canvas.view->TextLength() : 0;
    canvas.view->Select(offset, offset);
    canvas.view->ScrollToSelection();
    canvas.Redraw();
  }
}
BENCHMARK(BM_TextView_ScrollToEnd10MB)->Unit(benchmark::kMillisecond);

// One keystroke at the start of 10 MB: the text moves, the first paragraph
// re-wraps, the lines after it move down, the visible lines are drawn.
void BM_TextView_TypeAtStart10MB(benchmark::State& state) {
  Canvas canvas;
  const std::string& text = Text(10 << 20);
  canvas.view->SetText(text.c_str(), static_cast<int32>(text.size()));
  canvas.view->Select(0, 0);
  const char letters[] = "abcdefghij klmnopqrstuvwxyz ";
  int64 typed = 0;
  for (auto _ : state) {
    char key = letters[typed++ % (sizeof(letters) - 1)];
    canvas.view->KeyDown(&key, 1);
    canvas.Redraw();
    if (typed % 1000 == 0) {
      // Every 1,000 characters, start again from the original text.
      state.PauseTiming();
      canvas.view->SetText(text.c_str(), static_cast<int32>(text.size()));
      canvas.view->Select(0, 0);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TextView_TypeAtStart10MB)->Iterations(1000)->Unit(benchmark::kMillisecond);

// ---- beside Qt ----

QGuiApplication* QtApplication() {
  static int argc = 1;
  static char name[] = "TextViewBench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  return app;
}

void SetUpDocument(QTextDocument* document) {
  QFont font("DejaVu Sans");
  font.setPixelSize(static_cast<int>(be_plain_font->Size()));
  document->setDefaultFont(font);
  document->setDocumentMargin(4);
  document->setTextWidth(kWidth);
}

void BM_Layout1MB_TextView(benchmark::State& state) {
  const std::string& text = Text(1 << 20);
  Canvas canvas;
  for (auto _ : state) {
    canvas.view->SetText(text.c_str(), static_cast<int32>(text.size()));
    benchmark::DoNotOptimize(canvas.view->TextHeight(0, canvas.view->CountLines() - 1));
  }
}
BENCHMARK(BM_Layout1MB_TextView)->Unit(benchmark::kMillisecond);

void BM_Layout1MB_QTextDocument(benchmark::State& state) {
  QtApplication();
  QString text = QString::fromStdString(Text(1 << 20));
  QTextDocument document;
  SetUpDocument(&document);
  for (auto _ : state) {
    document.setPlainText(text);
    // The size asks for the whole layout.
    benchmark::DoNotOptimize(document.size().height());
  }
}
BENCHMARK(BM_Layout1MB_QTextDocument)->Unit(benchmark::kMillisecond);

void BM_Keystroke1MB_TextView(benchmark::State& state) {
  const std::string& text = Text(1 << 20);
  Canvas canvas;
  canvas.view->SetText(text.c_str(), static_cast<int32>(text.size()));
  canvas.view->Select(canvas.view->TextLength() / 2, canvas.view->TextLength() / 2);
  for (auto _ : state) {
    canvas.view->KeyDown("x", 1);
    benchmark::DoNotOptimize(canvas.view->TextHeight(0, canvas.view->CountLines() - 1));
  }
}
BENCHMARK(BM_Keystroke1MB_TextView)->Unit(benchmark::kMicrosecond);

void BM_Keystroke1MB_QTextDocument(benchmark::State& state) {
  QtApplication();
  QTextDocument document;
  SetUpDocument(&document);
  document.setPlainText(QString::fromStdString(Text(1 << 20)));
  benchmark::DoNotOptimize(document.size().height());
  QTextCursor cursor(&document);
  cursor.setPosition(document.characterCount() / 2);
  for (auto _ : state) {
    cursor.insertText("x");
    benchmark::DoNotOptimize(document.size().height());
  }
}
BENCHMARK(BM_Keystroke1MB_QTextDocument)->Unit(benchmark::kMicrosecond);

void BM_Redraw1080_TextView(benchmark::State& state) {
  const std::string& text = Text(1 << 20);
  Canvas canvas;
  canvas.view->SetText(text.c_str(), static_cast<int32>(text.size()));
  canvas.view->ScrollTo(0, canvas.view->TextHeight(0, canvas.view->CountLines() - 1) / 2);
  for (auto _ : state) canvas.Redraw();
}
BENCHMARK(BM_Redraw1080_TextView)->Unit(benchmark::kMillisecond);

void BM_Redraw1080_QTextDocument(benchmark::State& state) {
  QtApplication();
  QTextDocument document;
  SetUpDocument(&document);
  document.setPlainText(QString::fromStdString(Text(1 << 20)));
  qreal middle = document.size().height() / 2;
  QImage image(static_cast<int>(kWidth), static_cast<int>(kHeight), QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(0, -middle);
    document.drawContents(&painter, QRectF(0, middle, kWidth, kHeight));
  }
}
BENCHMARK(BM_Redraw1080_QTextDocument)->Unit(benchmark::kMillisecond);

}  // namespace
