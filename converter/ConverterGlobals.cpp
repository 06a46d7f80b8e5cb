// Definitions of the converter's program-wide state.
#include "ConverterGlobals.h"

#include <algorithm>
#include <utility>

#include "QVContainer.h"
#include "QVProgressBar.h"

// Holds the state shared by the window, the workers and the folder walks, and the calls through
// which a worker changes a gadget. FittedStatusText derives its minimum width from the texts it
// expects and the one it shows; show_status compares that width with the current frame to decide
// whether the window needs a new layout.
Converter30App* my_app = nullptr;
Converter30Window* fenetre = nullptr;
sem_id semaphore = -1;
bool dont_ask = false;

int32 compteur_mail = 0;
int32 index_mail = 0;
int64 taille_mail = 0;
int64 duree_mail = 0;
int32 index_adresses = 0;
int32 files_kept = 0;
std::string last_file_kept;

QVProgressBar* status_adresses = nullptr;
QVProgressBar* status_mail = nullptr;
QVStatusText* status_texte = nullptr;
QVStatusText* status_estimation = nullptr;

namespace {
// The status text draws its text 2 pixels in from the frame's inside;
// as much again is kept on the right.
constexpr int32 kTextMargins = 4;
}  // namespace

FittedStatusText::FittedStatusText(std::vector<std::string> longest)
    : QVStatusText(nullptr, 0), fLongest(std::move(longest))
{
}

int32 FittedStatusText::WidthFor(const char* text)
{
  QVRect<int32> insets = FrameRect();
  int32 ascent = 0;
  // Text width plus both margins and the frame's two sides: a 100 pixel text with insets of 2 and
  // 2 needs 108.
  return StringSize(text, &ascent, nullptr, QV_TEXT_NO_LIMIT, QV_TRUNCATE_END, true).x +
         kTextMargins + insets.left + insets.right;
}

QVPoint<int32> FittedStatusText::MinSize()
{
  QVPoint<int32> size = QVStatusText::MinSize();
  // The text now shown may be longer than the expected ones, for instance when it names a file.
  size.x = std::max(size.x, WidthFor(Label()));
  for (const std::string& text : fLongest)
    size.x = std::max(size.x, WidthFor(text.c_str()));
  return size;
}

void show_status(QVStatusText* status, const char* text)
{
  if (status != nullptr && status->Lock()) {
    status->SetLabel(text, true);
    QVRect<int32> frame = status->Frame();
    QVContainer* container = status->Container();
    // Done only when the new text does not fit, so ordinary status changes leave the layout alone.
    if (container != nullptr && status->MinSize().x > frame.right - frame.left)
      container->ResetLayout(nullptr, true);
    status->Unlock();
  }
}

void show_progress(QVProgressBar* bar, float value)
{
  if (bar != nullptr && bar->Lock()) {
    bar->SetValue(value);
    bar->Unlock();
  }
}

void show_maximum(QVProgressBar* bar, float maximum)
{
  if (bar != nullptr && bar->Lock()) {
    bar->SetMaxValue(maximum);
    bar->Unlock();
  }
}
