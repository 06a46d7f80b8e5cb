#include "ParlecAccountEditing.h"

#include <string.h>

#include "List.h"
#include "ParlecSignatures.h"
#include "ParlecWidgets.h"
#include "QVAlert.h"
#include "QVLocale.h"
#include "QVSpinBox.h"

AccountHeaderEditor::AccountHeaderEditor()
    : QVBTextView(new BTextView(BRect(0, 0, 350, 150), nullptr, BRect(2, 2, 300, 100),
                                B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE),
                  nullptr, 0) {
  SetUserMinSize(QVPoint<int32>(350, 100));
  SetUserMaxSize(QVPoint<int32>(350, 100));
}

void AccountHeaderEditor::Insert_bloc(const char* text) {
  BTextView* view = GetView();
  view->Insert(view->TextLength(), text, int32(strlen(text)));
}

namespace account_editing {

bool check_headers(const char* text, String* kept) {
  bool valid = true;
  *kept = "";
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
  return valid;
}

void fill_signatures(ParlecCycle* cycle) {
  cycle->ClearLabels();
  cycle->AddLabel("None");
  const int32 count = count_signatures();
  if (count <= 0) return;
  cycle->AddLabel("Random");
  for (int32 i = 0; i < count; i++)
    if (SignatureData* signature = get_signature(i)) cycle->AddLabel(signature->nom.Text());
}

bool current_label(ParlecCycle* cycle, String* out) {
  char buffer[256];
  if (!cycle->GetLabel(cycle->CurrentSelection(), buffer)) return false;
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

}  // namespace account_editing
