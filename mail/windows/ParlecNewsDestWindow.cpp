/*
 * Completes typed newsgroup names against the cached groups and asks the user when the match is
 * not clear. Leaving the field or pressing Enter or Tab leads to auto_complete, which rebuilds the
 * text entry by entry and opens a ParlecNewsDestWindow where it needs a choice. Two flags steer
 * this: completed says the text needs no more work, and no_blur_completion keeps a loss of focus
 * from starting it. The chooser is filled with AddEntry, then Go waits for the answer and ends the
 * window, so a chooser serves one question.
 */
#include "ParlecNewsDestWindow.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "AppDefs.h"
#include "InterfaceDefs.h"
#include "Message.h"
#include "ParlecBitmap.h"
#include "ParlecDestString.h"
#include "ParlecDestWindow.h"
#include "ParlecGlobals.h"
#include "ParlecNewsGroupList.h"
#include "ParlecNewsList.h"

namespace {

const char* GroupName(const ParlecNewsGroupListItem* group)
{
  return group != nullptr && group->nom.Text() != nullptr ? group->nom.Text() : "";
}

int32 CompareColumn(const QVListItem* a, const QVListItem* b, bool ascending, uint32 id)
{
  auto* left = static_cast<const ParlecNewsDestListViewItem*>(a);
  auto* right = static_cast<const ParlecNewsDestListViewItem*>(b);
  // A row without a group compares equal to every other, whichever column is sorted.
  if (left->newsgroup == nullptr || right->newsgroup == nullptr)
    return 0;
  int32 result = strcasecmp(left->ColumnText(id), right->ColumnText(id));
  return ascending ? result : -result;
}

}  // namespace

// --- The field ------------------------------------------------------------------------------

ParlecNewsString::ParlecNewsString() : QVString(nullptr, 0), completed(false), no_blur_completion(false)
{
  SetMessage('modi');
  SetKeyInvoke(true);
}

void ParlecNewsString::AddEntry(const char* group)
{
  std::string text = Text();
  if (!text.empty())
    text += ",";
  text += group != nullptr ? group : "";
  SetText(text.c_str(), true);
  // The new group has not been looked up yet, so the next completion must go through the text
  // again.
  completed = false;
}

void ParlecNewsString::GetSelectedText(String* out)
{
  parlec_field_selected_text(this, out);
}

void ParlecNewsString::Hide(bool hidden)
{
  if (hidden == IsHidden())
    return;
  QVString::Hide(hidden);
}

void ParlecNewsString::FocusChanged(bool focused)
{
  // Gaining focus sets the flag and typing a character clears it in KeyDown, so entering and
  // leaving the field without a key press opens no chooser.
  if (focused)
    no_blur_completion = true;
  else if (!no_blur_completion)
    auto_complete(false);
  QVString::FocusChanged(focused);
}

bool ParlecNewsString::MessageDropped(BMessage*, QVPoint<int32>)
{
  return false;
}

bool ParlecNewsString::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes == nullptr || bytes[0] == 0)
    return QVString::KeyDown(bytes, modifiers, key);
  if ((modifiers & B_COMMAND_KEY) != 0) {
    // The clipboard is changed before the base class sees the key, so the paste takes the text as
    // this call left it.
    if (bytes[0] == 'V' || bytes[0] == 'v')
      parlec_clipboard_strip_prefix("news:");
    return QVString::KeyDown(bytes, modifiers, key);
  }
  switch (bytes[0]) {
    case B_ENTER:
    case B_TAB: {
      // The flag is set first so that a loss of focus while the key is handled does not start a
      // second completion, for instance after a cancelled chooser. Enter is passed on as a tab
      // character, so both keys have the same effect in the base class.
      no_blur_completion = true;
      if (Text()[0] != 0)
        auto_complete(false);
      bool taken = QVString::KeyDown("\t", modifiers, key);
      no_blur_completion = false;
      return taken;
    }
    // Backspace and Delete take one character and leave the flags.
    case B_BACKSPACE:
    case B_DELETE:
    case B_HOME:
    case B_END:
    case B_PAGE_UP:
    case B_PAGE_DOWN:
    case B_LEFT_ARROW:
    case B_RIGHT_ARROW:
    case B_UP_ARROW:
    case B_DOWN_ARROW:
      return QVString::KeyDown(bytes, modifiers, key);
    default:
      completed = false;
      no_blur_completion = false;
      return QVString::KeyDown(bytes, modifiers, key);
  }
}

// An entry without a match stays as typed, a single match replaces it, and several open the
// chooser. With entries "misc" and "lin", no match for the first and only comp.os.linux for the
// second, the text becomes "misc,comp.os.linux". With force, a single match is also put to the
// user, but a field already marked completed returns at once even then.
bool ParlecNewsString::auto_complete(bool force)
{
  if (completed)
    return true;
  std::string text = Text();
  if (text.empty())
    return completed;
  std::string result;
  bool cancelled = false;
  for (const std::string& entry : parlec_field_entries(text.c_str())) {
    if (!result.empty())
      result += ",";
    ParlecNewsDestList candidates;
    if (liste_news_cache != nullptr) {
      liste_news_cache->recherche(entry.c_str(), &candidates, true);
      liste_news_cache->recherche(entry.c_str(), &candidates, false);
    }
    const int32 count = candidates.CountItems();
    if (count == 0) {
      result += entry;
    } else if (count == 1 && !force) {
      result += candidates.Entry(0)->nom.Text();
    } else {
      auto* chooser = new ParlecNewsDestWindow;
      for (int32 i = 0; i < count; i++) {
        ParlecNewsDestListItem* item = candidates.Entry(i);
        chooser->AddEntry(item->group, item->server.Text(), item->exact);
      }
      String chosen;
      ParlecNewsGroupListItem* group = nullptr;
      if (chooser->Go(parlec_field_chooser_point(this), entry.c_str(), &chosen, &group))
        result += chosen.Text() != nullptr ? chosen.Text() : "";
      else
        cancelled = true;
    }
  }
  SetText(result.c_str(), true);
  // A cancelled chooser leaves the field open, so a later Enter, Tab or loss of focus can ask
  // again.
  completed = !cancelled;
  return completed;
}

// --- The chooser ----------------------------------------------------------------------------

ParlecNewsDestListViewItem::ParlecNewsDestListViewItem(ParlecNewsGroupListItem* group, const char* server,
                                                       bool complete_)
    : newsgroup(group),
      serveur(server != nullptr ? server : ""),
      complete(complete_),
      text_style(parlec_chooser_row_style(complete_)),
      baseline(0)
{
}

const char* ParlecNewsDestListViewItem::ColumnText(uint32 id) const
{
  if (id == 0)
    return GroupName(newsgroup);
  if (id == 1)
    return serveur.Text() != nullptr ? serveur.Text() : "";
  return "";
}

bool ParlecNewsDestListViewItem::MouseDown(QVPoint<int32> where, uint32 buttons, int32 clicks)
{
  if (buttons != B_PRIMARY_MOUSE_BUTTON)
    return true;
  return QVListItem::MouseDown(where, buttons, clicks);
}

void ParlecNewsDestListViewItem::MouseHold(QVPoint<int32>, uint32) {}

void ParlecNewsDestListViewItem::RenderSetup(QVControl* target)
{
  // Sets the baseline that DrawItem uses; until this has run it is 0.
  SetHeight(parlec_chooser_row_height(target, &baseline));
}

void ParlecNewsDestListViewItem::DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
                                          QVListColumn* column, int32 flags)
{
  DrawBackground(target, cell, origin, flags);
  target->SetHighPen(QV_PEN_TEXT);
  if (column != nullptr)
    parlec_chooser_draw_cell(target, cell, column->ID(), icone_person, ColumnText(column->ID()), Height(),
                             baseline, &text_style);
}

static int32 compare_mail_nom(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return CompareColumn(a, b, ascending, 0);
}

static int32 compare_mail_serveur(const QVListItem* a, const QVListItem* b, bool ascending)
{
  return CompareColumn(a, b, ascending, 1);
}

ParlecNewsDestListViewColumn::ParlecNewsDestListViewColumn(uint32 id, const char* label)
{
  SetID(id);
  SetLabel(label);
  SetWidth(150);
  SetMinWidth(100);
  SetMaxWidth(300);
}

void ParlecNewsDestListViewColumn::Sort()
{
  // Only columns 0 and 1 have a comparison function; a column with another ID leaves the order
  // alone.
  if (ListView() != nullptr && ID() < 2)
    ListView()->SortItems(ID() == 0 ? compare_mail_nom : compare_mail_serveur, SortOrder(), false, true);
}

ParlecNewsDestListView::ParlecNewsDestListView()
{
  AddColumn(new ParlecNewsDestListViewColumn(0, "Newsgroup"), -1);
  AddColumn(new ParlecNewsDestListViewColumn(1, "Server"), -1);
}

ParlecNewsDestWindow::ParlecNewsDestWindow() : ParlecChooserWindow(new ParlecNewsDestListView)
{
  list_view = static_cast<ParlecNewsDestListView*>(chooser_list);
}

void ParlecNewsDestWindow::AddEntry(ParlecNewsGroupListItem* newsgroup, const char* serveur, bool complete)
{
  const char* server = serveur != nullptr ? serveur : "";
  // Names are compared with case here, while sorting ignores it, so "Comp.test" and "comp.test" on
  // one server stay two rows. Of two equal entries the first stays, along with its complete flag.
  for (int32 i = 0; i < list_view->CountItems(); i++) {
    auto* row = static_cast<ParlecNewsDestListViewItem*>(list_view->ItemAt(i));
    if (strcmp(row->ColumnText(0), GroupName(newsgroup)) == 0 && strcmp(row->ColumnText(1), server) == 0)
      return;
  }
  list_view->AddItem(new ParlecNewsDestListViewItem(newsgroup, server, complete), -1, false);
}

bool ParlecNewsDestWindow::Go(QVPoint<int32> where, const char* typed, String* out,
                              ParlecNewsGroupListItem** newsgroup)
{
  // Wait gives the chosen row's index, or a negative number for none. The row is read under the
  // window's lock and before the quit message is posted, because the rows may go with the window;
  // callers must not use the chooser after this returns. Without a choice `out` is empty but
  // `newsgroup` is left as it was, so callers set it to null beforehand.
  int32 selected = Wait(list_view, "ParlecNewsDestWindow", where, typed);
  bool answer = false;
  if (out != nullptr)
    *out = "";
  if (Lock()) {
    if (selected >= 0) {
      auto* row = static_cast<ParlecNewsDestListViewItem*>(list_view->ItemAt(selected));
      if (out != nullptr)
        *out = GroupName(row->newsgroup);
      if (newsgroup != nullptr)
        *newsgroup = row->newsgroup;
      answer = true;
    }
    Unlock();
  }
  PostMessage(B_QUIT_REQUESTED);
  return answer;
}
