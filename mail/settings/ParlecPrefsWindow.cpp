/*
 * Runs the preferences window: a list of pages on the left, the chosen page beside it and the
 * command buttons below. The constructor builds all the pages at once, and selecting a row then
 * only hides and shows them. Values travel through valeurs, which locks the window and a settings
 * object and copies either way between gadgets and settings. Edits stay in the gadgets until Apply
 * or OK stores them, and Show reloads the gadgets each time, which drops edits that were
 * cancelled. The screen and printer fonts are the exception: one pair of gadgets serves many
 * character sets, so a working table holds the pairs that are not on display.
 */
#include "ParlecPrefsWindow.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "AppDefs.h"
#include "Application.h"
#include "Message.h"
#include "OS.h"
#include "ParlecBroadcasts.h"
#include "ParlecCharsets.h"
#include "ParlecGlobals.h"
#include "ParlecPrefsMimeTypes.h"
#include "ParlecRefFilter.h"
#include "ParlecShellServices.h"
#include "ParlecSignatures.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVAlert.h"
#include "QVColorField.h"
#include "QVContainer.h"
#include "QVListColumn.h"
#include "QVLocale.h"
#include "QVPopFont.h"
#include "QVPreferences.h"
#include "QVRadioArea.h"
#include "QVSeparator.h"
#include "QVSpinBox.h"

namespace {

const int32 kLeft = 1;  // left alignment of labels and wrappers

// The list entries and page titles: catalog number and the two default
// texts (only the Read page's differ).
struct PageName {
  // Used for the list entry and for the page title alike, so once the catalogue supplies a text
  // both show the same one.
  uint32 id;
  const char* entry;
  const char* title;
};

// The order is binding: row number, index in the list's pages array and case number in the
// window's constructor are all the same number. A new page needs a change in all of these places
// and in kPages.
const PageName kPageNames[PrefsListView::kPages] = {
    {2151, "General", "General"},
    {2152, "Mail Display", "Mail Display"},
    {2153, "Read Mail", "Read"},
    {2154, "Write Mail", "Write Mail"},
    {2155, "Formatting", "Formatting"},
    {2156, "Replying", "Replying"},
    {2157, "Forwarding", "Forwarding"},
    {2158, "MimeTypes", "MimeTypes"},
    {2159, "Return Receipts", "Return Receipts"},
    {2160, "Labels", "Labels"},
    {2161, "Disk Space", "Disk Space"},
    {2162, "Getting Attention", "Getting Attention"},
};

// Shown as a disabled menu entry, so that it takes up an index like any other label.
const char* const kSeparator = "--------------";

// Pairs a catalogue number with the default text that goes with it.
const char* S(uint32 id, const char* text) { return qv_locale_string(id, text); }

// An empty gadget that takes one grid cell.
QVControl* Spacer() { return new QVControl(nullptr, 0); }

// A bare control used as a container. The window passes 0 to set its children side by side, for
// the list and pages and for the row of buttons.
QVControl* Row(long orientation) {
  auto* row = new QVControl(nullptr, 0);
  row->SetOrientation(orientation);
  return row;
}

// Creates the spin box with its limits in place, before any value is loaded into it.
QVSpinBox* Spin(float minimum, float maximum) {
  auto* spin = new QVSpinBox(nullptr, 0);
  spin->SetMinValue(minimum);
  spin->SetMaxValue(maximum);
  return spin;
}

// The index of a label is what gets stored or compared, so the order of the labels is part of the
// settings format. Menus that nothing depends on pass code 0 and no target.
ParlecCycle* Cycle(uint32 code, BHandler* target, std::initializer_list<const char*> labels) {
  auto* cycle = new ParlecCycle(code, target);
  for (const char* label : labels) cycle->AddLabel(label);
  return cycle;
}

// The 35 entries of a character-set menu, separators disabled. The JIS
// entry shows the label of 'jis ' and stands for 'sjis'.
void FillCharsets(ParlecCycle* cycle) {
  // Separators are added as labels too, which keeps a menu index equal to the index that
  // text_charset_v2 understands. The cycle must be empty on entry, because DisableLabel is given
  // the loop index.
  for (int32 i = 0; i < ParlecPrefsWindow::kCharsetEntries; i++) {
    if (ParlecPrefsWindow::charset_separator(i)) {
      cycle->AddLabel(kSeparator);
      cycle->DisableLabel(i, true);
    } else {
      // Here text_charset is a function that turns a code into a label; inside the window's
      // methods the same name means the character-set menu. Entry 8 alone takes its label from
      // another code than the one text_charset_v2 gives for it.
      cycle->AddLabel(text_charset(i == 8 ? uint32('jis ') : text_charset_v2(i)));
    }
  }
}

// Number fields store their value cut toward zero.
int32 Whole(QVSpinBox* spin) { return int32(spin->Value()); }

// The colour fields take a qv_color. StorePages goes the other way with RGBColor().
qv_color Colour(rgb_color colour) { return qv_color(colour); }

// Adapts the system clock, in seconds, to the time_t that localtime_r and strftime work with.
time_t RealClock() { return time_t(real_time_clock()); }

}  // namespace

// A replaceable clock for the date samples. It is read while the Mail Display page is being built,
// so a substitute has to be in place before the window is created; later changes do not alter the
// samples.
time_t (*ParlecPrefsWindow::sample_clock)() = RealClock;

// The dividing positions in the character-set menus. They have to agree with the index table
// behind text_charset_v2: moving an entry there without changing this list would disable a real
// character set or show a divider as a choice.
bool ParlecPrefsWindow::charset_separator(int32 index) {
  switch (index) {
    case 5:
    case 7:
    case 10:
    case 13:
    case 15:
    case 19:
    case 21:
    case 23:
    case 25:
    case 27:
    case 30: return true;
    default: return false;
  }
}

// --- Page list ----------------------------------------------------------------

PrefsListItem::PrefsListItem(const char* text)
    : label(text), text_width(0), text_height(0), baseline(0) {}

bool PrefsListItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks) {
  // The list selects only when the item answers true; any button but the
  // first is taken here, so it neither selects nor opens the item menu.
  if (buttons != 1) return false;
  return QVListItem::MouseDown(where, buttons, clicks);
}

// Measures the label in the target's font and keeps the results for DrawItem, which relies on them
// for centring. It has to run again whenever the font changes.
void PrefsListItem::RenderSetup(QVControl* target) {
  int32 ascent = 0;
  QVPoint<int32> size = target->StringSize(label, &ascent, nullptr, -1, 0, true);
  text_width = float(size.x);
  text_height = float(size.y);
  baseline = ascent;
  // Four units of air above and below, but never less than 24 in all: a text 14 high would give 22
  // and gets 24, one 18 high gets 26.
  SetHeight(text_height + 8 < 24 ? 24 : int32(text_height + 8));
}

void PrefsListItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                             QVListColumn* column, int32 flags) {
  // The base class draws first, so that the label lands on top of whatever it paints in the cell.
  QVListItem::DrawItem(target, cell, origin, column, flags);
  target->SetHighPen(QV_PEN_TEXT);
  int32 x = int32(cell.left + 8);
  // Centres the text box in the row, then goes down to the baseline, where DrawString starts. With
  // a row of 24, a text height of 14 and an ascent of 11, that is 5 + 11 = 16 below the top of the
  // cell.
  int32 y = int32(cell.top + (Height() - text_height) * 0.5f + baseline);
  target->DrawString(label, QVPoint<int32>(x, y), nullptr, -1, 0, true);
}

// The rows are complete after this, but the pages are not there yet: the window fills the pointers
// in afterwards. They start out null so that SelectionChanged can run at any time before that.
PrefsListView::PrefsListView() : QVListView(nullptr, 0) {
  for (auto& page : pages) page = nullptr;
  for (const PageName& name : kPageNames)
    AddItem(new PrefsListItem(S(name.id, name.entry)), -1, false);
  // The list has a single column, whose header bar and hide button are switched off below, so it
  // looks like a plain list.
  if (QVListColumn* column = ColumnAt(0)) {
    column->SetMinWidth(50);
    column->SetID(0);
  }
  HideColumnBar(true, false);
  HideHideButton(true, false);
  SetPersonalMode(1);
  SetListMode(0);
}

// Takes over from the base class without calling it, so moving the mouse over the list has no
// effect of its own.
bool PrefsListView::MouseMoved(QVPoint<int32>, int32, const BMessage*) { return false; }

// The base size is raised to at least 100 by 300; a list that needs more because of long
// translated names keeps its larger size.
QVPoint<int32> PrefsListView::MinSize() {
  QVPoint<int32> size = QVListView::MinSize();
  size.x = std::max<int32>(size.x, 100);
  size.y = std::max<int32>(size.y, 300);
  return size;
}

// The same width as the minimum, so extra window width goes to the page and not to the list; the
// height is practically unlimited.
QVPoint<int32> PrefsListView::MaxSize() { return QVPoint<int32>(MinSize().x, 60000); }

// Left empty on purpose of the override: a drag that starts on a row adds nothing to the message
// and the rows stay where they are.
void PrefsListView::DraggingRequested(QVPoint<int32>, BMessage*) {}

void PrefsListView::SelectionChanged() {
  // Negative when no row is selected. In that case the page on display is left alone instead of
  // leaving an empty area.
  int32 selected = CurrentSelection();
  if (selected >= 0) {
    for (ParlecTitleGroup* page : pages)
      if (page != nullptr) page->Hide(true);
  }
  // The pages were all hidden just above, so showing one leaves exactly that one visible. The
  // layout is then computed again, since the new page can have a different size.
  if (selected >= 0 && selected < kPages && pages[selected] != nullptr) {
    pages[selected]->Hide(false);
    ResetLayout(true, false);
  }
  for (ParlecTitleGroup* page : pages)
    if (page != nullptr) page->RedrawSelf();
}

// --- Window -------------------------------------------------------------------

ParlecPrefsWindow::ParlecPrefsWindow()
    : ParlecWindow(QVRect<int32>(100, 100, 576, 355), S(2150, "Parlec Preferences"),
                   B_NOT_ZOOMABLE),
      current_font_charset(-1),
      current_mimetype(-1),
      ok(false) {
  // Has to come before the pages are built, because building the Read page already searches this
  // table by code.
  for (CharsetFonts& entry : fonts) entry.code = 0;
  // Registers how a window of this kind is recognised among others: by its class, through
  // dynamic_cast, and not by its title, which is translated.
  set_receiver_test(kReceiverPrefs, [](BWindow* window) {
    return dynamic_cast<ParlecPrefsWindow*>(window) != nullptr;
  });

  auto* main = new ParlecGroup(1);
  main->SetBorder(QVRect<int32>(4, 4, 4, 4));
  QVControl* row = Row(0);
  main->AddChild(row, nullptr);
  // The list must exist before the loop below, which stores each page in its array.
  liste = new PrefsListView();
  row->AddChild(liste, nullptr);
  auto* area = new ParlecGroup(1);
  row->AddChild(area, nullptr);

  // Each page is entered in the list and added to the area before its Build method runs, so the
  // methods only have to fill a page that already has its place.
  for (int32 i = 0; i < PrefsListView::kPages; i++) {
    auto* page = new ParlecTitleGroup(S(kPageNames[i].id, kPageNames[i].title), 1);
    liste->pages[i] = page;
    area->AddChild(page, nullptr);
    switch (i) {
      case 0: BuildGeneral(page); break;
      case 1: BuildMailDisplay(page); break;
      case 2: BuildRead(page); break;
      case 3: BuildWriteMail(page); break;
      case 4: BuildFormatting(page); break;
      case 5: BuildReplying(page); break;
      case 6: BuildForwarding(page); break;
      case 7: BuildMimeTypes(page); break;
      case 8: BuildReceipts(page); break;
      case 9: BuildLabels(page); break;
      case 10: BuildDiskSpace(page); break;
      case 11: BuildAttention(page); break;
      default: break;
    }
  }
  // Starts with the first page alone visible, the same state that selecting row 0 below produces.
  for (int32 i = 0; i < PrefsListView::kPages; i++) liste->pages[i]->Hide(i != 0);
  for (ParlecTitleGroup* page : liste->pages) page->RedrawSelf();

  QVControl* buttons = Row(0);
  main->AddChild(buttons, nullptr);
  // Creates, weighs and places a button, and returns it so that the window can keep the ones it
  // needs later. All of them send their code to this window.
  auto button = [this, buttons](const char* label, uint32 code) {
    auto* b = new ParlecButton(label, code, this, true, true);
    b->SetWeight(QVPoint<int32>(1, 100));
    buttons->AddChild(b, nullptr);
    return b;
  };
  // Loads defaults into the gadgets without storing anything; Apply or OK is still needed to make
  // them count.
  button(S(2327, "Factory Settings"), 'fact');
  buttons->AddChild(new ParlecSpacer(QVPoint<int32>(20, 0), true), nullptr);
  buttons->AddChild(new QVControl(nullptr, 0), nullptr);
  cancel_button = button(S(2, "Cancel"), 'caad');
  buttons->AddChild(new ParlecSpacer(QVPoint<int32>(20, 0), true), nullptr);
  apply_button = button(S(9, "Apply"), 'appy');
  button(S(1, "OK"), 'okad');

  auto* container = new QVContainer(QVRect<int32>(0, 0, 20, 20), "view");
  container->SetContent(main);
  AddChild(container);
  // Selected after the content is attached to the window, because SelectionChanged lays out and
  // redraws the pages.
  liste->Select(0, true);
  // Starts the message loop without showing the window, so messages sent to it are handled even
  // before its first showing.
  Run();
  // The test prevents a second entry if the window is on the list already.
  if (!liste_fenetres.HasItem(this)) liste_fenetres.AddItem(this);
}

ParlecPrefsWindow::~ParlecPrefsWindow() {
  // Repeats until nothing is removed, so no entry for this window is left behind, even if it was
  // added more than once.
  while (liste_fenetres.RemoveItem(this)) {
  }
}

// General: start-up, keeping frames, what becomes of sent mail, the check
// period, the confirmation threshold, opening the next message, marking as
// read and the tool bar.
void ParlecPrefsWindow::BuildGeneral(ParlecTitleGroup* page) {
  // Three columns: the plain boxes are each followed by two spacers to fill their row, while the
  // workspace box shares its row with its number.
  auto* startup = new ParlecTitleGroup(S(2163, "Startup"), 1);
  startup->SetColumns(3);
  page->AddChild(startup, nullptr);
  check_startup = new ParlecCheckBox(S(2164, "Check mail"), 0, nullptr);
  send_startup = new ParlecCheckBox(S(2165, "Send pending mail"), 0, nullptr);
  keep_position = new ParlecCheckBox(S(2166, "Retain window position and size"), 0, nullptr);
  for (QVControl* box :
       {static_cast<QVControl*>(check_startup), static_cast<QVControl*>(send_startup),
        static_cast<QVControl*>(keep_position)}) {
    startup->AddChild(box, nullptr);
    startup->AddChild(Spacer(), nullptr);
    startup->AddChild(Spacer(), nullptr);
  }
  // Boxes with a code here, such as 'sewk', 'CHEV', 'ascp' and 'maar', each have a number that is
  // enabled only while they are ticked. MessageReceived applies that rule on a click and LoadPages
  // when values are loaded.
  workspace_box = new ParlecCheckBox(S(2167, "Open in workspace"), 'sewk', this);
  workspace_value = Spin(1, 16);
  workspace_value->SetWeight(QVPoint<int32>(1, 100));
  startup->AddChild(workspace_box, nullptr);
  startup->AddChild(workspace_value, nullptr);
  startup->AddChild(Spacer(), nullptr);

  auto* options = new ParlecTitleGroup(S(2168, "Options"), 1);
  page->AddChild(options, nullptr);
  auto* column = new ParlecGroup(1);
  options->AddChild(column, nullptr);

  auto* sending = new ParlecGroup(0);
  column->AddChild(sending, nullptr);
  sending->AddChild(new ParlecLabel(S(2169, "After sending message"), kLeft), nullptr);
  // Stored by index: 0 deletes the message, 1 moves it to Sent Mail and 2 keeps it in the Outbox.
  after_sending = Cycle(
      0, nullptr,
      {S(2170, "Delete it"), S(2171, "Move it to Sent Mail"), S(2172, "Keep it in the Outbox")});
  sending->AddChild(after_sending, nullptr);
  sending->AddChild(Spacer(), nullptr);

  // One line of box, number and unit. A group for each line keeps the numbers right behind their
  // texts instead of in a common column; the spacer at the end takes the remaining width.
  auto numbered_row = [column](ParlecCheckBox* box, QVSpinBox* spin, const char* unit) {
    auto* group = new ParlecGroup(0);
    column->AddChild(group, nullptr);
    group->AddChild(box, nullptr);
    group->AddChild(spin, nullptr);
    group->AddChild(new ParlecLabel(unit, kLeft), nullptr);
    group->AddChild(Spacer(), nullptr);
  };
  check_every_box = new ParlecCheckBox(S(2173, "Check mail every"), 'CHEV', this);
  // The minimum of 1 matters to StorePages, which uses the sign of the period to record whether
  // the check is on.
  check_every_value = Spin(1, 999);
  check_every_value->SetWeight(QVPoint<int32>(1, 100));
  numbered_row(check_every_box, check_every_value, S(2174, "minute(s)"));
  confirmation_box = new ParlecCheckBox(S(2175, "Ask before processing"), 'ascp', this);
  confirmation_value = Spin(1, 9999);
  confirmation_value->SetWeight(QVPoint<int32>(1, 100));
  numbered_row(confirmation_box, confirmation_value, S(2176, "messages"));
  delete_go_next =
      new ParlecCheckBox(S(2177, "Open next message after deleting the current one"), 0, nullptr);
  column->AddChild(delete_go_next, nullptr);
  mark_read_box = new ParlecCheckBox(S(2178, "Mark mail as Read after"), 'maar', this);
  mark_read_value = Spin(1, 9999);
  mark_read_value->SetWeight(QVPoint<int32>(1, 20));
  numbered_row(mark_read_box, mark_read_value, S(2179, "seconds"));

  auto* toolbar = new ParlecGroup(0);
  column->AddChild(toolbar, nullptr);
  toolbar->AddChild(new ParlecLabel(S(2180, "Show Toolbar as"), kLeft), nullptr);
  // The stored mode is the index: 0 for icons, 1 for text, 2 for both.
  toolbar_mode = Cycle(0, nullptr, {S(2181, "Icon"), S(2182, "Text"), S(2183, "Icon and Text")});
  toolbar_mode->SetWeight(QVPoint<int32>(1, 20));
  toolbar->AddChild(toolbar_mode, nullptr);
  toolbar->AddChild(Spacer(), nullptr);
  options->AddChild(Spacer(), nullptr);
  page->AddChild(Spacer(), nullptr);
}

// Mail Display: the list font, colours, the date format and time zone and
// the printed headers.
void ParlecPrefsWindow::BuildMailDisplay(ParlecTitleGroup* page) {
  // Every labelled row is two children, label first, and so fits the two-column grids. In the
  // three-column date grid the caller adds a spacer after it.
  auto labelled = [](QVControl* group, const char* label, QVControl* gadget) {
    group->AddChild(new ParlecLabel(label, kLeft), nullptr);
    group->AddChild(gadget, nullptr);
  };
  auto colour = []() { return new QVColorField(nullptr, 0); };

  auto* list = new ParlecTitleGroup(S(2184, "List Options"), 1);
  list->SetColumns(2);
  page->AddChild(list, nullptr);
  list_font = new QVPopFont(nullptr, 0);
  list_font->SetWeight(QVPoint<int32>(1, 100));
  labelled(list, S(2185, "Font"), list_font);
  smart_sort = new ParlecCheckBox(S(2186, "Smart Sort"), 0, nullptr);
  // Fills the label column, so that the box lines up with the font above it.
  list->AddChild(Spacer(), nullptr);
  list->AddChild(smart_sort, nullptr);

  auto* middle = new ParlecGroup(0);
  page->AddChild(middle, nullptr);
  auto* colours = new ParlecTitleGroup(S(2187, "Colors"), 0);
  middle->AddChild(colours, nullptr);
  auto* left = new ParlecGroup(1);
  left->SetColumns(2);
  colours->AddChild(left, nullptr);
  // The left half has two colours and the right half four. An empty row above and below gives the
  // left grid four rows as well, which centres its colours against the others.
  left->AddChild(Spacer(), nullptr);
  left->AddChild(Spacer(), nullptr);
  text_color = colour();
  labelled(left, S(2188, "Text color"), text_color);
  background_color = colour();
  labelled(left, S(2189, "Background color"), background_color);
  left->AddChild(Spacer(), nullptr);
  left->AddChild(Spacer(), nullptr);
  auto* line = new QVSeparator(nullptr, 0);
  line->SetOrientation(1);
  colours->AddChild(line, nullptr);
  auto* right = new ParlecGroup(1);
  right->SetColumns(2);
  colours->AddChild(right, nullptr);
  http_color = colour();
  labelled(right, S(2190, "HTTP URL color"), http_color);
  ftp_color = colour();
  labelled(right, S(2191, "FTP URL color"), ftp_color);
  mail_color = colour();
  labelled(right, S(2192, "Mail URL color"), mail_color);
  file_color = colour();
  labelled(right, S(2193, "File URL color"), file_color);

  auto* quoted = new ParlecTitleGroup(S(2194, "Quoted text colors"), 1);
  quoted->SetColumns(2);
  middle->AddChild(quoted, nullptr);
  // The index here is also the index in the settings' quoted_color array, so level 1 is entry 0.
  const char* const levels[5] = {S(2195, "Level 1"), S(2196, "Level 2"), S(2197, "Level 3"),
                                 S(2198, "Level 4"), S(2199, "Level 5")};
  for (int32 i = 0; i < 5; i++) {
    quoted_color[i] = colour();
    labelled(quoted, levels[i], quoted_color[i]);
  }
  middle->AddChild(Spacer(), nullptr);

  auto* dates = new ParlecTitleGroup(S(2200, "Date Format"), 1);
  dates->SetColumns(3);
  page->AddChild(dates, nullptr);
  date_format = new ParlecCycle(0, nullptr);
  // One sample per format, made once from the clock an hour back, in local
  // time. The clock counts from 1970 in UTC, so the zone is applied once,
  // by localtime.
  tzset();
  // One label for each format, so the menu index is the index into formats_date and can be stored
  // as it is. localtime_r is not bound to read the time zone itself, which is why tzset is called
  // before the loop.
  for (int32 i = 0; i < nb_date_formats; i++) {
    time_t instant = sample_clock() - 3600;
    struct tm parts;
    localtime_r(&instant, &parts);
    char text[256];
    // The limit is 255 although the buffer has 256 bytes. strftime returns 0 when the result does
    // not fit and then leaves the contents undefined; ending the text at that length turns this
    // into an empty label rather than garbage, and the later formats keep their index.
    size_t length = strftime(text, 255, formats_date[i], &parts);
    text[length] = '\0';
    date_format->AddLabel(text);
  }
  date_format->SetWeight(QVPoint<int32>(1, 20));
  labelled(dates, S(2201, "Format"), date_format);
  dates->AddChild(Spacer(), nullptr);
  // 0 converts dates to the local zone and 1 keeps the sender's.
  time_zone =
      Cycle(0, nullptr, {S(2203, "Convert to local time zone"), S(2204, "Use Sender time zone")});
  time_zone->SetWeight(QVPoint<int32>(1, 20));
  labelled(dates, S(2202, "Time zone"), time_zone);
  dates->AddChild(Spacer(), nullptr);

  auto* printing = new ParlecTitleGroup(S(2205, "Printing Options"), 0);
  printing->SetColumns(2);
  page->AddChild(printing, nullptr);
  // Values 0, 1 and 2 in the order of the items: no headers, all headers, common headers.
  // LoadPages checks that range before it selects one.
  print_headers = new QVRadioArea(nullptr, 0);
  print_headers->SetOrientation(1);
  print_headers->AddChild(new ParlecRadioItem(S(2206, "Don't print headers"), 0, nullptr), nullptr);
  print_headers->AddChild(new ParlecRadioItem(S(2207, "Print all headers"), 0, nullptr), nullptr);
  print_headers->AddChild(new ParlecRadioItem(S(2208, "Print common headers"), 0, nullptr),
                          nullptr);
  printing->AddChild(print_headers, nullptr);
  printing->AddChild(Spacer(), nullptr);
  page->AddChild(Spacer(), nullptr);
}

// Read: quoting, the text body's lengths, character set and encodings, and
// the screen and printer font of each character set.
void ParlecPrefsWindow::BuildRead(ParlecTitleGroup* page) {
  // A label, the gadget and a spacer: exactly one row of the three-column grids on this page.
  auto row = [](QVControl* group, const char* label, QVControl* gadget) {
    group->AddChild(new ParlecLabel(label, kLeft), nullptr);
    group->AddChild(gadget, nullptr);
    group->AddChild(Spacer(), nullptr);
  };

  auto* reading = new ParlecTitleGroup(S(2209, "Reading mail"), 0);
  page->AddChild(reading, nullptr);
  quoting_char = new ParlecLabeledString(S(2210, "Quoting characters"), ">");
  reading->AddChild(quoting_char, nullptr);
  colored_text = new ParlecCheckBox(S(2211, "Use colored text"), 0, nullptr);
  reading->AddChild(colored_text, nullptr);

  auto* body = new ParlecTitleGroup(S(2212, "Text Body"), 1);
  body->SetColumns(3);
  page->AddChild(body, nullptr);
  // The limits of 60 to 80 also keep the value within the eight-bit field it is stored in.
  line_length = new QVSpinBox(nullptr, 0);
  row(body, S(2213, "Line length"), line_length);
  line_length->SetMinValue(60);
  line_length->SetMaxValue(80);
  tab_length = new QVSpinBox(nullptr, 0);
  row(body, S(2214, "Tab length"), tab_length);
  tab_length->SetMinValue(2);
  tab_length->SetMaxValue(8);
  // Chooses the character set for text and sends no message. The font_charset menu below has the
  // same entries but decides only which fonts are on display.
  text_charset = new ParlecCycle(0, nullptr);
  FillCharsets(text_charset);
  text_charset->SetWeight(QVPoint<int32>(1, 20));
  row(body, S(2215, "Character set"), text_charset);
  // The settings hold a four-character code and not this index. LoadPages and StorePages each
  // translate it, so a new entry here has to be added to both.
  text_encoding =
      Cycle(0, nullptr, {S(2217, "None"), S(2218, "Quoted Printable"), S(2219, "Base 64")});
  text_encoding->SetWeight(QVPoint<int32>(1, 20));
  row(body, S(2216, "Character encoding"), text_encoding);
  headers_8bits = new ParlecCheckBox(S(2220, "Allow 8 bits characters in headers"), 0, nullptr);
  body->AddChild(headers_8bits, nullptr);
  body->AddChild(Spacer(), nullptr);
  body->AddChild(Spacer(), nullptr);

  auto* enclosure = new ParlecTitleGroup(S(2221, "Enclosure"), 1);
  enclosure->SetColumns(3);
  page->AddChild(enclosure, nullptr);
  enclosures_encoding =
      Cycle(0, nullptr, {S(2223, "UUEncode"), S(2224, "Base 64"), S(2225, "BinHex")});
  enclosures_encoding->SetWeight(QVPoint<int32>(1, 20));
  row(enclosure, S(2222, "Enclosure encoding"), enclosures_encoding);

  auto* font = new ParlecTitleGroup(S(2226, "Font"), 1);
  font->SetColumns(3);
  page->AddChild(font, nullptr);
  // Its message 'smcp' makes the window put away the fonts on display and bring up those of the
  // newly chosen set.
  font_charset = new ParlecCycle('smcp', this);
  FillCharsets(font_charset);
  font_charset->SetWeight(QVPoint<int32>(1, 20));
  row(font, S(2215, "Character set"), font_charset);
  // Stands in until the settings are loaded, so that the two gadgets and every table entry have a
  // usable font from the start.
  BFont plain(be_plain_font);
  screen_font = new QVPopFont(nullptr, 0);
  screen_font->SetValue(&plain, false);
  screen_font->SetWeight(QVPoint<int32>(1, 100));
  row(font, S(2226, "Font"), screen_font);
  printer_font = new QVPopFont(nullptr, 0);
  printer_font->SetValue(&plain, false);
  printer_font->SetWeight(QVPoint<int32>(1, 20));
  row(font, S(2227, "Printer Font"), printer_font);

  for (CharsetFonts& entry : fonts) {
    entry.screen = plain;
    entry.printer = plain;
  }
  // Called with noSave because no set is current yet: current_font_charset is still -1, which
  // stands for no menu entry.
  gestion_menu_charset_police(0, true);
  page->AddChild(Spacer(), nullptr);
  page->AddChild(Spacer(), nullptr);
}

// Write Mail: the address format, the default stationery, the composer's
// warnings and the header fields it shows (those of news stay hidden).
void ParlecPrefsWindow::BuildWriteMail(ParlecTitleGroup* page) {
  // Creates a three-column group and adds it to the page at once, so the groups appear in the
  // order of the calls.
  auto grid = [page](uint32 id, const char* title) {
    auto* group = new ParlecTitleGroup(S(id, title), 1);
    group->SetColumns(3);
    page->AddChild(group, nullptr);
    return group;
  };
  auto box = [](uint32 id, const char* text) {
    return new ParlecCheckBox(S(id, text), 0, nullptr);
  };
  // Four boxes in a three-column group: two to a row, the third cell empty.
  auto two_rows = [](ParlecTitleGroup* group, std::initializer_list<ParlecCheckBox*> boxes) {
    int32 placed = 0;
    for (ParlecCheckBox* box : boxes) {
      group->AddChild(box, nullptr);
      if (++placed % 2 == 0)
        group->AddChild(Spacer(), nullptr);
    }
  };

  ParlecTitleGroup* writing = grid(2228, "Writing mail");
  writing->AddChild(new ParlecLabel(S(2229, "Address Field Display Format"), kLeft), nullptr);
  address_format = Cycle(0, nullptr,
                         {S(2230, "Nickname only"), S(2231, "Email address only"),
                          S(2232, "Nickname and Email address")});
  address_format->SetWeight(QVPoint<int32>(1, 100));
  writing->AddChild(address_format, nullptr);
  writing->AddChild(Spacer(), nullptr);
  // Sends 'sust', to which the window answers with StationeryRule.
  default_stationery = new ParlecCheckBox(S(2233, "Default stationery"), 'sust', this);
  writing->AddChild(default_stationery, nullptr);
  stationery = new ParlecCycle(0, nullptr);
  stationery->ClearLabels();
  stationery->SetWeight(QVPoint<int32>(1, 100));
  writing->AddChild(stationery, nullptr);
  // The menu is empty at this point, so nothing is remembered and it is simply filled with the
  // names that exist now; 'upst' repeats this when the list changes.
  FillStationery();
  writing->AddChild(Spacer(), nullptr);
  // Gives the menu its first enabled state, to match a box that has not been loaded yet.
  StationeryRule();

  ParlecTitleGroup* warnings = grid(2234, "Compose Message Warning");
  no_subject = box(2235, "Prompt if missing subject");
  no_body = box(2236, "Prompt if missing body");
  deletion = box(2237, "Prompt when deleting");
  wrong_encoding = box(2238, "Prompt when wrong encoding");
  two_rows(warnings, {no_subject, no_body, deletion, wrong_encoding});

  ParlecTitleGroup* mail = grid(2239, "Displayed Fields when writing mail");
  mail_to = box(2241, "To");
  mail_cc = box(2242, "Cc");
  mail_bcc = box(2243, "Bcc");
  mail_reply_to = box(2244, "Reply-To");
  two_rows(mail, {mail_to, mail_cc, mail_bcc, mail_reply_to});

  ParlecTitleGroup* news = grid(2240, "Displayed Fields when writing news");
  news_newsgroup = box(2245, "Newsgroup");
  // Uses the same catalogue entry as the Cc box for mail, as Reply-To does below. They are
  // separate gadgets with settings fields of their own.
  news_followup = box(2246, "Followup-To");
  news_cc = box(2242, "Cc");
  news_reply_to = box(2244, "Reply-To");
  two_rows(news, {news_newsgroup, news_followup, news_cc, news_reply_to});
  news->AddChild(Spacer(), nullptr);
  // News is not written from this client yet: the fields stay hidden but
  // keep their values.
  news->Hide(true);
  page->AddChild(Spacer(), nullptr);
}

// Formatting: the composer's tool bar, the markup of styled text and how a
// styled message is sent. The choices that are not offered yet are shown
// disabled.
void ParlecPrefsWindow::BuildFormatting(ParlecTitleGroup* page) {
  auto* first = new ParlecTitleGroup(S(2247, "Message Formatting"), 1);
  first->SetColumns(3);
  page->AddChild(first, nullptr);
  formatting_toolbar = new ParlecCheckBox(S(2248, "Display Formatting Toolbar"), 0, nullptr);
  first->AddChild(formatting_toolbar, nullptr);
  first->AddChild(Spacer(), nullptr);
  first->AddChild(Spacer(), nullptr);
  first->AddChild(new ParlecLabel(S(2249, "Format"), kLeft), nullptr);
  // HTML is index 0 and is disabled just below; Enriched Text is index 1. The disabled entry stays
  // in the menu so that the stored index keeps its meaning.
  formatting_format = Cycle(0, nullptr, {S(2251, "HTML"), S(2250, "Enriched Text")});
  formatting_format->DisableLabel(0, true);
  formatting_format->SetWeight(QVPoint<int32>(1, 100));
  first->AddChild(formatting_format, nullptr);
  first->AddChild(Spacer(), nullptr);

  auto* second = new ParlecTitleGroup(S(2247, "Message Formatting"), 1);
  page->AddChild(second, nullptr);
  // The position of a label is the stored value: 0 asks, 1 sends plain text, 2 styled text and 3
  // both. The first and the last are disabled below.
  const char* const labels[4] = {S(2253, "Ask when the message contains styled text"),
                                 S(2254, "Send Plain Text"), S(2255, "Send Styled Text"),
                                 S(2256, "Send Plain and Styled Text")};
  for (int32 i = 0; i < 4; i++) {
    send_format[i] = new ParlecRadioItem(labels[i], 0, nullptr);
    second->AddChild(send_format[i], nullptr);
  }
  // A choice that is available is set from the start, so that an out-of-range stored value, which
  // LoadPages skips, still finds one item chosen.
  send_format[2]->SetValue(true);
  send_format[0]->SetEnabled(false, false);
  send_format[3]->SetEnabled(false, false);
  page->AddChild(Spacer(), nullptr);
}

// Rebuilds the menu from the current stationery and keeps the user's choice by name, since an
// index could mean another stationery after one was added or removed. The name has to be read
// before ClearLabels. Entries that come back null are passed over, so a menu index need not equal
// a stationery index.
void ParlecPrefsWindow::FillStationery() {
  char chosen[256] = "";
  bool had =
      stationery->CountLabels() > 0 && stationery->GetLabel(stationery->CurrentSelection(), chosen);
  stationery->ClearLabels();
  for (int32 i = 0; i < count_stationery(); i++) {
    if (StationeryData* entry = get_stationery(i)) stationery->AddLabel(entry->name);
  }
  if (had) stationery->SetCurrentSelection(chosen);
}

void ParlecPrefsWindow::StationeryRule() {
  bool on = default_stationery->Value();
  // Two conditions: the box is ticked and there is something to choose. This is why 'upst' applies
  // the rule again after refilling, as the first or the last stationery changes the answer.
  stationery->SetEnabled(on && count_stationery() > 0, true);
}

// Moves the two font gadgets from one character set to another. First the fonts on display are
// saved to the set they belong to, then the fonts of the new set are shown. Pass noSave as true
// when the gadgets do not hold edits of the current set, as after the table was just reloaded;
// otherwise the old fonts would overwrite the loaded ones.
void ParlecPrefsWindow::gestion_menu_charset_police(int32 index, bool noSave) {
  if (!noSave) {
    // The set being left is known from current_font_charset and not from the menu, which already
    // names the new one when 'smcp' arrives.
    uint32 code = text_charset_v2(current_font_charset);
    // Entries are found by code and the loop does not stop at the first match, so entries that
    // share a code stay equal. A set without an entry in the table saves nothing.
    for (CharsetFonts& entry : fonts) {
      if (entry.code == code) {
        entry.screen = *screen_font->Value();
        entry.printer = *printer_font->Value();
      }
    }
  }
  current_font_charset = index;
  uint32 code = text_charset_v2(index);
  for (CharsetFonts& entry : fonts) {
    // If the set has no entry, the gadgets keep the fonts they were showing.
    if (entry.code == code) {
      screen_font->SetValue(&entry.screen, true);
      printer_font->SetValue(&entry.printer, true);
    }
  }
  // The pop-up names the set whose fonts are shown, so that a later choice
  // saves them to that set.
  font_charset->SetCurrentSelection(index);
}

// The single way between gadgets and settings: toGadgets true loads, false stores. A null source
// means the global preferences, and without those, or if the window cannot be locked, nothing
// happens. The window is locked before the settings and released after them; code that needs both
// should keep this order to avoid a deadlock. The type tree is rebuilt on request only and only
// when loading.
void ParlecPrefsWindow::valeurs(bool toGadgets, Preferences* source, bool rebuildMimeList) {
  if (source == nullptr) source = preferences;
  if (source == nullptr || !Lock()) return;
  source->Lock();
  if (toGadgets) {
    LoadPages(source);
    LoadLaterPages(source);
    if (rebuildMimeList) RebuildMimeTree();
  } else {
    StorePages(source);
    StoreLaterPages(source);
  }
  source->Unlock();
  Unlock();
}

// Runs under the locks taken by valeurs. Dependent numbers get their enabled state here from the
// stored flags, with the same meaning as the message cases in MessageReceived.
void ParlecPrefsWindow::LoadPages(Preferences* p) {
  // General.
  check_startup->SetValue(p->check_startup == 1);
  send_startup->SetValue(p->send_startup == 1);
  keep_position->SetValue(p->keep_last_position_size == 1);
  delete_go_next->SetValue(p->delete_and_go_next == 1);
  // One stored number carries two facts: its sign says whether the check is on, its size gives the
  // minutes. A stored -15 shows an unticked box with a disabled 15, and 15 shows a ticked box with
  // an enabled 15.
  check_every_box->SetValue(p->check_mail_every > 0);
  check_every_value->SetValue(float(std::abs(p->check_mail_every)));
  check_every_value->SetEnabled(p->check_mail_every > 0, true);
  workspace_box->SetValue(p->workspace_startup != 0);
  workspace_value->SetValue(float(std::abs(p->workspace_startup_v)));
  workspace_value->SetEnabled(p->workspace_startup != 0, true);
  confirmation_box->SetValue(p->ask_confirmation_processing == 1);
  confirmation_value->SetValue(float(p->ask_confirmation_processing_v));
  confirmation_value->SetEnabled(p->ask_confirmation_processing == 1, true);
  mark_read_box->SetValue(p->mark_mail_as_read == 1);
  mark_read_value->SetValue(float(p->mark_mail_as_read_v));
  mark_read_value->SetEnabled(p->mark_mail_as_read == 1, true);
  after_sending->SetCurrentSelection(p->after_sending_mails);
  toolbar_mode->SetCurrentSelection(int32(p->toolbar_mode));

  // Mail Display.
  text_color->SetColor(Colour(p->text_color), true, false);
  background_color->SetColor(Colour(p->background_color), true, false);
  http_color->SetColor(Colour(p->url_http_color), true, false);
  ftp_color->SetColor(Colour(p->url_ftp_color), true, false);
  mail_color->SetColor(Colour(p->url_mail_color), true, false);
  file_color->SetColor(Colour(p->url_file_color), true, false);
  for (int32 i = 0; i < 5; i++) quoted_color[i]->SetColor(Colour(p->quoted_color[i]), true, false);
  date_format->SetCurrentSelection(p->date_format);
  time_zone->SetCurrentSelection(p->time_zone);
  smart_sort->SetValue(p->smart_sort != 0);
  // A value outside 0 to 2 would name no item, so the area keeps its current choice.
  if (p->printingoptions_headers >= 0 && p->printingoptions_headers < 3)
    print_headers->SetValue(int32(p->printingoptions_headers));
  list_font->SetValue(&p->font_liste, true);

  // Read: the font table first, then the fonts of the text character set.
  line_length->SetValue(float(p->line_length));
  tab_length->SetValue(float(p->tab_length));
  quoting_char->SetText(p->quoting_char.Text());
  // Copies the table so that edits to the fonts can be dropped: the settings are not touched until
  // StorePages copies it back.
  for (int32 i = 0; i < kCharsetSlots; i++) {
    fonts[i].code = p->font_charset[i];
    fonts[i].screen = p->font[i];
    fonts[i].printer = p->font_print[i];
  }
  // With noSave true, since the gadgets still hold the fonts from before this load. Saving them
  // now would overwrite an entry that the loop has just filled.
  gestion_menu_charset_police(text_charset_v(uint32(p->text_charset)), true);
  text_charset->SetCurrentSelection(text_charset_v(uint32(p->text_charset)));
  // Translates the stored code into a menu index. A code that is not listed leaves the menu where
  // it is.
  switch (p->text_encoding) {
    case '7bit': text_encoding->SetCurrentSelection(0); break;
    case 'coqp': text_encoding->SetCurrentSelection(1); break;
    case 'ba64': text_encoding->SetCurrentSelection(2); break;
    default: break;
  }
  headers_8bits->SetValue(p->text_encoding_8bits_headers != 0);
  switch (p->enclosures_encoding) {
    case 'uuen': enclosures_encoding->SetCurrentSelection(0); break;
    case 'ba64': enclosures_encoding->SetCurrentSelection(1); break;
    case 'bhqx': enclosures_encoding->SetCurrentSelection(2); break;
    default: break;
  }
  colored_text->SetValue(p->colored_text_read == 1);

  // Write Mail.
  no_subject->SetValue(p->no_subject == 1);
  no_body->SetValue(p->no_body == 1);
  deletion->SetValue(p->deletion == 1);
  wrong_encoding->SetValue(p->wrong_encoding == 1);
  default_stationery->SetValue(p->defaultstationery == 1);
  // Selected by name; the rule that follows then sets the enabled state from the box loaded one
  // line above.
  stationery->SetCurrentSelection(p->defaultstationerynom.Text());
  StationeryRule();
  mail_to->SetValue(p->fielddisplayedtomail == 1);
  mail_cc->SetValue(p->fielddisplayedccmail == 1);
  mail_bcc->SetValue(p->fielddisplayedbccmail == 1);
  mail_reply_to->SetValue(p->fielddisplayedreplytomail == 1);
  news_newsgroup->SetValue(p->fielddisplayednewsgroupnews == 1);
  news_followup->SetValue(p->fielddisplayedfollowuptonews == 1);
  news_cc->SetValue(p->fielddisplayedccnews == 1);
  news_reply_to->SetValue(p->fielddisplayedreplytonews == 1);
  address_format->SetCurrentSelection(p->address_field_format);

  // Formatting.
  formatting_format->SetCurrentSelection(int32(p->formatting_format));
  formatting_toolbar->SetValue(p->display_formatting_toolbar != 0);
  // The value indexes an array of four items, so it has to be checked before use.
  if (p->formatting_send_format >= 0 && p->formatting_send_format < 4)
    send_format[p->formatting_send_format]->SetValue(true);
}

// The reverse of LoadPages, called by valeurs under the same locks. It changes the settings in
// memory; the file is written by store_settings afterwards.
void ParlecPrefsWindow::StorePages(Preferences* p) {
  // General.
  p->send_startup = send_startup->Value() ? 1 : 0;
  p->check_startup = check_startup->Value() ? 1 : 0;
  p->keep_last_position_size = keep_position->Value() ? 1 : 0;
  p->ask_confirmation_processing = confirmation_box->Value() ? 1 : 0;
  p->delete_and_go_next = delete_go_next->Value() ? 1 : 0;
  p->workspace_startup = int8(workspace_box->Value() ? 1 : 0);
  p->mark_mail_as_read = int8(mark_read_box->Value() ? 1 : 0);
  p->after_sending_mails = after_sending->CurrentSelection();
  p->toolbar_mode = int8(toolbar_mode->CurrentSelection());
  // The number is taken over only with the box ticked. Otherwise the stored workspace stays as it
  // was, whatever the disabled field shows.
  if (workspace_box->Value()) p->workspace_startup_v = Whole(workspace_value);
  int32 period = Whole(check_every_value);
  // An unticked box makes the period negative, so a 15 is kept as -15 and comes back when the
  // check is switched on again.
  if (!check_every_box->Value()) period = -std::abs(period);
  // Zero has no sign and could not say whether the check is on, so it is stored as -1: off, with
  // one minute to show.
  p->check_mail_every = period == 0 ? -1 : period;
  p->ask_confirmation_processing_v = Whole(confirmation_value);
  p->mark_mail_as_read_v = Whole(mark_read_value);

  // Mail Display.
  p->text_color = text_color->Color().RGBColor();
  p->background_color = background_color->Color().RGBColor();
  p->url_http_color = http_color->Color().RGBColor();
  p->url_ftp_color = ftp_color->Color().RGBColor();
  p->url_mail_color = mail_color->Color().RGBColor();
  p->url_file_color = file_color->Color().RGBColor();
  for (int32 i = 0; i < 5; i++) p->quoted_color[i] = quoted_color[i]->Color().RGBColor();
  p->smart_sort = smart_sort->Value() ? 1 : 0;
  p->date_format = date_format->CurrentSelection();
  p->time_zone = time_zone->CurrentSelection();
  p->printingoptions_headers = int8(print_headers->Value(nullptr));
  p->font_liste = *list_font->Value();
  // Called after the new list font has been assigned, so that it works with that font and not with
  // the previous one.
  p->calcul_font_liste();

  // Read: the fonts shown go into the working copy before it is copied.
  p->colored_text_read = colored_text->Value() ? 1 : 0;
  // The spin box allows 60 to 80, which fits the eight-bit field.
  p->line_length = int8(Whole(line_length));
  p->tab_length = Whole(tab_length);
  p->quoting_char = quoting_char->Text();
  // Saves the fonts of the current set into the table, which must happen before the loop below
  // copies it. The index 0 also moves the font menu to its first entry, so after Apply the page
  // shows the fonts of that set.
  gestion_menu_charset_police(0, false);
  for (int32 i = 0; i < kCharsetSlots; i++) {
    p->font_charset[i] = fonts[i].code;
    p->font[i] = fonts[i].screen;
    p->font_print[i] = fonts[i].printer;
  }
  p->text_charset = int32(text_charset_v2(text_charset->CurrentSelection()));
  p->text_encoding_8bits_headers = int8(headers_8bits->Value() ? 1 : 0);
  // The order mirrors the menu and the switch in LoadPages: index 1 of the text menu gives 'coqp',
  // and loading 'coqp' selects index 1. The range tests below leave the stored code alone when the
  // menu answers with anything else.
  static const uint32 kTextEncodings[3] = {'7bit', 'coqp', 'ba64'};
  static const uint32 kEnclosureEncodings[3] = {'uuen', 'ba64', 'bhqx'};
  int32 encoding = text_encoding->CurrentSelection();
  if (encoding >= 0 && encoding < 3) p->text_encoding = kTextEncodings[encoding];
  int32 enclosure = enclosures_encoding->CurrentSelection();
  if (enclosure >= 0 && enclosure < 3) p->enclosures_encoding = kEnclosureEncodings[enclosure];

  // Write Mail.
  p->no_subject = no_subject->Value() ? 1 : 0;
  p->no_body = no_body->Value() ? 1 : 0;
  p->deletion = deletion->Value() ? 1 : 0;
  p->wrong_encoding = wrong_encoding->Value() ? 1 : 0;
  p->fielddisplayedtomail = int8(mail_to->Value() ? 1 : 0);
  p->fielddisplayedccmail = int8(mail_cc->Value() ? 1 : 0);
  p->fielddisplayedbccmail = int8(mail_bcc->Value() ? 1 : 0);
  p->fielddisplayedreplytomail = int8(mail_reply_to->Value() ? 1 : 0);
  p->fielddisplayednewsgroupnews = int8(news_newsgroup->Value() ? 1 : 0);
  p->fielddisplayedfollowuptonews = int8(news_followup->Value() ? 1 : 0);
  p->fielddisplayedccnews = int8(news_cc->Value() ? 1 : 0);
  p->fielddisplayedreplytonews = int8(news_reply_to->Value() ? 1 : 0);
  p->defaultstationery = int8(default_stationery->Value() ? 1 : 0);
  // An empty pop-up names no stationery: the stored name stays.
  char name[256];
  // The name is stored rather than the index, because the list of stationery can change between
  // two runs.
  if (stationery->CountLabels() > 0 && stationery->GetLabel(stationery->CurrentSelection(), name))
    p->defaultstationerynom = name;
  p->address_field_format = address_format->CurrentSelection();

  // Formatting.
  p->display_formatting_toolbar = int8(formatting_toolbar->Value() ? 1 : 0);
  p->formatting_format = int8(formatting_format->CurrentSelection());
  // Takes the first item that is set, whose index is the value to store. If none is set the old
  // value remains.
  for (int32 i = 0; i < 4; i++) {
    if (send_format[i]->Value()) {
      p->formatting_send_format = int8(i);
      break;
    }
  }
}

// Shared by Apply and OK. The gadgets go into the settings in memory first, then the file is
// written. The application is told with 'brpf' and the labels are updated even if writing failed,
// because the new values are already in force. The caller gets the result of the write, or
// B_NO_INIT without settings.
status_t ParlecPrefsWindow::store_settings() {
  valeurs(false, nullptr, false);
  status_t status = preferences != nullptr ? preferences->ecrire() : B_NO_INIT;
  if (be_app != nullptr) be_app->PostMessage('brpf');
  update_labels(0);
  // A failure is reported with the path and the system's reason. If the path can be mapped to a
  // real one, the alert names that, so the user can find the place.
  if (status != B_OK) {
    std::string path = preferences != nullptr ? preferences->FilePath() : std::string();
    std::string real;
    if (!path.empty() && PathMapping::ToReal(path.c_str(), &real) == B_OK) path = real;
    std::string text = std::string("The settings could not be saved in \"") + path + "\" (" +
                       strerror(status) + "). They apply until Parlec quits.";
    (new QVAlert(text.c_str(), S(1, "OK"), nullptr, nullptr, nullptr, this))->Go();
  }
  return status;
}

void ParlecPrefsWindow::Show() {
  // The gadgets are loaded before the window appears, so that it never
  // shows the abandoned edits of an earlier showing.
  if (Lock()) {
    valeurs(true, nullptr, false);
    SetAttentionFilters();
    // Clears the answer of the last showing: without this, closing the window by its frame after
    // an earlier OK would store the settings.
    ok = false;
    liste->MakeFocus(true);
    Unlock();
  }
  ParlecWindow::Show();
}

// Closing normally hides the window and answers false, so the same window can be shown again. If
// ok was set, the settings are stored first. When on_quitte is set it agrees to be closed and
// returns before the ok test, so nothing is stored on that way.
bool ParlecPrefsWindow::QuitRequested() {
  if (on_quitte) return true;
  if (ok) store_settings();
  Hide();
  return false;
}

// Handles the buttons and the gadgets of the first five pages. Other messages are offered to
// LaterPagesMessage, and whatever that does not recognise goes to the base window.
void ParlecPrefsWindow::MessageReceived(BMessage* message) {
  switch (message->what) {
    case 'appy': store_settings(); return;
    case 'okad':
      // OK and Cancel only record the answer and then post the usual quit request, so both buttons
      // and the window's close box all end in QuitRequested.
      ok = true;
      PostMessage(B_QUIT_REQUESTED);
      return;
    case 'caad':
      ok = false;
      PostMessage(B_QUIT_REQUESTED);
      return;
    case 'fact': {
      // A temporary object provides the values and the global preferences stay untouched, so
      // Cancel still undoes this. The type tree is not rebuilt.
      Preferences defaults;
      defaults.demarrage();
      valeurs(true, &defaults, false);
      return;
    }
    // The settings changed elsewhere: everything is loaded again, this time with the type tree.
    // Edits that were not applied are replaced.
    case 'pval': valeurs(true, nullptr, true); return;
    case 'sewk': workspace_value->SetEnabled(workspace_box->Value(), true); return;
    case 'CHEV': check_every_value->SetEnabled(check_every_box->Value(), true); return;
    case 'ascp': confirmation_value->SetEnabled(confirmation_box->Value(), true); return;
    case 'maar': mark_read_value->SetEnabled(mark_read_box->Value(), true); return;
    // The menu already shows the new set, and current_font_charset still names the old one; with
    // noSave false the fonts on display go to the old set first.
    case 'smcp': gestion_menu_charset_police(font_charset->CurrentSelection(), false); return;
    case 'sust': StationeryRule(); return;
    // The list of stationery changed. The menu is refilled before the rule is applied, so that its
    // enabled state fits the new contents.
    case 'upst':
      FillStationery();
      StationeryRule();
      return;
    default:
      if (!LaterPagesMessage(message)) ParlecWindow::MessageReceived(message);
      return;
  }
}

// Sets the hook through which a preferences window is created, so the code that opens it needs no
// knowledge of this class. It has to be called before the hook is first used; each use of the hook
// builds a new window.
void install_prefs_window() {
  make_prefs_window = []() -> BWindow* { return new ParlecPrefsWindow(); };
}
