/*
 * Keeps a mail's plain text in a BTextView and shows quotations, links and text/enriched styles as
 * style runs over it. The parlec_ functions on strings find the ranges; the methods here hand them
 * the text and turn the answers into runs, selections or link objects. Typing recolours the
 * current line, while paste and undo recolour the whole text. Offsets are bytes in the view's
 * text, and the link list and the search position hold those of their last computation. Whether
 * the text counts as styled decides if the colouring may paint lines back to the text colour.
 */
#include "ParlecTextView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "AppDefs.h"
#include "Application.h"
#include "Bitmap.h"
#include "Clipboard.h"
#include "Cursor.h"
#include "FilePanel.h"
#include "Looper.h"
#include "MenuItem.h"
#include "ParlecAddOnTextView.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecMenu.h"
#include "ParlecTextRules.h"
#include "Preferences.h"
#include "QVBTextView.h"
#include "QVColorPicker.h"
#include "QVLocale.h"
#include "TypeConstants.h"
#include "Window.h"

namespace {

// An end_message of this value makes Space at the end of a read-only text post nothing.
const uint32 kNoMessage = '0000';

// The preferences may be null: this helper and the next three then answer a fixed colour or
// character, so the view also works without them.
rgb_color TextColour()
{
  return preferences != nullptr ? preferences->text_color : rgb_color{0, 0, 0, 255};
}

// The level is clamped to the five colours there are: level 7 takes the last one, and -1 takes the
// first.
rgb_color QuotedColour(int32 level)
{
  if (preferences == nullptr)
    return rgb_color{0, 0, 255, 255};
  return preferences->quoted_color[std::min<int32>(std::max<int32>(level, 0), 4)];
}

const char* QuotingChars()
{
  return preferences != nullptr ? preferences->quoting_char.Text() : ">";
}

rgb_color LinkColour(int32 kind)
{
  const rgb_color fallback = {255, 0, 0, 255};
  if (preferences == nullptr)
    return fallback;
  switch (kind) {
    case kParlecLinkWeb:
    case kParlecLinkSecureWeb:
      return preferences->url_http_color;
    case kParlecLinkFTP:
      return preferences->url_ftp_color;
    case kParlecLinkMail:
      return preferences->url_mail_color;
    case kParlecLinkFile:
      return preferences->url_file_color;
    // A kind outside the enum is drawn in the same red that serves when there are no preferences.
    default:
      return fallback;
  }
}

bool SameColour(rgb_color a, rgb_color b)
{
  // Alpha is left out, so two colours that differ in alpha alone count as the same.
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Whether a run's font is another than the preferred one: its family,
// style or size (spacing and encoding are the view's own business).
bool FontDiffers(const BFont& font, const BFont& preferred)
{
  font_family family, preferred_family;
  font_style style, preferred_style;
  font.GetFamilyAndStyle(&family, &style);
  preferred.GetFamilyAndStyle(&preferred_family, &preferred_style);
  // The size test is exact: 12.5 against a preferred 12 already makes the run a styled one.
  return strcmp(family, preferred_family) != 0 || strcmp(style, preferred_style) != 0 ||
         font.Size() != preferred.Size();
}

// Whether a colour is one of the plain ones: the text colour or a quoted one.
bool PlainColour(rgb_color colour)
{
  if (SameColour(colour, TextColour()))
    return true;
  // Quoted colours count as plain so that the colouring done by marque_reply is not itself taken
  // for styling the next time the text is tested.
  for (int32 level = 0; level < 5; level++)
    if (SameColour(colour, QuotedColour(level)))
      return true;
  return false;
}

}  // namespace

// --- Colour spans --------------------------------------------------------------------

// Gives each span [from, to) of the view one run: the font of the run at
// its start and its colour; the text between keeps its runs. The spans are
// sorted and do not overlap. One change of the view's runs for all of them.
static void ApplyColourSpans(BTextView* view, const std::vector<std::pair<std::pair<int32, int32>, rgb_color>>& spans)
{
  const int32 length = view->TextLength();
  if (spans.empty() || length == 0)
    return;
  text_run_array* runs = view->RunArray(0, length);
  if (runs == nullptr)
    return;
  std::vector<text_run> result;
  result.reserve(size_t(runs->count) + spans.size() * 2);
  // This index only moves forward, which works because the offsets asked of run_at never decrease;
  // the whole pass is linear in runs plus spans.
  int32 run = 0;  // the run covering the current offset
  auto run_at = [&](int32 offset) {
    while (run + 1 < runs->count && runs->runs[run + 1].offset <= offset)
      run++;
    return run;
  };
  int32 position = 0;
  auto copy_until = [&](int32 end) {
    // The original runs from `position` up to `end`.
    while (position < end) {
      int32 index = run_at(position);
      text_run piece = runs->runs[index];
      piece.offset = position;
      result.push_back(piece);
      // A piece ends at the next original run or at `end`, whichever comes first, so a run cut by
      // a span goes on after it with its old style.
      position = index + 1 < runs->count ? std::min(end, runs->runs[index + 1].offset) : end;
    }
  };
  // With one run over a text of 20 bytes and a span [5, 9), the result has runs at 0, 5 and 9: the
  // old style, the span's colour, the old style again.
  for (const auto& span : spans) {
    // Clipping against `position` and the text length keeps the run offsets strictly rising; a
    // span with nothing left after it is dropped.
    const int32 from = std::max(span.first.first, position);
    const int32 to = std::min(span.first.second, length);
    if (to <= from)
      continue;
    copy_until(from);
    text_run piece = runs->runs[run_at(from)];
    piece.offset = from;
    piece.color = span.second;
    result.push_back(piece);
    position = to;
  }
  copy_until(length);
  // The runs were copied into `result` by value, so the array can go before the new one is
  // allocated.
  BTextView::FreeRunArray(runs);
  text_run_array* all = BTextView::AllocRunArray(int32(result.size()));
  // Nothing has been written to the view yet, so a failed allocation leaves its old runs as they
  // were.
  if (all == nullptr)
    return;
  all->count = int32(result.size());
  for (size_t i = 0; i < result.size(); i++)
    all->runs[i] = result[i];
  view->SetRunArray(0, length, all);
  BTextView::FreeRunArray(all);
}

// --- Construction --------------------------------------------------------------------

ParlecTextView::ParlecTextView(BRect frame, bool editable, uint32 end)
    : ParlecAddressHeaderTextView(frame),
      search_offset(0),
      charset(0),
      displayed_header_length(0),
      entire_word(false),
      case_sensitive(false),
      link_menu(nullptr),
      save_directory(nullptr),
      save_panel(nullptr),
      color_picker(nullptr),
      end_message(end)
{
  MakeEditable(editable);
  SetWordWrap(true);
  search_text = "";
  const rgb_color background =
      preferences != nullptr ? preferences->background_color : rgb_color{255, 255, 255, 255};
  SetLowColor(background);
  SetViewColor(background);
  // The menu starts empty; AttachedToWindow adds its items.
  link_menu = new ParlecPopUpMenu("popup");
}

ParlecTextView::~ParlecTextView()
{
  {
    // The facades are not deleted here, only marked invalid, and under the shared lock, so code
    // that holds this lock while testing fValid sees either a live view or a false flag.
    std::lock_guard<std::mutex> hold(parlec_facades_lock());
    for (ParlecAddOnTextView* facade : fFacades)
      facade->fValid = false;
    fFacades.clear();
  }
  clear_hyper_links();
  clear_loopers();
  // Quit has to be called with the picker locked, so a failed Lock leaves the picker alone.
  if (color_picker != nullptr && color_picker->Lock())
    color_picker->Quit();
  delete link_menu;
  delete save_panel;
  delete save_directory;
}

void ParlecTextView::AttachedToWindow()
{
  ParlecAddressHeaderTextView::AttachedToWindow();
  // The test keeps a view that is attached a second time from getting each item twice.
  if (link_menu->CountItems() == 0) {
    link_menu->AddItem(new BMenuItem(qv_locale_string(1850, "Open…"), new BMessage('ourl')));
    // The order of the items matters: MouseDown finds the save item by its index, 1.
    link_menu->AddItem(new BMenuItem(qv_locale_string(1851, "Save…"), new BMessage('surl')));
    link_menu->AddItem(new BMenuItem(qv_locale_string(1852, "Copy to clipboard"), new BMessage('curl')));
  }
  link_menu->target = this;
}

// --- Loopers and facades -------------------------------------------------------------

void ParlecTextView::AddLooper(BLooper* looper)
{
  if (looper == nullptr)
    return;
  // The messenger is kept beside the pointer because it can tell later whether the looper still
  // exists; the bare pointer cannot.
  BMessenger messenger(nullptr, looper);
  std::lock_guard<std::mutex> hold(fLoopersLock);
  loopers.emplace_back(looper, messenger);
}

void ParlecTextView::RemoveLooper(BLooper* looper)
{
  std::lock_guard<std::mutex> hold(fLoopersLock);
  // The pointer serves only as a key and is not followed, so a looper that is already gone can be
  // removed too. One added twice loses both entries.
  loopers.erase(std::remove_if(loopers.begin(), loopers.end(),
                               [looper](const std::pair<BLooper*, BMessenger>& entry) {
                                 return entry.first == looper;
                               }),
                loopers.end());
}

int32 ParlecTextView::CountLoopers()
{
  std::lock_guard<std::mutex> hold(fLoopersLock);
  return int32(loopers.size());
}

void ParlecTextView::clear_loopers()
{
  std::vector<std::pair<BLooper*, BMessenger>> attached;
  {
    // The list is swapped out so that fLoopersLock is free while the loopers are quit. A looper
    // that called RemoveLooper on its way out would otherwise wait for a mutex held here.
    std::lock_guard<std::mutex> hold(fLoopersLock);
    attached.swap(loopers);
  }
  for (size_t i = 0; i < attached.size(); i++) {
    const BMessenger& messenger = attached[i].second;
    if (!messenger.IsValid())
      continue;
    BLooper* looper = nullptr;
    // LockTarget fails when the looper has gone since the validity test. Quit needs the lock it
    // takes, and no unlock follows because the looper ends with it.
    if (messenger.LockTarget()) {
      messenger.Target(&looper);
      if (looper != nullptr) {
        looper->Quit();
        continue;
      }
    }
  }
}

void ParlecTextView::AddFacade(ParlecAddOnTextView* facade)
{
  fFacades.push_back(facade);
}

void ParlecTextView::RemoveFacade(ParlecAddOnTextView* facade)
{
  fFacades.erase(std::remove(fFacades.begin(), fFacades.end(), facade), fFacades.end());
}

// Selects between two offsets given in either order, so callers can pass the fixed end and the
// moving end as they have them: (30, 12) selects 12 to 30.
void ParlecTextView::select_text(int32 a, int32 b)
{
  Select(std::min(a, b), std::max(a, b));
}

// --- Keys ----------------------------------------------------------------------------

uint32 ParlecTextView::KeyModifiers()
{
  return modifiers();
}

// Scrolls by the visible height and puts the caret near the top of what is then shown. With
// `shift` the selection runs from its old start to that place instead, unless `caret_only` is set,
// as it is for Space.
void ParlecTextView::PageScroll(bool up, bool shift, bool caret_only)
{
  const BRect bounds = Bounds();
  const float top = bounds.top;
  const float height = TextRect().bottom - TextRect().top;
  int32 step = int32(bounds.bottom - top);
  if (up)
    step = -step;
  // The limits are the text's top and its height: a page of 400 up from 300 stops at 0, not at
  // -100.
  float y = std::max(0.0f, std::min(top + float(step), height));
  ScrollTo(0, y);
  int32 start = 0, end = 0;
  GetSelection(&start, &end);
  // The bounds are read again because ScrollTo has moved them; the 10 units down land inside the
  // first lines rather than on the edge.
  const int32 offset = OffsetAt(BPoint(Bounds().left, Bounds().top + 10));
  if (shift && !caret_only)
    select_text(start, offset);
  else
    Select(offset, offset);
}

// Chooses by the first byte of the key. In an editable text the arrows and Space go to BTextView
// or to the word moves; in a read-only one Up, Down and Space scroll instead of moving a caret.
// Only the branches that type characters through to `remark` recolour the line.
void ParlecTextView::KeyDown(const char* bytes, int32 numBytes)
{
  if (bytes == nullptr || numBytes <= 0)
    return;
  const uint32 mods = KeyModifiers();
  const bool shift = (mods & B_SHIFT_KEY) != 0;
  const bool control = (mods & B_CONTROL_KEY) != 0;
  const bool editable = IsEditable();
  int32 sel_start = 0, sel_end = 0;
  GetSelection(&sel_start, &sel_end);
  const BRect bounds = Bounds();
  const float line_height = LineHeight(0);
  const bool shown_to_end = float(CountLines()) * line_height <= bounds.bottom;
  auto remark = [this]() { marque_reply(CurrentLine(), true); };

  switch (bytes[0]) {
    case B_HOME: {
      if (control) {
        if (shift)
          select_text(0, sel_start);
        else
          Select(0, 0);
        ScrollToSelection();
      } else {
        // GoToLine puts the caret at the line's start, and reading the selection back is how that
        // offset is learnt. The old end, needed for Shift, was saved before the switch.
        GoToLine(CurrentLine());
        if (shift) {
          int32 line_start = 0, ignored = 0;
          GetSelection(&line_start, &ignored);
          select_text(line_start, sel_end);
        }
      }
      return;
    }
    case B_END: {
      const int32 length = TextLength();
      int32 target = length;
      if (!control) {
        const int32 line = CurrentLine();
        // One before the next line's start keeps the caret on this line, in front of its line
        // feed. The last line has no next one and keeps the text's length as its target.
        if (line < CountLines() - 1)
          target = OffsetAt(line + 1) - 1;
      }
      if (shift)
        select_text(sel_start, target);
      else
        Select(target, target);
      if (control)
        ScrollToSelection();
      return;
    }
    case B_TAB: {
      if (editable && !shift) {
        int32 count = preferences != nullptr ? preferences->tab_length : 4;
        // The limits guard the string built next: a setting of 0 still types one space, and one of
        // 1000 types 64.
        count = std::max<int32>(1, std::min<int32>(count, 64));
        std::string spaces(size_t(count), ' ');
        BTextView::KeyDown(spaces.c_str(), count);
        remark();
        return;
      }
      // Tab leaves the view when it cannot type here: with Shift, or in a read-only text, the host
      // gadget gets it.
      if (host_gadget != nullptr && (!editable || shift))
        host_gadget->KeyDown("\t", shift ? B_SHIFT_KEY : 0, 0);
      return;
    }
    case B_PAGE_UP:
      if (bounds.top != 0)
        PageScroll(true, shift, false);
      return;
    case B_PAGE_DOWN:
      if (!shown_to_end)
        PageScroll(false, shift, false);
      return;
    case B_LEFT_ARROW:
      if (editable && control) {
        // The move starts at the selection's start, and Shift keeps its end, so the selection
        // grows to the left.
        int32 target = parlec_word_left(Text(), TextLength(), sel_start);
        if (shift)
          select_text(target, sel_end);
        else
          Select(target, target);
        ScrollToSelection();
        return;
      }
      BTextView::KeyDown(bytes, numBytes);
      return;
    case B_RIGHT_ARROW:
      if (editable && control) {
        bool stopped = false;
        int32 target = parlec_word_right(Text(), TextLength(), sel_end, &stopped);
        if (stopped && shift)
          select_text(sel_start, target);
        else
          Select(target, target);
        ScrollToSelection();
        return;
      }
      BTextView::KeyDown(bytes, numBytes);
      return;
    case B_UP_ARROW:
      if (editable) {
        BTextView::KeyDown(bytes, numBytes);
      } else if (bounds.top != 0) {
        ScrollTo(0, std::max(0.0f, bounds.top - line_height));
      }
      return;
    case B_DOWN_ARROW:
      if (editable) {
        BTextView::KeyDown(bytes, numBytes);
      } else if (!shown_to_end) {
        ScrollTo(0, std::min(bounds.top + line_height, TextRect().bottom - TextRect().top));
      }
      return;
    case B_SPACE:
      if (editable) {
        BTextView::KeyDown(bytes, numBytes);
        return;
      }
      if (shown_to_end) {
        // At the end of a read-only text Space no longer scrolls but tells the window, which is
        // how the view reports that the text has been read through.
        if (Window() != nullptr && end_message != kNoMessage)
          Window()->PostMessage(end_message);
        return;
      }
      PageScroll(false, false, true);
      return;
    default:
      BTextView::KeyDown(bytes, numBytes);
      remark();
      return;
  }
}

// --- Quote colouring -----------------------------------------------------------------

void ParlecTextView::ColourRange(int32 from, int32 to, rgb_color colour)
{
  parlec_colour_range(this, from, to, colour);
}

bool ParlecTextView::test_quoting_char(char c)
{
  return parlec_is_quoting_char(c, QuotingChars());
}

int32 ParlecTextView::test_quoting_char_ligne(const char* line)
{
  return parlec_quote_level(line, QuotingChars());
}

// Copies the text from `offset` up to the next line feed, or to the end of the text. It goes by
// line feeds and not by the lines as wrapped on screen; an offset outside the text gives an empty
// string.
void ParlecTextView::get_line(int32 offset, String* line)
{
  const int32 length = TextLength();
  if (offset < 0 || offset >= length) {
    *line = "";
    return;
  }
  const char* text = Text();
  const void* feed = memchr(text + offset, '\n', size_t(length - offset));
  const int32 end = feed != nullptr ? int32(static_cast<const char*>(feed) - text) : length;
  line->Set(text + offset, uint32(end - offset));
}

// Recolours the whole text: first back to the text colour, then the quoted lines over it. The
// selection is saved first and set again at the end.
void ParlecTextView::marque_reply()
{
  int32 start = 0, end = 0;
  GetSelection(&start, &end);
  const int32 length = TextLength();
  // A text with styles of its own skips the reset, which would wipe out its colours; its quoted
  // lines are still coloured below.
  if (!contient_enriched_text() && length > 1) {
    ColourRange(0, length - 1, TextColour());
    Invalidate();
  }
  std::vector<std::pair<std::pair<int32, int32>, rgb_color>> spans;
  const char* text = Text();
  for (const ParlecQuotedLine& line : parlec_find_quoted_lines(text, length, QuotingChars())) {
    const rgb_color colour = QuotedColour(line.level);
    // Lines of one level that follow each other make one span, their line
    // ends included: a long quotation stays a few runs.
    if (!spans.empty()) {
      auto& last = spans.back();
      const rgb_color& was = last.second;
      // `gap` is the offset of the line feed after the last span. For "> a\n> b" the lines are [0,
      // 3) and [4, 7): the gap is 3, 3 + 1 is the next start, and both become [0, 7). Colours are
      // compared, not levels, so levels 4 and 6 join as well.
      const int32 gap = last.first.second;
      if (was.red == colour.red && was.green == colour.green && was.blue == colour.blue &&
          was.alpha == colour.alpha && gap + 1 == line.start && gap >= 0 && gap < length && text[gap] == '\n') {
        last.first.second = line.end;
        continue;
      }
    }
    spans.push_back({{line.start, line.end}, colour});
  }
  ApplyColourSpans(this, spans);
  Select(start, end);
}

// Recolours one line, as after a typed character. GoToLine is used to learn where the line starts,
// which moves the selection; `keep_selection` puts the old one back, and without it the caret ends
// at the line's end.
void ParlecTextView::marque_reply(int32 line, bool keep_selection)
{
  if (preferences != nullptr && preferences->colored_text_read == 0)
    return;
  int32 kept_start = 0, kept_end = 0;
  if (keep_selection)
    GetSelection(&kept_start, &kept_end);
  GoToLine(line);
  int32 start = 0, ignored = 0;
  GetSelection(&start, &ignored);
  int32 end = line < CountLines() - 1 ? OffsetAt(line + 1) - 1 : TextLength();
  if (end < 1)
    end = 1;
  if (start < end) {
    // A quoted line takes its level's colour even when styled. An unquoted one goes back to the
    // text colour only when it has no style of its own, as when its '>' has just been deleted and
    // the quoted colour is left over.
    const bool styled = contient_enriched_text(start, end);
    String text;
    get_line(start, &text);
    const int32 level = test_quoting_char_ligne(text.Text());
    if (level >= 0) {
      ColourRange(start, end, QuotedColour(level));
    } else if (!styled) {
      ColourRange(start, end, TextColour());
    }
  }
  if (keep_selection)
    Select(kept_start, kept_end);
  else
    Select(end, end);
}

// --- Links ---------------------------------------------------------------------------

void ParlecTextView::clear_hyper_links()
{
  hyper_links.MakeEmpty(true);
}

// Rebuilds the link list from the present text and colours the links. The old list is emptied
// first, or each link would stand in it twice.
void ParlecTextView::parse_hyper_links()
{
  clear_hyper_links();
  String text(Text(), uint32(TextLength()));
  for (const ParlecLinkRange& range : parlec_scan_links(text)) {
    std::string link(text.Text() + range.start, size_t(range.end - range.start));
    hyper_links.AddItem(new ParlecHyperLink(range.start, range.end, range.kind, link.c_str()));
  }
  display_hyper_links();
}

// Adds the links of one prefix to those already listed. It does not colour them:
// display_hyper_links has to be called afterwards.
void ParlecTextView::parse_an_hyper_links(const char* prefix, int32 kind, bool three_byte_text)
{
  String text(Text(), uint32(TextLength()));
  std::vector<ParlecLinkRange> ranges;
  for (int32 i = 0; i < hyper_links.CountItems(); i++) {
    ParlecHyperLink* link = hyper_links.LinkAt(i);
    ranges.push_back({link->start, link->end, link->kind});
  }
  // The known ranges go in first so that the scan can test new links against them; what lies past
  // this count is new and becomes link objects.
  const size_t known = ranges.size();
  parlec_scan_one_prefix(text, prefix, kind, three_byte_text, &ranges);
  for (size_t i = known; i < ranges.size(); i++) {
    std::string link(text.Text() + ranges[i].start, size_t(ranges[i].end - ranges[i].start));
    hyper_links.AddItem(new ParlecHyperLink(ranges[i].start, ranges[i].end, kind, link.c_str()));
  }
}

bool ParlecTextView::verifier_conflit(int32 start, int32 end)
{
  std::vector<ParlecLinkRange> ranges;
  for (int32 i = 0; i < hyper_links.CountItems(); i++) {
    ParlecHyperLink* link = hyper_links.LinkAt(i);
    ranges.push_back({link->start, link->end, link->kind});
  }
  return parlec_verifier_conflit(ranges, start, end);
}

void ParlecTextView::display_hyper_links()
{
  // The links in the order of the text (the scan finds them so; links
  // added one prefix at a time may come later).
  std::vector<std::pair<std::pair<int32, int32>, rgb_color>> spans;
  for (int32 i = 0; i < hyper_links.CountItems(); i++) {
    ParlecHyperLink* link = hyper_links.LinkAt(i);
    spans.push_back({{link->start, link->end}, LinkColour(link->kind)});
  }
  // ApplyColourSpans walks forward only and would drop a span that comes too late: after [40, 50),
  // a span [5, 9) would be clipped to nothing.
  std::sort(spans.begin(), spans.end(),
            [](const auto& a, const auto& b) { return a.first.first < b.first.first; });
  ApplyColourSpans(this, spans);
}

// Finds the link covering an offset; the end is outside, so offset 9 is not in a link [5, 9).
// `index` is written only when a link is found.
ParlecHyperLink* ParlecTextView::HyperLinkAt(int32 offset, int32* index)
{
  for (int32 i = 0; i < hyper_links.CountItems(); i++) {
    ParlecHyperLink* link = hyper_links.LinkAt(i);
    if (link->start <= offset && offset < link->end) {
      if (index != nullptr)
        *index = i;
      return link;
    }
  }
  return nullptr;
}

void ParlecTextView::ShowLinkMenu(BPoint screen)
{
  BRect click(screen.x - 5, screen.y - 5, screen.x + 5, screen.y + 5);
  (void)click;
  link_menu->Go(screen, true, true, false);
}

void ParlecTextView::DragLink(int32 index)
{
  ParlecHyperLink* link = hyper_links.LinkAt(index);
  if (link == nullptr)
    return;
  String url;
  link->URL(&url);
  BBitmap* picture = generate_bitmap(icone_URL, url.Text(), nullptr);
  BMessage drag('PGET');
  // The drag carries the link's place in the list, not its address, so the receiver can resolve it
  // only while the list is unchanged.
  drag.AddInt32("index_url", index);
  // DragMessage takes over the bitmap, so it is not deleted here. Without one a plain rectangle is
  // dragged.
  if (picture != nullptr)
    DragMessage(&drag, picture, B_OP_ALPHA, BPoint(10, 10), this);
  else
    DragMessage(&drag, BRect(0, 0, 20, 20), this);
}

// A press outside the links is left to the base class. On a link, the secondary button alone opens
// the menu; otherwise the press opens the link if it proves a click and starts a drag if not.
void ParlecTextView::MouseDown(BPoint where)
{
  const uint32 buttons = PressedButtons();
  int32 index = -1;
  ParlecHyperLink* link = HyperLinkAt(OffsetAt(where), &index);
  if (link == nullptr) {
    ParlecAddressHeaderTextView::MouseDown(where);
    return;
  }
  if (buttons == B_SECONDARY_MOUSE_BUTTON) {
    BPoint pointer = where;
    uint32 ignored = 0;
    ReadMouse(&pointer, &ignored);
    ConvertToScreen(&pointer);
    if (BMenuItem* save = link_menu->ItemAt(1))
      save->SetEnabled(link->kind == kParlecLinkWeb || link->kind == kParlecLinkSecureWeb);
    for (int32 i = 0; i < link_menu->CountItems(); i++) {
      BMessage* message = link_menu->ItemAt(i)->Message();
      if (message == nullptr)
        continue;
      // The menu's messages are used again at each press. Without the removal AddInt32 would
      // append a second value, and a lookup of the first would still find the earlier link.
      message->RemoveName("index_url");
      message->AddInt32("index_url", index);
    }
    ShowLinkMenu(pointer);
    return;
  }
  if (WaitForClick(where, 20000))
    link->Open();
  else
    DragLink(index);
}

void ParlecTextView::MouseMoved(BPoint where, uint32 transit, const BMessage* drag)
{
  if (HyperLinkAt(OffsetAt(where)) != nullptr) {
    if (be_app != nullptr)
      be_app->SetCursor(B_HAND_CURSOR);
    // Returning before the base method gives it no chance to replace the hand with its own cursor.
    return;
  }
  ParlecAddressHeaderTextView::MouseMoved(where, transit, drag);
}

// --- Find ----------------------------------------------------------------------------

int32 ParlecTextView::recherche(bool* found, int32 start)
{
  String text(Text(), uint32(TextLength()));
  return parlec_find_text(text, search_text.Text(), start, case_sensitive, entire_word, found);
}

// Null options search on from the last match. With options, only the fields present replace the
// stored settings, and the search starts at the beginning of the text.
void ParlecTextView::recherche(BMessage* options)
{
  int32 start = search_offset;
  if (options != nullptr) {
    const char* text = nullptr;
    if (options->FindString("texte", &text) == B_OK && text != nullptr)
      search_text = text;
    int8 flag = 0;
    if (options->FindInt8("case_sensitive", &flag) == B_OK)
      case_sensitive = flag != 0;
    if (options->FindInt8("entire_word", &flag) == B_OK)
      entire_word = flag != 0;
    start = -1;
  }
  const int32 length = int32(search_text.Length());
  bool found = false;
  int32 pos = recherche(&found, start);
  if (found) {
    Select(pos, pos + length);
    ScrollToSelection();
    // The next search starts behind this match, so it does not find it again.
    search_offset = pos + length;
    return;
  }
  // Nothing was found from the start offset, so the search wraps round to the top once. In "ab cd
  // ab" the matches of "ab" are 0, then 6, and the third search, from 8, comes back to 0.
  pos = recherche(&found, 0);
  // After a failure this stores -1, which the next search takes as the beginning.
  search_offset = pos;
  if (found) {
    Select(pos, pos + length);
    search_offset = pos + length;
    ScrollToSelection();
    return;
  }
  Select(-1, -1);
}

// --- Paste and undo ------------------------------------------------------------------

int32 parlec_quote_lines(String* text, int32 width, bool empty_lines, int32 charset)
{
  // The quoting drops the text's last line end: a text that ended with one
  // gets it back (the line after an insertion stays a line of its own), and
  // one without gets no lone quote line.
  const bool line_end = text->Length() > 0 && text->Text()[text->Length() - 1] == '\n';
  // "a" and "a\n" thus both reach the quoting as "a\n", and only the second gets its line feed
  // back.
  if (!line_end)
    *text += "\n";
  const int32 inserted = text->cree_reply(width, '>', true, empty_lines, charset);
  if (line_end)
    *text += "\n";
  return inserted;
}

void ParlecTextView::Paste(BClipboard* clipboard, bool as_quotation)
{
  if (clipboard == nullptr)
    clipboard = be_clipboard;
  if (!as_quotation) {
    BTextView::Paste(clipboard);
    marque_reply();
    return;
  }
  // The data found belongs to the clipboard's message, so the lock is held until the text has been
  // copied and inserted.
  if (clipboard != nullptr && clipboard->Lock()) {
    const void* data = nullptr;
    ssize_t size = 0;
    BMessage* clip = clipboard->Data();
    if (clip != nullptr && clip->FindData("text/plain", B_MIME_TYPE, &data, &size) == B_OK && size >= 0) {
      String text(static_cast<const char*>(data), uint32(size));
      const int32 width = preferences != nullptr ? preferences->line_length : 78;
      const bool empty_lines = preferences != nullptr && preferences->quote_empty_lines != 0;
      parlec_quote_lines(&text, width, empty_lines, int32(charset));
      int32 start = 0, end = 0;
      GetSelection(&start, &end);
      // The quotation goes in at the selection's start and does not replace the selected text.
      Insert_bloc(text.Text(), start);
      marque_reply();
      if (Window() != nullptr)
        Window()->PostMessage('modi');
    }
    clipboard->Unlock();
  }
  marque_reply();
}

void ParlecTextView::Paste(BClipboard* clipboard)
{
  if (clipboard == nullptr)
    clipboard = be_clipboard;
  if (clipboard == nullptr || !clipboard->Lock())
    return;
  BMessage* data = clipboard->Data();
  const bool empty = data == nullptr || data->IsEmpty();
  // The lock serves only the test for emptiness and is given back before BTextView::Paste, which
  // locks the clipboard itself.
  clipboard->Unlock();
  if (empty)
    return;
  BTextView::Paste(clipboard);
  marque_reply();
}

void ParlecTextView::Undo(BClipboard* clipboard)
{
  BTextView::Undo(clipboard);
  // An undo can change text anywhere, so the whole text is recoloured and not just the current
  // line.
  marque_reply();
}

// --- Enriched text -------------------------------------------------------------------

BFont ParlecTextView::PreferredFont() const
{
  if (preferences == nullptr)
    return *be_plain_font;
  return preferences->get_font(charset);
}

void ParlecTextView::parse_enriched_text(const char* source, String* out)
{
  if (source == nullptr || out == nullptr)
    return;
  std::vector<ParlecTextViewEnrichedTextStructure> spans;
  parlec_read_enriched(source, int32(strlen(source)), TextColour(), out, &spans);
  Insert(TextLength(), out->Text(), int32(out->Length()), nullptr);
  // The spans count from the start of `out`, so this base is right only if the view held just the
  // displayed header before the insertion. With a header of 120 bytes a span 4 to 9 lies at 124 to
  // 129.
  const int32 base = displayed_header_length;
  for (const ParlecTextViewEnrichedTextStructure& span : spans) {
    const int32 from = base + span.debut_nouveau;
    const int32 to = base + span.fin_nouveau;
    // This also drops a span that never got an end: its -1 puts `to` before `from`.
    if (from < 0 || to <= from || to > TextLength())
      continue;
    // The runs are read afresh for each span, so one laid over an earlier span builds on the style
    // that one has set. The run at the span's start stands for the whole span.
    text_run_array* runs = RunArray(from, to);
    if (runs == nullptr)
      continue;
    if (runs->count < 1) {
      FreeRunArray(runs);
      continue;
    }
    text_run_array one;
    one.count = 1;
    one.runs[0] = runs->runs[0];
    one.runs[0].offset = 0;
    FreeRunArray(runs);
    bool changed = false;
    if (span.color) {
      one.runs[0].color = span.colour;
      changed = true;
    }
    if ((span.smaller > 0 || span.bigger > 0) && span.bigger != span.smaller) {
      // Each step is worth two points, and opposite steps cancel: three bigger and one smaller
      // take 12 to 16.
      float size = one.runs[0].font.Size() + 2.0f * float(span.bigger - span.smaller);
      one.runs[0].font.SetSize(std::max(1.0f, std::min(size, 500.0f)));
      changed = true;
    }
    const char* wanted = nullptr;
    if (span.bold && span.italic)
      wanted = "Bold Italic";
    else if (span.bold)
      wanted = "Bold";
    else if (span.italic)
      wanted = "Italic";
    if (wanted != nullptr) {
      font_family family;
      font_style style;
      one.runs[0].font.GetFamilyAndStyle(&family, &style);
      const int32 count = count_font_styles(family);
      for (int32 i = 0; i < count; i++) {
        font_style name;
        // The face is looked up by style name, without regard to case, within the run's own
        // family. A family that has no style of that name keeps its present face.
        if (get_font_style(family, i, &name) == B_OK && strcasecmp(name, wanted) == 0) {
          one.runs[0].font.SetFamilyAndStyle(family, name);
          changed = true;
          break;
        }
      }
    }
    if (changed)
      SetRunArray(from, to, &one);
  }
}

void ParlecTextView::encode_enriched_text(String* out)
{
  *out = "";
  const int32 length = TextLength();
  text_run_array* runs = RunArray(0, std::max(0, length - 1));
  if (runs == nullptr)
    return;
  const BFont preferred = PreferredFont();
  std::vector<ParlecEnrichedRun> pieces;
  for (int32 i = 0; i < runs->count; i++) {
    const text_run& run = runs->runs[i];
    const int32 from = run.offset;
    // A run holds only its start: it ends where the next begins, and the last one at the text's
    // end.
    const int32 to = i + 1 < runs->count ? runs->runs[i + 1].offset : length;
    if (to <= from)
      continue;
    ParlecEnrichedRun piece;
    piece.text.assign(Text() + from, size_t(to - from));
    piece.font_differs = FontDiffers(run.font, preferred);
    piece.size_difference = run.font.Size() - preferred.Size();
    font_family family;
    font_style style;
    run.font.GetFamilyAndStyle(&family, &style);
    piece.style = style;
    piece.colour = run.color;
    pieces.push_back(piece);
  }
  FreeRunArray(runs);
  // The text colour and the five quoted colours are left out of the source, so the colouring done
  // for display does not end up in the mail as styling.
  std::vector<rgb_color> plain = {TextColour()};
  for (int32 level = 0; level < 5; level++)
    plain.push_back(QuotedColour(level));
  parlec_write_enriched(pieces, plain, out);
}

bool ParlecTextView::contient_enriched_text(int32 start, int32 end)
{
  text_run_array* runs = RunArray(start, end);
  if (runs == nullptr)
    return false;
  bool styled = false;
  // Two runs already mean styling, whatever it is that differs; only a single run is compared with
  // the preferred font and the plain colours.
  if (runs->count >= 2)
    styled = true;
  else if (runs->count == 1)
    styled = FontDiffers(runs->runs[0].font, PreferredFont()) || !PlainColour(runs->runs[0].color);
  FreeRunArray(runs);
  return styled;
}

bool ParlecTextView::contient_enriched_text()
{
  // The whole text's runs read once; a line is styled when a run starts
  // inside it or when the run covering it is styled.
  const int32 length = TextLength();
  if (length == 0)
    return false;
  text_run_array* runs = RunArray(0, length);
  if (runs == nullptr)
    return false;
  const BFont preferred = PreferredFont();
  std::vector<int32> starts;
  std::vector<bool> styled_run;
  for (int32 i = 0; i < runs->count; i++) {
    starts.push_back(runs->runs[i].offset);
    styled_run.push_back(FontDiffers(runs->runs[i].font, preferred) || !PlainColour(runs->runs[i].color));
  }
  FreeRunArray(runs);
  const int32 lines = CountLines();
  for (int32 line = 0; line < lines; line++) {
    const int32 start = OffsetAt(line);
    int32 end = line < lines - 1 ? OffsetAt(line + 1) - 1 : length;
    if (end < 1)
      end = 1;
    if (start >= end)
      continue;
    auto first = std::upper_bound(starts.begin(), starts.end(), start);
    // The run covering the line is the one before the first that starts after it. With runs at 0,
    // 10 and 25 and a line from 12 to 30 that is run 1, and the run at 25 makes the line a styled
    // one.
    size_t run = size_t(first - starts.begin());
    run = run > 0 ? run - 1 : 0;
    // The test is strict, so a run starting at the line feed does not count; a quoted line
    // followed by a plain one is therefore not styling.
    if (run + 1 < starts.size() && starts[run + 1] < end)
      return true;
    if (run < styled_run.size() && styled_run[run])
      return true;
  }
  return false;
}

void ParlecTextView::encode_html_text(String* out)
{
  if (out != nullptr)
    out->Set(Text(), uint32(TextLength()));
}

void ParlecTextView::parse_html_text(const char* source, String* out)
{
  if (out != nullptr)
    *out = source != nullptr ? source : "";
}

// --- Text helpers --------------------------------------------------------------------

void ParlecTextView::change_font()
{
  BFont font = PreferredFont();
  if (font.Size() == 0)
    font.SetSize(11);
  font.SetEncoding(B_UNICODE_UTF8);
  // The spacing follows the editable state at this moment, so a later MakeEditable needs another
  // call to change it.
  font.SetSpacing(IsEditable() ? B_CHAR_SPACING : B_STRING_SPACING);
  // The null colour leaves the colours of the runs alone.
  SetFontAndColor(&font, B_FONT_ALL, nullptr);
}

void ParlecTextView::Insert_bloc(const char* text)
{
  if (text != nullptr)
    Insert(TextLength(), text, int32(strlen(text)), nullptr);
}

void ParlecTextView::Insert_bloc(const char* text, int32 offset)
{
  if (text != nullptr)
    Insert(offset, text, int32(strlen(text)), nullptr);
}

void ParlecTextView::GetSelectedText(String* out)
{
  *out = "";
  int32 start = 0, end = 0;
  GetSelection(&start, &end);
  if (end > start)
    out->Set(Text() + start, uint32(end - start));
}

int32 ParlecTextView::GetSelectedTextLength()
{
  int32 start = 0, end = 0;
  GetSelection(&start, &end);
  return end - start;
}

// Answers a range rather than selecting it: `start` is the selection's start, and `end` the end of
// the current line before its line feed, at least 1. Unless it is on the last line, the caret is
// left at the start of the next one.
void ParlecTextView::select_current_line(int32* start, int32* end)
{
  int32 selection_end = 0;
  GetSelection(start, &selection_end);
  const int32 line = CurrentLine();
  if (line < CountLines() - 1) {
    GoToLine(line + 1);
    int32 next = 0, ignored = 0;
    GetSelection(&next, &ignored);
    *end = next - 1;
  } else {
    *end = TextLength();
  }
  if (*end < 1)
    *end = 1;
}

void ParlecTextView::FrameResized(float width, float height)
{
  if (width <= 0 && height <= 0)
    return;
  ParlecAddressHeaderTextView::FrameResized(width, height);
  BRect bounds = Bounds();
  // The bounds move with scrolling, so they are taken back to the origin; otherwise a view
  // scrolled to 300 would lay out its text from 300 down. The new width makes the text wrap again.
  bounds.OffsetTo(0, 0);
  SetTextRect(bounds);
}
