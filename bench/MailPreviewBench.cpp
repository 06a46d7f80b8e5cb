// The preview pane showing a generated 1 MB mail of 50 text parts: one
// reload of the preview text view (the file read, its header lines, every
// part decoded and appended, quotes and links marked, the layout done).
// The aim is a reload under 100 ms; the counter "aim_ratio" is the time of
// one reload divided by 100 ms.
// links: parlec_views
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "Bitmap.h"
#include "Entry.h"
#include "HeadlessApplication.h"
#include "ParlecMail.h"
#include "ParlecGlobals.h"
#include "ParlecPreviewTextView.h"
#include "PathMapping.h"
#include "Preferences.h"

namespace {

// 50 text/plain parts of about 20 KB each, every fifth line quoted and
// every ninth holding a link, in one multipart/mixed message.
std::string MailOf50Parts()
{
  static const char* const words[] = {"the", "message", "server", "folder", "reply", "quoted",
                                      "we", "will", "send", "tomorrow", "and", "thanks"};
  std::mt19937 random(11);
  std::string mail =
      "Subject: Fifty parts\r\nFrom: Ann Lee <ann@example.org>\r\nTo: bob@example.org, "
      "carl@example.net\r\nDate: Tue, 15 Dec 2026 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/mixed; boundary=\"part-boundary\"\r\n\r\nThis is a multipart "
      "message.\r\n";
  int line = 0;
  for (int part = 0; part < 50; part++) {
    mail += "--part-boundary\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
            "Content-Transfer-Encoding: 8bit\r\n\r\n";
    std::string body;
    while (body.size() < 20900) {
      std::string row = line % 5 == 0 ? "> " : "";
      while (row.size() < 64) {
        row += words[random() % (sizeof(words) / sizeof(words[0]))];
        row += ' ';
      }
      if (line % 9 == 0)
        row += "http://www.example.org/page" + std::to_string(line);
      body += row + "\r\n";
      line++;
    }
    mail += body;
  }
  mail += "--part-boundary--\r\n";
  return mail;
}

void BM_PreviewReloadOf1MBMailOf50Parts(benchmark::State& state)
{
  HeadlessApplication("application/x-vnd.parlec-preview-bench");
  char root[] = "/tmp/preview-bench-XXXXXX";
  if (mkdtemp(root) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  PathMapping::SetRootForTesting(root);
  std::filesystem::create_directories(PathMapping::ToReal("/boot/home/config/settings/Vandoral/Parlec"));
  std::filesystem::create_directories(PathMapping::ToReal("/boot/home/mail/in"));
  dossier_settings.SetTo("/boot/home/config/settings/Vandoral/Parlec");
  if (preferences == nullptr)
    preferences = new Preferences;
  const std::string mail = MailOf50Parts();
  const std::string path = "/boot/home/mail/in/fifty";
  std::ofstream(PathMapping::ToReal(path), std::ios::binary) << mail;
  entry_ref ref;
  BEntry(path.c_str()).GetRef(&ref);
  {
    ParlecMail parsed(&ref);
    parsed.re_parse(true);
  }
  {
    BBitmap canvas(BRect(0, 0, 599, 799), B_RGB32, true);
    auto* view = new ParlecPreviewTextView('nxum');
    view->ResizeTo(599, 799);
    canvas.AddChild(view);
    int64 length = 0;
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      view->reload(&ref, uint32(-1), 0);
      benchmark::DoNotOptimize(view->TextHeight(0, view->CountLines() - 1));
      spent += std::chrono::steady_clock::now() - start;
      length = view->TextLength();
    }
    state.counters["bytes_shown"] = double(length);
    state.counters["mail_bytes"] = double(mail.size());
    const double ms =
        std::chrono::duration<double, std::milli>(spent).count() / double(state.iterations());
    state.counters["reload_ms"] = ms;
    state.counters["aim_ratio"] = ms / 100.0;
    view->clear();
  }
  dossier_settings = BDirectory();
  PathMapping::SetRootForTesting(nullptr);
  std::filesystem::remove_all(root);
  StopHeadlessApplication();
}
BENCHMARK(BM_PreviewReloadOf1MBMailOf50Parts)->Unit(benchmark::kMillisecond);

}  // namespace
