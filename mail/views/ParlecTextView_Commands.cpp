// The commands of the mail text view: selecting, finding, the link
// commands (open, copy, save through a panel or by a drop), and the style
// commands of the composer's tool bar (size, bold, italic, colour, plain).
#include <stdio.h>
#include <string.h>

#include <string>

#include "Deskbar.h"
#include "Entry.h"
#include "FilePanel.h"
#include "Font.h"
#include "Looper.h"
#include "Message.h"
#include "Messenger.h"
#include "Path.h"
#include "ParlecGlobals.h"
#include "ParlecTextView.h"
#include "Preferences.h"
#include "QVColor.h"
#include "QVColorPicker.h"

namespace {

// How long a drop target may take to take the request and to answer it.
const bigtime_t kDropTimeout = 5000000;

// The face of the family named `wanted`, set with the family; false when
// the family has no such style.
bool SetStyle(BFont* font, const char* wanted)
{
  // Styles are matched by their exact name, case included, so a family that calls its slanted face
  // "Oblique" has no "Italic" here. A style that can't be read is passed over, and when none
  // matches the font stays as it was.
  font_family family;
  font_style current;
  font->GetFamilyAndStyle(&family, &current);
  const int32 count = count_font_styles(family);
  for (int32 i = 0; i < count; i++) {
    font_style name;
    uint32 flags = 0;
    if (get_font_style(family, i, &name, &flags) != B_OK)
      continue;
    if (strcmp(name, wanted) == 0)
      return font->SetFamilyAndStyle(family, name) == B_OK;
  }
  return false;
}

}  // namespace

// The first run of the selection serves as the model: one attribute of it is changed, then its
// font and colour are set over the whole selection. A selection of 10 point black text followed by
// 14 point red text thus becomes 12 point black throughout after 'sttp'. An empty selection
// changes nothing.
bool ParlecTextView::ApplyStyle(uint32 code, const BMessage* message)
{
  int32 start = 0;
  int32 end = 0;
  GetSelection(&start, &end);
  if (start == end)
    return false;
  text_run_array* runs = RunArray(start, end);
  if (runs == nullptr)
    return false;
  if (runs->count < 1) {
    FreeRunArray(runs);
    return false;
  }
  // The run is copied out by value because the array is freed before the switch works on it.
  text_run run = runs->runs[0];
  FreeRunArray(runs);
  bool changed = false;
  switch (code) {
    case 'sttp':
      // Sizes move in steps of 2 and the limit is tested before the step, so 49 still grows to 51
      // while 50 stays, and below, 6 still shrinks to 4 while 5 stays.
      if (run.font.Size() < 50) {
        run.font.SetSize(run.font.Size() + 2);
        changed = true;
      }
      break;
    case 'sttm':
      if (run.font.Size() > 5) {
        run.font.SetSize(run.font.Size() - 2);
        changed = true;
      }
      break;
    case 'stgr':
    case 'stit': {
      font_family family;
      font_style style;
      run.font.GetFamilyAndStyle(&family, &style);
      // The command adds its own trait and keeps the other: 'stgr' on "Italic" finds the other
      // trait and asks for "Bold Italic", on a plain face it asks for "Bold". Asking again for a
      // trait already there gives the same face, so neither command takes one away.
      const char* other = code == 'stgr' ? "Italic" : "Bold";
      const char* wanted = strstr(style, other) != nullptr ? "Bold Italic"
                           : code == 'stgr'                ? "Bold"
                                                           : "Italic";
      changed = SetStyle(&run.font, wanted);
      break;
    }
    case 'stco': {
      // The components travel as signed bytes and are cast back, so a red of 255 arrives as -1.
      // One missing from the message counts as 0.
      int8 red = 0;
      int8 green = 0;
      int8 blue = 0;
      message->FindInt8("color:red", &red);
      message->FindInt8("color:green", &green);
      message->FindInt8("color:blue", &blue);
      run.color.red = uint8(red);
      run.color.green = uint8(green);
      run.color.blue = uint8(blue);
      changed = true;
      break;
    }
    case 'stcs': {
      // The picker posts this code when a colour is accepted; the colour is read from the picker
      // itself, not from the message.
      if (color_picker == nullptr)
        return false;
      const rgb_color colour = color_picker->Color().RGBColor();
      run.color = colour;
      changed = true;
      break;
    }
    case 'stcl':
      // Without preferences the run keeps its font and only the colour is reset.
      if (preferences != nullptr)
        run.font = preferences->get_font(charset);
      run.color = rgb_color{0, 0, 0, 0};
      changed = true;
      break;
    default: break;
  }
  if (!changed)
    return false;
  SetFontAndColor(start, end, &run.font, B_FONT_ALL, &run.color);
  return true;
}

void ParlecTextView::ShowColorPicker()
{
  int32 start = 0;
  int32 end = 0;
  GetSelection(&start, &end);
  if (start == end)
    return;
  // The picker is made once and kept for later calls. After the first time it has to be locked
  // before its state is read or changed, since it runs in a thread of its own.
  if (color_picker == nullptr) {
    color_picker = new QVColorPicker(nullptr, 0);
    BMessage accepted('stcs');
    color_picker->SetMessage(&accepted);
    color_picker->SetTarget(this, Looper());
    color_picker->Show();
    return;
  }
  if (!color_picker->Lock())
    return;
  if (color_picker->IsHidden())
    color_picker->Show();
  else
    color_picker->Activate(true);
  color_picker->Unlock();
}

void ParlecTextView::SaveDroppedLink(BMessage* message)
{
  BMessenger result;
  if (message->FindMessenger("result", &result) != B_OK || !result.IsValid())
    return;
  // A drop on this view itself is no save. Asking it for a path would also block, as its own
  // thread would be waiting here for the answer.
  if (result.Target(nullptr) == this)
    return;
  BMessage request('PGET');
  add_specifier(&request, "Path");
  BMessage reply;
  // A drop target that never answers frees the window after the time-outs.
  if (result.SendMessage(&request, &reply, kDropTimeout, kDropTimeout) != B_OK)
    return;
  entry_ref folder;
  bool usable = false;
  entry_ref ref;
  for (int32 i = 0; reply.FindRef("result", i, &ref) == B_OK; i++) {
    BEntry entry(&ref);
    BPath path;
    entry.GetPath(&path);
    // Results without a path and the root are passed over, and the last usable one wins: "/"
    // followed by two folders picks the second folder.
    if (path.Path() != nullptr && strcmp(path.Path(), "/") != 0) {
      usable = true;
      folder = ref;
    }
  }
  if (!usable)
    return;
  // The message of the original drag comes back flattened inside the reply, and its "index_url"
  // tells which link was dragged.
  const void* data = nullptr;
  ssize_t size = 0;
  if (message->FindData("_previous_", 'RAWT', &data, &size) != B_OK || data == nullptr)
    return;
  BMessage previous;
  if (previous.Unflatten(static_cast<const char*>(data)) != B_OK)
    return;
  int32 index = -1;
  if (previous.FindInt32("index_url", &index) != B_OK)
    return;
  if (ParlecHyperLink* link = hyper_links.LinkAt(index))
    link->Save(&folder, nullptr);
}

void ParlecTextView::MessageReceived(BMessage* message)
{
  int32 index = -1;
  switch (message->what) {
    case 'sela': Select(0, TextLength()); return;
    case 'dela': Select(-1, -1); return;
    case 'finw': recherche(message); return;
    case 'fiwn': recherche(nullptr); return;
    // The search starts one past the start of the selection, so a word selected at 10 is looked
    // for from 11 and doesn't just find itself.
    case 'fiws': {
      int32 start = 0;
      int32 end = 0;
      GetSelection(&start, &end);
      String selected;
      GetSelectedText(&selected);
      search_offset = start + 1;
      search_text = selected;
      recherche(nullptr);
      return;
    }
    case 'ourl':
    case 'curl':
      if (message->FindInt32("index_url", &index) != B_OK)
        return;
      if (ParlecHyperLink* link = hyper_links.LinkAt(index)) {
        if (message->what == 'ourl')
          link->Open();
        else
          link->CopyToClipboard();
      }
      return;
    case 'surl': {
      if (hyper_links.CountItems() == 0)
        return;
      // One save panel exists at a time. The link's index goes into the panel's message, so it
      // comes back with the 'rsur' answer.
      delete save_panel;
      BMessage answer('rsur');
      if (message->FindInt32("index_url", &index) == B_OK)
        answer.AddInt32("index_url", index);
      save_panel = new BFilePanel(B_SAVE_PANEL, nullptr, save_directory, 0, false, &answer,
                                  nullptr, false, true);
      save_panel->SetSaveText("my URL");
      BMessenger self(this);
      if (self.IsValid())
        save_panel->SetTarget(self);
      save_panel->Show();
      return;
    }
    case 'rsur': {
      entry_ref folder;
      const char* name = nullptr;
      const bool complete = message->FindRef("directory", &folder) == B_OK &&
                            message->FindString("name", &name) == B_OK && name != nullptr;
      // Folder and name are already read here. The panel goes even when the answer is incomplete,
      // and the null keeps a later 'surl' from deleting it twice.
      delete save_panel;
      save_panel = nullptr;
      if (!complete)
        return;
      // The chosen folder is kept so that the next panel opens there.
      delete save_directory;
      save_directory = new entry_ref(folder);
      if (message->FindInt32("index_url", &index) == B_OK)
        if (ParlecHyperLink* link = hyper_links.LinkAt(index))
          link->Save(&folder, name);
      return;
    }
    case 'RPLY': SaveDroppedLink(message); return;
    case 'stco':
      if (bool other = false; message->FindBool("color:other", &other) == B_OK && other) {
        ShowColorPicker();
        return;
      }
      ApplyStyle(message->what, message);
      return;
    case 'sttp': case 'sttm': case 'stgr': case 'stit': case 'stcs': case 'stcl':
      ApplyStyle(message->what, message);
      return;
    default: break;
  }
  WSTextView::MessageReceived(message);
}
