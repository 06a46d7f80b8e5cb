#include "ParlecAddOnTextView.h"

#include <algorithm>

#include "CString.h"
#include "Looper.h"
#include "ParlecAddOnLists.h"
#include "ParlecMail.h"
#include "Window.h"

std::mutex& parlec_facades_lock()
{
  static std::mutex lock;
  return lock;
}

ParlecAddOnTextView::ParlecAddOnTextView(TextAddOnItem* item, ParlecTextView* view, uint32 charset,
                                         entry_ref* ref)
    : run_charset(charset),
      text_view(view),
      message_ref(ref != nullptr ? new entry_ref(*ref) : nullptr),
      addon_item(item),
      fValid(view != nullptr)
{
  if (view != nullptr) {
    // A view not yet attached to a window leaves fWindow without a target, so Locked drops each
    // change made through this facade.
    if (view->Window() != nullptr)
      fWindow = BMessenger(nullptr, view->Window());
    std::lock_guard<std::mutex> hold(parlec_facades_lock());
    view->AddFacade(this);
  }
}

// The copy gets no message_ref, because each facade deletes its own; Header() on a copy therefore
// returns null.
ParlecAddOnTextView::ParlecAddOnTextView(const ParlecAddOnTextView& other)
    : run_charset(other.run_charset),
      text_view(other.text_view),
      message_ref(nullptr),
      addon_item(other.addon_item),
      fValid(other.fValid.load()),
      fWindow(other.fWindow)
{
  std::lock_guard<std::mutex> hold(parlec_facades_lock());
  // Read again under the mutex: the value taken in the initializer list may be stale by now, and
  // registering with a view that has gone would use a dangling pointer.
  fValid = other.fValid.load();
  if (fValid)
    text_view->AddFacade(this);
}

ParlecAddOnTextView::~ParlecAddOnTextView()
{
  {
    std::lock_guard<std::mutex> hold(parlec_facades_lock());
    // The flag is tested under the mutex, so a view already marked gone is not asked to forget
    // this facade.
    if (fValid && text_view != nullptr)
      text_view->RemoveFacade(this);
  }
  delete message_ref;
}

// Runs the change before returning, so the callers' lambdas can capture their arguments by
// reference. If the window cannot be locked, the change is silently dropped.
template <typename Change>
void ParlecAddOnTextView::Locked(bool focus, Change change)
{
  if (!fWindow.LockTarget())
    return;
  // The view goes with its window locked: under the lock it is either
  // still there or already marked gone.
  if (ParlecTextView* view = View()) {
    if (focus)
      view->MakeFocus(true);
    change(view);
  }
  // LockTarget hands back no pointer, so the looper is fetched here to balance its lock, also when
  // the view was gone.
  BLooper* looper = nullptr;
  fWindow.Target(&looper);
  if (looper != nullptr)
    looper->Unlock();
}

const char* ParlecAddOnTextView::Text()
{
  ParlecTextView* view = View();
  return view != nullptr ? view->Text() : nullptr;
}

int32 ParlecAddOnTextView::TextLength()
{
  ParlecTextView* view = View();
  return view != nullptr ? view->TextLength() : 0;
}

const char* ParlecAddOnTextView::Header()
{
  if (message_ref == nullptr)
    return nullptr;
  ParlecMail mail(message_ref);
  String header;
  if (!mail.get_header(&header) || header.Text() == nullptr)
    return nullptr;
  header.nettoyage_crlf();
  // The facade keeps the text, so the returned pointer lasts until the next successful Header() or
  // HeaderLength() call, or until the facade is destroyed.
  fHeader = header.Text();
  return fHeader.c_str();
}

int32 ParlecAddOnTextView::HeaderLength()
{
  const char* header = Header();
  return header != nullptr ? int32(fHeader.size()) : 0;
}

int32 ParlecAddOnTextView::DisplayedHeaderLength()
{
  ParlecTextView* view = View();
  return view != nullptr ? view->displayed_header_length : 0;
}

void ParlecAddOnTextView::GetSelection(int32* start, int32* end)
{
  ParlecTextView* view = View();
  // Without a view, start and end keep whatever the caller put there.
  if (view == nullptr)
    return;
  view->MakeFocus(true);
  view->GetSelection(start, end);
}

void ParlecAddOnTextView::Select(int32 start, int32 end)
{
  Locked(true, [&](ParlecTextView* view) { view->Select(start, end); });
}

void ParlecAddOnTextView::Delete()
{
  Locked(true, [&](ParlecTextView* view) { view->Delete(); });
}

void ParlecAddOnTextView::Delete(int32 start, int32 end)
{
  Locked(true, [&](ParlecTextView* view) { view->Delete(start, end); });
}

// The run array is ignored: the text goes in without the caller's styles.
void ParlecAddOnTextView::Insert(const char* text, const text_run_array*)
{
  Locked(true, [&](ParlecTextView* view) { view->Insert(text); });
}

void ParlecAddOnTextView::Insert(const char* text, int32 length, const text_run_array*)
{
  Locked(true, [&](ParlecTextView* view) { view->Insert(text, length); });
}

void ParlecAddOnTextView::Insert(int32 offset, const char* text, int32 length, const text_run_array*)
{
  Locked(true, [&](ParlecTextView* view) { view->Insert(offset, text, length); });
}

char ParlecAddOnTextView::ByteAt(int32 offset)
{
  ParlecTextView* view = View();
  return view != nullptr ? view->ByteAt(offset) : '\0';
}

void ParlecAddOnTextView::GetText(int32 offset, int32 length, char* buffer)
{
  if (ParlecTextView* view = View())
    view->GetText(offset, length, buffer);
}

int32 ParlecAddOnTextView::CountLines() const
{
  ParlecTextView* view = View();
  return view != nullptr ? view->CountLines() : 0;
}

int32 ParlecAddOnTextView::CurrentLine() const
{
  ParlecTextView* view = View();
  return view != nullptr ? view->CurrentLine() : 0;
}

void ParlecAddOnTextView::GoToLine(int32 line)
{
  Locked(true, [&](ParlecTextView* view) { view->GoToLine(line); });
}

void ParlecAddOnTextView::SelectAll()
{
  Locked(true, [&](ParlecTextView* view) { view->SelectAll(); });
}

void ParlecAddOnTextView::DeselectAll()
{
  Locked(true, [&](ParlecTextView* view) { view->Select(-1, -1); });
}

void ParlecAddOnTextView::ScrollToSelection()
{
  // Scrolling leaves the keyboard focus where it is, unlike the edits.
  Locked(false, [&](ParlecTextView* view) { view->ScrollToSelection(); });
}

void ParlecAddOnTextView::RemoveLooper(BLooper* looper)
{
  if (ParlecTextView* view = View())
    view->RemoveLooper(looper);
  // The add-on is told that its process ended even when the view has gone.
  if (addon_item != nullptr && addon_item->addon != nullptr)
    addon_item->addon->ProcessEnded(&addon_item->settings);
}
