/*
 * Builds the parts shared by the two account editors and checks what the user typed in them. An
 * editor fills its signature page and bottom row first, then passes the finished root gadget to
 * install_content and shows the window with show_editor. The add_* functions hand back plain
 * structs of pointers to gadgets that are already placed in the tree. The text checks work on
 * copies and report through a bool and an out parameter, so the caller decides whether to call
 * refuse.
 */
#include "ParlecAccountEditing.h"

#include <string.h>

#include "List.h"
#include "ParlecSignatures.h"
#include "ParlecWidgets.h"
#include "ParlecWrappers.h"
#include "QVAlert.h"
#include "QVContainer.h"
#include "QVLocale.h"
#include "QVSpinBox.h"
#include "Window.h"

AccountHeaderEditor::AccountHeaderEditor()
    : QVBTextView(new BTextView(BRect(0, 0, 350, 150), nullptr, BRect(2, 2, 300, 100),
                                B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE),
                  nullptr, 0) {
  // Equal minimum and maximum pin the size at 350 by 100, so a layout can neither stretch nor
  // shrink the editor.
  SetUserMinSize(QVPoint<int32>(350, 100));
  SetUserMaxSize(QVPoint<int32>(350, 100));
}

void AccountHeaderEditor::Insert_bloc(const char* text) {
  BTextView* view = GetView();
  // Inserting at TextLength appends wherever the caret is. A null text is not allowed, because
  // strlen reads it.
  view->Insert(view->TextLength(), text, int32(strlen(text)));
}

namespace account_editing {

// "X-A: 1\nab\nfoo" gives "X-A: 1\nfoo\n" and false: "ab" has two bytes and is dropped, while
// "foo" is kept but has no colon. An empty text gives an empty result and true.
bool check_headers(const char* text, String* kept) {
  bool valid = true;
  *kept = "";
  // The list holds bare char arrays, which BList does not free; the loop deletes each one, skipped
  // lines included.
  BList lines;
  String(text).transforme_liste(&lines, "\n");
  for (int32 i = 0; i < lines.CountItems(); i++) {
    char* line = static_cast<char*>(lines.ItemAt(i));
    if (strlen(line) > 2) {
      *kept += line;
      *kept += "\n";
      const char* colon = strchr(line, ':');
      if (colon == nullptr) {
        valid = false;
      } else {
        // A header value holds 7-bit text on one line: anything else would
        // reach the server as broken or as further header lines.
        for (const char* c = colon + 1; *c != 0; c++)
          if (static_cast<unsigned char>(*c) > 0x7F || *c == '\r') valid = false;
      }
    }
    delete[] line;
  }
  // A bad line does not stop the loop, so `kept` holds all the long lines even when the answer is
  // false.
  return valid;
}

void fill_signatures(ParlecCycle* cycle) {
  // Clearing first lets the choice be filled again later without doubling its entries.
  cycle->ClearLabels();
  cycle->AddLabel("None");
  if (liste_signatures == nullptr) return;
  // Filled under the list's lock: the signature windows change it meanwhile.
  std::lock_guard<SignaturesList> hold(*liste_signatures);
  const int32 count = count_signatures();
  if (count <= 0) return;
  cycle->AddLabel("Random");
  for (int32 i = 0; i < count; i++)
    if (SignatureData* signature = get_signature(i)) cycle->AddLabel(signature->nom.Text());
}

bool current_label(ParlecCycle* cycle, String* out) {
  char buffer[256];
  if (!cycle->GetLabel(cycle->CurrentSelection(), buffer)) return false;
  // The last byte is forced to zero, so the copy below ends inside the buffer even for a label
  // that fills it.
  buffer[sizeof buffer - 1] = 0;
  *out = buffer;
  return true;
}

QVSpinBox* spin(float minimum, float maximum) {
  auto* field = new QVSpinBox(nullptr, 0);
  field->SetMinValue(minimum);
  field->SetMaxValue(maximum);
  return field;
}

QVControl* filler() { return new QVControl(nullptr, 0); }

QVControl* group(long orientation) {
  auto* g = new QVControl(nullptr, 0);
  g->SetOrientation(orientation);
  g->SetAlignment(1);
  return g;
}

void refuse(const char* text) {
  auto* alert = new QVAlert(text, qv_locale_string(1, "OK"), nullptr, nullptr, nullptr, nullptr);
  alert->Go();
}

SignaturePage add_signature_page(ParlecGroup* page, BHandler* target, const char* label,
                                  const char* onNew, const char* onReplies) {
  // Three columns: the choice, then each box, on rows of their own.
  page->SetColumns(3);
  QVControl* row = group(0);
  row->AddChild(new ParlecLabel(label, 1), nullptr);
  SignaturePage gadgets;
  gadgets.signature = new ParlecCycle('MESI', target);
  row->AddChild(gadgets.signature, nullptr);
  page->AddChild(row, nullptr);
  // Cells fill from left to right, three to a row: the choice takes cell 0, the first box cell 3
  // and the second cell 6, with fillers between them.
  page->AddChild(filler(), nullptr);
  page->AddChild(filler(), nullptr);
  gadgets.on_new = new ParlecCheckBox(onNew, 0, nullptr);
  page->AddChild(gadgets.on_new, nullptr);
  page->AddChild(filler(), nullptr);
  page->AddChild(filler(), nullptr);
  gadgets.on_replies = new ParlecCheckBox(onReplies, 0, nullptr);
  page->AddChild(gadgets.on_replies, nullptr);
  page->AddChild(filler(), nullptr);
  fill_signatures(gadgets.signature);
  return gadgets;
}

BottomRow add_bottom_row(QVControl* root, BHandler* target, const char* nameLabel) {
  QVControl* bottom = group(0);
  root->AddChild(bottom, nullptr);
  bottom->AddChild(filler(), nullptr);
  BottomRow row;
  row.account_name = new ParlecLabeledString(nameLabel, "account name");
  row.account_name->SetWeight(QVPoint<int32>(200, 100));
  bottom->AddChild(row.account_name, nullptr);
  row.cancel = new ParlecButton(qv_locale_string(2, "Cancel"), 'caad', target, true, true);
  row.ok = new ParlecButton(qv_locale_string(1, "OK"), 'okad', target, true, true);
  bottom->AddChild(row.cancel, nullptr);
  bottom->AddChild(row.ok, nullptr);
  return row;
}

void install_content(BWindow* window, QVControl* root) {
  auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 350), "view");
  container->SetContent(root);
  window->AddChild(container);
}

void show_editor(BWindow* window, ParlecLabeledString* accountName) {
  window->Show();
  // A window that has been shown runs in its own thread, so its views are touched under its lock;
  // if the lock fails, the focus is left alone.
  if (window->Lock()) {
    accountName->TextObject()->MakeFocus(true);
    window->Unlock();
  }
}

}  // namespace account_editing
