// The text facade handed to a text add-on: its whole access to the text,
// the header of the message, the selection and the lines of a mail text
// view. Changing operations lock the view's window for the call; a facade
// whose view has gone answers nothing (the view tells its facades when it
// goes). The order of the virtual operations belongs to the add-on
// interface.
#ifndef PARLEC_ADD_ON_TEXT_VIEW_H
#define PARLEC_ADD_ON_TEXT_VIEW_H

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Entry.h"
#include "Messenger.h"
#include "ParlecTextView.h"
#include "TextView.h"

class BLooper;
class TextAddOnItem;

// Guards every view's list of facades and the facades' validity, so that a
// view and a facade going at once in different threads never meet half
// gone.
std::mutex& parlec_facades_lock();

class ParlecAddOnTextView {
public:
  ParlecAddOnTextView(TextAddOnItem* item, ParlecTextView* view, uint32 run_charset, entry_ref* ref);
  // The same view, entry and charset code, no message reference.
  ParlecAddOnTextView(const ParlecAddOnTextView& other);
  ParlecAddOnTextView& operator=(const ParlecAddOnTextView&) = delete;
  virtual ~ParlecAddOnTextView();

  virtual const char* Text();
  virtual int32 TextLength();
  // The raw header of the message without carriage returns; null without
  // a message or a header. Valid until the next call or the facade goes.
  virtual const char* Header();
  virtual int32 HeaderLength();
  virtual int32 DisplayedHeaderLength();
  virtual void GetSelection(int32* start, int32* end);
  virtual void Select(int32 start, int32 end);
  virtual void Delete();
  virtual void Delete(int32 start, int32 end);
  // The style runs are not passed on.
  virtual void Insert(const char* text, const text_run_array* runs = nullptr);
  virtual void Insert(const char* text, int32 length, const text_run_array* runs = nullptr);
  virtual void Insert(int32 offset, const char* text, int32 length, const text_run_array* runs = nullptr);
  virtual char ByteAt(int32 offset);
  virtual void GetText(int32 offset, int32 length, char* buffer);
  virtual int32 CountLines() const;
  virtual int32 CurrentLine() const;
  virtual void GoToLine(int32 line);
  virtual void SelectAll();
  virtual void DeselectAll();
  virtual void ScrollToSelection();
  // Detaches the looper from the view, then tells the add-on its run ended
  // with its settings.
  virtual void RemoveLooper(BLooper* looper);

  uint32 run_charset;
  ParlecTextView* text_view;
  entry_ref* message_ref;
  TextAddOnItem* addon_item;

private:
  friend class ParlecTextView;
  // The view, or null once it has gone.
  ParlecTextView* View() const { return fValid ? text_view : nullptr; }
  // Runs the change with the view's window locked, the view made the focus
  // when asked; nothing when the window cannot be locked or the view went.
  template <typename Change>
  void Locked(bool focus, Change change);

  std::atomic<bool> fValid;
  BMessenger fWindow;
  std::string fHeader;
};

#endif
