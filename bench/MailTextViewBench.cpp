// The mail text view with a 1 MB message of 5,000 quoted lines at five
// levels and 2,000 links: setting the text and marking it (quote colours,
// link scan and colours, header addresses), beside Qt 6's QTextDocument
// setPlainText with a QSyntaxHighlighter colouring the same quote levels
// and links at the same width; one key typed in a 1 MB editable text (the
// view re-marks the line); text/enriched read and write of 500 KB.
//
// Both sides keep their object between passes and end with the whole
// layout done (our text height, Qt's document size). What Qt does beyond
// ours: a rich-text document structure and shaping of every line; what
// ours does beyond Qt: its link table (each link's parameters read) and
// the header addresses.
// links: parlec_views Qt6::Gui
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QTextDocument>

#include <cstdlib>
#include <random>
#include <string>

#include "Bitmap.h"
#include "ParlecGlobals.h"
#include "ParlecTextView.h"
#include "Preferences.h"

namespace {

const float kWidth = 600;
const float kHeight = 1080;

// 1 MB: header lines, then paragraphs of plain lines, 5,000 quoted lines
// at levels 1 to 5 and 2,000 links of every kind spread through the text.
std::string MailText()
{
  static const char* const words[] = {"the", "message", "server", "folder", "reply", "quoted",
                                      "attachment", "we", "will", "send", "tomorrow", "and",
                                      "thanks", "for", "your", "note", "about", "meeting"};
  static const char* const links[] = {"http://www.example.org/page.html", "https://a.example.net/x",
                                      "www.example.com/news", "ftp://ftp.example.com/pub/file.txt",
                                      "mailto:someone@example.org", "file:///boot/home/notes.txt"};
  std::mt19937 random(42);
  std::string text =
      "From        : Ann Example <ann@example.org>\nTo          : bob@example.org\n"
      "__________________________________________\n\n";
  const size_t target = 1 << 20;
  int quoted = 0, linked = 0, line = 0;
  while (text.size() < target) {
    std::string row;
    // Quoted lines and links spread evenly: about every 3rd line quoted
    // and every 8th line with a link, in a text of about 15,000 lines.
    if (quoted < 5000 && line % 3 == 0)
      row.assign(size_t(1 + quoted++ % 5), '>'), row += ' ';
    while (row.size() < 60) {
      row += words[random() % (sizeof(words) / sizeof(words[0]))];
      row += ' ';
    }
    if (linked < 2000 && line % 7 == 0)
      row += links[linked++ % 6];
    text += row + "\n";
    line++;
  }
  text.resize(target);
  return text;
}

const std::string& Text()
{
  static std::string text = MailText();
  return text;
}

struct Canvas {
  explicit Canvas(bool editable)
      : bitmap(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32, true)
  {
    if (preferences == nullptr)
      preferences = new Preferences;
    view = new ParlecTextView(BRect(0, 0, kWidth - 1, kHeight - 1), editable, '0000');
    bitmap.AddChild(view);
  }
  BBitmap bitmap;
  ParlecTextView* view;
};

void BM_MailText_SetAndMark_ParlecTextView(benchmark::State& state)
{
  const std::string& text = Text();
  Canvas canvas(false);
  for (auto _ : state) {
    canvas.view->SetText(text.c_str(), int32(text.size()));
    canvas.view->marque_reply();
    canvas.view->parse_hyper_links();
    canvas.view->parse_addresses();
    benchmark::DoNotOptimize(canvas.view->TextHeight(0, canvas.view->CountLines() - 1));
    canvas.view->clear_links();
  }
  state.counters["links"] = canvas.view->hyper_links.CountItems();
}
BENCHMARK(BM_MailText_SetAndMark_ParlecTextView)->Unit(benchmark::kMillisecond);

QGuiApplication* QtApplication()
{
  static int argc = 1;
  static char name[] = "MailTextViewBench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  return app;
}

// The same colours: quote levels by the run of '>' at a line's start,
// links by their prefixes up to a link-ending character.
class MailHighlighter : public QSyntaxHighlighter {
public:
  explicit MailHighlighter(QTextDocument* document)
      : QSyntaxHighlighter(document),
        fLinks("(http://|https://|www|ftp://|ftp|mailto:|file://)[^\\t \"()>]*",
               QRegularExpression::CaseInsensitiveOption)
  {
    for (int level = 0; level < 5; level++)
      fQuoted[level].setForeground(QColor(0, 0, 255 - level * 30));
    fLink.setForeground(QColor(255, 0, 0));
  }

protected:
  void highlightBlock(const QString& text) override
  {
    int level = 0;
    while (level < text.size() && text[level] == QChar('>'))
      level++;
    if (level > 0)
      setFormat(0, int(text.size()), fQuoted[std::min(level - 1, 4)]);
    auto matches = fLinks.globalMatch(text);
    while (matches.hasNext()) {
      auto match = matches.next();
      setFormat(int(match.capturedStart()), int(match.capturedLength()), fLink);
    }
  }

private:
  QRegularExpression fLinks;
  QTextCharFormat fQuoted[5];
  QTextCharFormat fLink;
};

void BM_MailText_SetAndMark_QTextDocument(benchmark::State& state)
{
  QtApplication();
  QString text = QString::fromStdString(Text());
  QTextDocument document;
  QFont font("DejaVu Sans");
  font.setPixelSize(static_cast<int>(be_plain_font->Size()));
  document.setDefaultFont(font);
  document.setDocumentMargin(0);
  document.setTextWidth(kWidth);
  MailHighlighter highlighter(&document);
  for (auto _ : state) {
    document.setPlainText(text);
    benchmark::DoNotOptimize(document.size().height());
  }
}
BENCHMARK(BM_MailText_SetAndMark_QTextDocument)->Unit(benchmark::kMillisecond);

void BM_MailText_KeyInEditable1MB(benchmark::State& state)
{
  const std::string& text = Text();
  Canvas canvas(true);
  canvas.view->SetText(text.c_str(), int32(text.size()));
  canvas.view->marque_reply();
  const int32 middle = canvas.view->TextLength() / 2;
  canvas.view->Select(middle, middle);
  for (auto _ : state)
    canvas.view->KeyDown("x", 1);
}
BENCHMARK(BM_MailText_KeyInEditable1MB)->Unit(benchmark::kMicrosecond);

void BM_Enriched_ReadWrite500KB(benchmark::State& state)
{
  std::string source;
  while (source.size() < 500 * 1024)
    source += "Some <bold>bold</bold> and <italic>italic</italic> words, <color><param>red</param>red "
              "ones</color>\nand <bigger>bigger</bigger> text in a paragraph of the message.\n\n";
  Canvas canvas(true);
  for (auto _ : state) {
    canvas.view->SetText("");
    String plain, written;
    canvas.view->parse_enriched_text(source.c_str(), &plain);
    canvas.view->encode_enriched_text(&written);
    benchmark::DoNotOptimize(written.Length());
  }
}
BENCHMARK(BM_Enriched_ReadWrite500KB)->Unit(benchmark::kMillisecond);

}  // namespace
