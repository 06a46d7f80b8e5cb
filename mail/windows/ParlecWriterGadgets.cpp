/*
 * Supplies the three gadgets a composer window is built from: the body, the subject line and the
 * enclosure pane. The body does not keep dropped files itself: it passes them to the enclosure
 * list that the window has set in it, and it reports typing to the window by a posted 'modi'. The
 * pane makes its own list and encoding pop-up in its constructors, and the pop-up exists only once
 * contruction() has run. An encoding goes from a code to a pop-up position when the pane is
 * filled, and from the chosen label back to a code when it is read.
 */
#include "ParlecWriterGadgets.h"

#include <cstring>
#include <string>

#include "AppDefs.h"
#include "Clipboard.h"
#include "Font.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "ParlecAddress.h"
#include "ParlecDestString.h"
#include "ParlecEnclosuresList.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "Preferences.h"
#include "QVCycle.h"
#include "QVLocale.h"
#include "Window.h"

namespace {

// The order is the pop-up's order and must match the numbers parlec_encoding_index returns. The
// texts are also what parlec_encoding_code compares with, so a label changed here changes both
// ways together.
const char* const kEncodingLabels[] = {"UUEncode", "Base 64", "Binhex"};

bool NavigationKey(char key)
{
  // The four arrow codes follow one another, from left to down, so one range test covers them.
  return key == B_HOME || key == B_END || key == B_PAGE_UP || key == B_PAGE_DOWN ||
         (key >= B_LEFT_ARROW && key <= B_DOWN_ARROW);
}

}  // namespace

// --- The body -------------------------------------------------------------------------------

ParlecWriterTextView::ParlecWriterTextView(BRect frame) : ParlecTextView(frame, true, '0000')
{
  SetDoesUndo(true);
}

void ParlecWriterTextView::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case B_SIMPLE_DATA:
    case B_REFS_RECEIVED: {
      entry_ref first;
      // The first ref only tells a file drop from other data. The list gets the whole message, so
      // further refs are not lost, and a drop without refs goes on to the base class.
      if (message->FindRef("refs", &first) == B_OK) {
        if (enclosure_list != nullptr)
          enclosure_list->MessageReceived(message);
        return;
      }
      break;
    }
    case 'daus': {
      entry_ref ref;
      if (message->FindRef("refs", &ref) != B_OK)
        return;
      ParlecAddress person(&ref);
      String email;
      if (person.get_email(&email)) {
        std::string text = std::string("mailto:") + (email.Text() != nullptr ? email.Text() : "");
        Insert(text.c_str());
      }
      return;
    }
    case 'paqu': Paste(be_clipboard, true); return;
    default: break;
  }
  ParlecTextView::MessageReceived(message);
}

void ParlecWriterTextView::KeyDown(const char* bytes, int32 numBytes)
{
  // The base class goes first, so the text has already changed when the window reads 'modi'.
  ParlecTextView::KeyDown(bytes, numBytes);
  if (bytes != nullptr && numBytes > 0 && !NavigationKey(bytes[0]) && Window() != nullptr)
    Window()->PostMessage('modi');
}

int32 parlec_wrap_width(const BFont& font, int32 length)
{
  // A negative length would become a huge size_t in the string built below.
  if (length <= 0)
    return 0;
  // The settings are made on a copy, so the caller's font keeps its own spacing and encoding.
  BFont fixed(font);
  fixed.SetSpacing(B_FIXED_SPACING);
  fixed.SetEncoding(B_UNICODE_UTF8);
  return int32(fixed.StringWidth(std::string(size_t(length), '_').c_str()));
}

void ParlecWriterTextView::FrameResized(float width, float height)
{
  ParlecTextView::FrameResized(width, height);
  BRect rect = Bounds();
  // The bounds of a scrolled view do not start at 0, but the text rectangle must.
  rect.OffsetTo(0, 0);
  if (preferences != nullptr) {
    int32 wrap = parlec_wrap_width(preferences->get_font(charset), preferences->line_length);
    // With a wrap width of 560, a view 700 wide wraps at 560 and one 400 wide at 400. A line
    // length of 0 gives a width of 0 and leaves the view's own.
    if (wrap > 0 && wrap < rect.right)
      rect.right = wrap;
  }
  SetTextRect(rect);
}

// --- The subject ----------------------------------------------------------------------------

ParlecWriterSubjectTextControl::ParlecWriterSubjectTextControl() : QVString(nullptr, 0)
{
  SetKeyInvoke(true);
}

bool ParlecWriterSubjectTextControl::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes != nullptr && bytes[0] == B_ENTER)
    return QVString::KeyDown("\t", modifiers, key);
  return QVString::KeyDown(bytes, modifiers, key);
}

void ParlecWriterSubjectTextControl::SetText(const char* text, bool invoke)
{
  QVString::SetText(text, true);
  if (invoke)
    Invoke(nullptr);
}

void ParlecWriterSubjectTextControl::GetSelectedText(String* out)
{
  parlec_field_selected_text(this, out);
}

// --- The enclosure pane ---------------------------------------------------------------------

int32 parlec_encoding_index(uint32 code)
{
  switch (code) {
    case 'uuen': return 0;
    case 'ba64': return 1;
    case 'bhqx': return 2;
    default: return -1;
  }
}

uint32 parlec_encoding_code(const char* label)
{
  if (label != nullptr && strcmp(label, kEncodingLabels[0]) == 0)
    return 'uuen';
  if (label != nullptr && strcmp(label, kEncodingLabels[1]) == 0)
    return 'ba64';
  // A null, empty or unknown label ends here too, so the caller gets a valid code in every case.
  return 'bhqx';
}

ParlecWriterViewEnclosures::ParlecWriterViewEnclosures()
    : QVControl(nullptr, 0), load_mode(0), enclosures_list(nullptr), encoding(nullptr)
{
  SetNavigable(false);
  enclosures_list = new ParlecEnclosuresList(0, true, this);
  AddChild(enclosures_list, nullptr);
  contruction();
}

ParlecWriterViewEnclosures::ParlecWriterViewEnclosures(entry_ref* ref)
    : QVControl(nullptr, 0), load_mode(4), enclosures_list(nullptr), encoding(nullptr)
{
  SetNavigable(false);
  enclosures_list = new ParlecEnclosuresList(4, true, ref, this);
  AddChild(enclosures_list, nullptr);
  contruction();
  ParlecMail mail(ref);
  uint32 stored = 0;
  // This must follow contruction(), which makes the pop-up and selects the preferred encoding. The
  // message's own encoding then replaces that choice, while an unknown code leaves it.
  if (mail.get_enclosures_encoding(&stored) && parlec_encoding_index(stored) >= 0)
    encoding->SetCurrentSelection(parlec_encoding_index(stored));
}

void ParlecWriterViewEnclosures::contruction()
{
  SetOrientation(1);
  auto* row = new QVControl(nullptr, 0);
  row->AddChild(new ParlecLabel(qv_locale_string(2073, "Encoding :"), 1), nullptr);
  encoding = new ParlecCycle(0, nullptr);
  encoding->SetNavigable(false);
  for (const char* label : kEncodingLabels)
    encoding->AddLabel(label);
  int32 chosen = preferences != nullptr ? parlec_encoding_index(preferences->enclosures_encoding) : -1;
  encoding->SetCurrentSelection(chosen >= 0 ? chosen : 0);
  row->AddChild(encoding, nullptr);
  AddChild(row, nullptr);
}

uint32 ParlecWriterViewEnclosures::get_encoding()
{
  // The label starts empty, so with nothing chosen the result is 'bhqx'.
  char label[256] = "";
  int32 chosen = encoding->CurrentSelection();
  if (chosen >= 0)
    encoding->GetLabel(chosen, label);
  return parlec_encoding_code(label);
}

void ParlecWriterViewEnclosures::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'adde':
    case 'inse':
    case B_SIMPLE_DATA:
    case B_REFS_RECEIVED: enclosures_list->MessageReceived(message); return;
    case 'aden': return;
    default: QVControl::MessageReceived(message); return;
  }
}
