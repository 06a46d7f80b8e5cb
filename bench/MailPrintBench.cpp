// Printing a generated 1 MB mail (about 230 A4 pages) to a PDF file: our
// printer (the text laid out in a hidden mail text view, quotes and links
// marked, the view drawn page by page by the print job, its text as text)
// against Qt 6's QTextDocument::print on a QPdfWriter with the same font
// size, text width and page size, in the same passes. Figures: "ours_ms", "qt_ms", "ratio".
// links: parlec_views Qt6::Gui
#include <benchmark/benchmark.h>

// The platform's display class first; Qt's X11 headers name their display
// type the same, so theirs is renamed while they are read.
#include "HeadlessApplication.h"
#define Display QtX11Display
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#undef Display

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "ParlecGlobals.h"
#include "ParlecPrint.h"
#include "PeerRatio.h"
#include "Preferences.h"
#include "PrintJob.h"

namespace {

// About 1 MB of 70-column lines, every fourth one quoted.
std::string MailText()
{
  static const char* const words[] = {"the", "message", "server", "folder", "reply", "quoted",
                                      "we", "will", "send", "tomorrow", "and", "thanks"};
  std::mt19937 random(7);
  std::string text;
  int line = 0;
  while (text.size() < (1u << 20)) {
    std::string row = line++ % 4 == 0 ? "> " : "";
    while (row.size() < 70) {
      row += words[random() % (sizeof(words) / sizeof(words[0]))];
      row += ' ';
    }
    text += row + "\n";
  }
  return text;
}

QGuiApplication* QtApplication()
{
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  return app;
}

void BM_PrintMailToPdf(benchmark::State& state)
{
  HeadlessApplication("application/x-vnd.parlec-print-bench");
  QtApplication();
  if (preferences == nullptr)
    preferences = new Preferences;
  char folder[] = "/tmp/print-mail-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  const std::string ours = std::string(folder) + "/ours.pdf";
  const std::string theirs = std::string(folder) + "/qt.pdf";
  BPrintJob::SetPageSetupAnswerer([](page_setup_choice& choice) {
    choice.paper = "A4";
    return status_t(B_OK);
  });
  BPrintJob::SetPrintAnswerer([&](print_job_choice& choice) {
    choice.file = ours;
    return status_t(B_OK);
  });
  const std::string text = MailText();
  const QString qtText = QString::fromStdString(text);

  std::chrono::steady_clock::duration oursTime{}, qtTime{};
  int32 pages = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    printer.PrintMail(text.c_str(), "mail writer", 0);
    pages = printer.LastPages();
    auto middle = std::chrono::steady_clock::now();
    {
      QPdfWriter writer(QString::fromStdString(theirs));
      writer.setPageSize(QPageSize(QPageSize::A4));
      writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Point);
      writer.setResolution(72);
      QTextDocument document;
      QFont font = document.defaultFont();
      font.setPixelSize(11);
      document.setDefaultFont(font);
      document.setPlainText(qtText);
      document.print(&writer);
    }
    auto end = std::chrono::steady_clock::now();
    oursTime += middle - start;
    qtTime += end - middle;
  }
  state.counters["pages"] = pages;
  ReportPeerRatio(state, oursTime, qtTime, "qt_ms");
  BPrintJob::SetPrintAnswerer(nullptr);
  BPrintJob::SetPageSetupAnswerer(nullptr);
  printer.Cleanup();
  unlink(ours.c_str());
  unlink(theirs.c_str());
  rmdir(folder);
  StopHeadlessApplication();
}
BENCHMARK(BM_PrintMailToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
