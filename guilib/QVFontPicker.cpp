// The font picker window: its gadget tree, target, message and shared
// values, the handlers that keep the font and the gadgets in step, and the
// window-level commands (OK, Cancel, Revert and the sections of "Options").
#include "QVFontPicker.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "FilePanel.h"
#include "Menu.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "QVBView.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVContainer.h"
#include "QVFilePanel.h"
#include "QVLabel.h"
#include "QVListColumn.h"
#include "QVListView.h"
#include "QVSeparator.h"
#include "QVSpinBox.h"
#include "QVString.h"
#include "private/QVFontStyles.h"
#include "private/QVPlacement.h"

using namespace tessaline_detail;

// Runs a window for choosing a font, kept as one shared instance that is hidden rather than
// destroyed. The gadgets post four-character codes to MessageReceived, whose handlers write into
// fFont and refresh the preview. SetValue goes the other way: it copies a font in, and AllChanged
// brings the gadgets into line. Selecting with notice lets a list report back as if the user had
// chosen, and selecting without notice keeps such updates from coming round again. OK sends the
// result through Invoke.
QVFontPicker* qv_font_picker = nullptr;

const char* const QVFontPicker::kStylesFile = "/boot/home/config/settings/Tessaline_styles";

namespace {

// The rows of the size list are added in this order, and SizeChangedList uses the row number as an
// index here, so that list must not be sorted.
const float kSizes[] = {6, 8, 10, 12, 14, 16, 18, 24, 36, 48, 72};
constexpr int32 kSizeCount = int32(sizeof kSizes / sizeof kSizes[0]);

// The preset at the first place equal to `size`, or -1.
int32 PresetIndex(float size)
{
  // Exact comparison works because whole numbers this small are exact in a float: 12 gives 3,
  // while 13 gives -1.
  for (int32 i = 0; i < kSizeCount; i++)
    if (kSizes[i] == size) return i;
  return -1;
}

// Ignores case and treats a missing text as empty. The casts require each entry of the list to be
// a QVStringItem.
int32 CompareTexts(const QVListItem* a, const QVListItem* b, bool)
{
  const char* left = static_cast<const QVStringItem*>(a)->String();
  const char* right = static_cast<const QVStringItem*>(b)->String();
  return strcasecmp(left != nullptr ? left : "", right != nullptr ? right : "");
}

// Empties a list and deletes the chain of entries it hands back.
void EmptyList(QVListView* list)
{
  if (list->CountItems() > 0) delete list->MakeEmpty(true);
}

QVLabel* MakeLabel(const char* text)
{
  auto* label = new QVLabel(nullptr, 0);
  label->SetLabel(text, false);
  return label;
}

QVControl* Group(int32 orientation)
{
  auto* group = new QVControl(nullptr, 0);
  group->SetOrientation(orientation);
  return group;
}

// A caption with a line running to the right of it.
QVControl* TitleRow(const char* title)
{
  auto* row = new QVControl(nullptr, 0);
  row->AddChild(MakeLabel(title), nullptr);
  auto* line = new QVSeparator(nullptr, 0);
  line->SetOrientation(0);
  row->AddChild(line, nullptr);
  return row;
}

QVControl* IndentedRow(int32 orientation = 0)
{
  auto* row = Group(orientation);
  // The left border of 8 sets the row in beneath its section title.
  row->SetBorder(QVRect<int32>(8, 0, 0, 0));
  return row;
}

QVListView* MakeList(QVFontPicker* picker, uint32 code, const char* column)
{
  auto* list = new QVListView(nullptr, 0);
  list->SetSelectionMessage(code);
  list->SetTarget(picker, nullptr);
  // A null title is for a list that goes without a column header, as the styles list does.
  if (column != nullptr) {
    if (QVListColumn* first = list->ColumnAt(0)) first->SetLabel(column);
    list->HideHideButton(true, true);
  }
  return list;
}

QVSpinBox* MakeSpinBox(QVFontPicker* picker, uint32 code, float low, float high)
{
  auto* box = new QVSpinBox(nullptr, 0);
  box->SetTarget(picker, nullptr);
  box->SetMessage(code);
  box->SetMinValue(low);
  box->SetMaxValue(high);
  box->SetModulaValue(0.1f);
  return box;
}

QVButton* MakeButton(QVFontPicker* picker, const char* label, uint32 code)
{
  auto* button = new QVButton(nullptr, 0);
  button->SetLabel(label, false);
  button->SetMessage(code);
  button->SetTarget(picker, nullptr);
  return button;
}

// A panel answering the picker, hidden once the user chose.
QVFilePanel* MakePanel(file_panel_mode mode, QVFontPicker* picker)
{
  BMessenger messenger(picker);
  return new QVFilePanel(mode, &messenger, nullptr, 0, false, nullptr, nullptr, false, true);
}

// The menu takes over the item and the item its message. The returned pointer stays usable for
// setting the check mark while the menu lives.
BMenuItem* AddMenuItem(BMenu* menu, const char* label, uint32 code)
{
  auto* item = new BMenuItem(label, new BMessage(code));
  menu->AddItem(item);
  return item;
}

// A class that locks a window for the rest of a scope, when it can.
class WindowLock {
public:
  // Lock fails when the window is going away, so callers must ask IsLocked before they touch it.
  // Window locks nest within one thread, which lets SetValue hold one while AllChanged takes
  // another.
  explicit WindowLock(BWindow* window) : fWindow(window), fLocked(window->Lock()) {}
  ~WindowLock()
  {
    if (fLocked) fWindow->Unlock();
  }
  bool IsLocked() const { return fLocked; }

private:
  BWindow* fWindow;
  bool fLocked;
};

}  // namespace

// --- entries ------------------------------------------------------------------

QVFontPickerStringItem::QVFontPickerStringItem(const char* text) : QVStringItem(text) {}

// Overridden to do nothing, so holding the mouse on an entry has no effect.
void QVFontPickerStringItem::MouseHold(QVPoint<int32>, uint32) {}

QVFontPickerStyle::QVFontPickerStyle() : font(be_plain_font) {}

void QVFontPickerStyle::MouseHold(QVPoint<int32>, uint32) {}

// --- construction ---------------------------------------------------------------

QVFontPicker::QVFontPicker(const char* name, uint32 mode)
    : QVWindow(QVRect<int32>(100, 100, 300, 300), "Select Font...", B_TITLED_WINDOW_LOOK,
               B_NORMAL_WINDOW_FEEL, 0, 0),
      QVDataSubscriber(name, mode),
      fFont(new BFont(be_plain_font)),
      fRevertFont(new BFont(be_plain_font))
{
  // Has to come first, since SetValue writes to the gadgets made here. fFont must already exist by
  // then, because Build reads its shear.
  Build();
  SetValue(be_plain_font);
  LoadStyles(kStylesFile);
}

void QVFontPicker::Build()
{
  auto* root = Group(1);
  root->SetSpace(0);

  auto* menuBar = new QVMenuBar(nullptr, 0);
  auto* file = new BMenu("File");
  AddMenuItem(file, "Load styles...", 'LSTY');
  AddMenuItem(file, "Save styles...", 'SSTY');
  AddMenuItem(file, "Save styles as default", 'SDEF');
  // Reaches just the items already in the menu, so it has to follow the AddMenuItem calls.
  file->SetTargetForItems(this);
  menuBar->MenuBar()->AddItem(file);
  auto* options = new BMenu("Options");
  fStylesItem = AddMenuItem(options, "Show styles", 'SSTL');
  fExtrasItem = AddMenuItem(options, "Show extras", 'SEXT');
  fPreviewItem = AddMenuItem(options, "Show preview", 'SPRV');
  // The mark is what ToggleSection goes by. The preview starts visible and so starts marked;
  // styles and extras are hidden below and start unmarked.
  fPreviewItem->SetMarked(true);
  options->SetTargetForItems(this);
  menuBar->MenuBar()->AddItem(options);
  root->AddChild(menuBar, nullptr);

  auto* content = Group(1);
  content->SetBorder(QVRect<int32>(6, 6, 6, 6));
  content->SetFrameType(QV_FRAME_THIN_RAISED);
  root->AddChild(content, nullptr);

  auto* area = Group(1);
  area->AddChild(TitleRow("Font"), nullptr);
  auto* lists = IndentedRow();
  fFamilyList = MakeList(this, 'FONN', "Family name");
  // The weights 64, 32 and 16 share the width between families, styles and sizes in the ratio 4 to
  // 2 to 1.
  fFamilyList->SetWeight(QVPoint<int32>(64, 100));
  const int32 families = count_font_families();
  for (int32 i = 0; i < families; i++) {
    font_family family;
    if (get_font_family(i, &family) != B_OK) continue;
    fFamilyList->AddItem(new QVFontPickerStringItem(family), -1, true);
  }
  // After sorting, a row number no longer matches the system's family index, so the handlers look
  // families up by their text.
  fFamilyList->SortItems(CompareTexts, false, false, true);
  lists->AddChild(fFamilyList, nullptr);
  fStyleList = MakeList(this, 'FONS', "Style name");
  fStyleList->SetWeight(QVPoint<int32>(32, 100));
  lists->AddChild(fStyleList, nullptr);
  auto* sizeColumn = Group(1);
  sizeColumn->SetWeight(QVPoint<int32>(16, 100));
  fSizeList = MakeList(this, 'FONI', "Size");
  for (float size : kSizes)
    fSizeList->AddItem(new QVFontPickerStringItem(SizeText(size).c_str()), -1, true);
  sizeColumn->AddChild(fSizeList, nullptr);
  // Allows sizes that the list does not offer, from 0.1 to 3600.
  fSizeBox = MakeSpinBox(this, 'FONX', 0.1f, 3600.0f);
  sizeColumn->AddChild(fSizeBox, nullptr);
  lists->AddChild(sizeColumn, nullptr);
  area->AddChild(lists, nullptr);

  fStylesSection = Group(1);
  fStylesSection->Hide(true);
  fStylesSection->AddChild(TitleRow("Styles"), nullptr);
  auto* stylesRow = IndentedRow();
  auto* stylesColumn = Group(1);
  stylesColumn->SetSpace(0);
  fStylesList = MakeList(this, 'SSEL', nullptr);
  fStylesList->HideColumnBar(true, true);
  fStylesList->SetMessage('SSEL');
  stylesColumn->AddChild(fStylesList, nullptr);
  fStyleName = new QVString(nullptr, 0);
  fStyleName->SetTarget(this, nullptr);
  fStyleName->SetMessage('SNAM');
  fStyleName->SetForbiddenChars(";");
  stylesColumn->AddChild(fStyleName, nullptr);
  stylesRow->AddChild(stylesColumn, nullptr);
  auto* buttons = Group(1);
  buttons->SetWeight(QVPoint<int32>(1, 100));
  buttons->AddChild(MakeButton(this, "New", 'SNEW'), nullptr);
  buttons->AddChild(MakeButton(this, "Remove", 'SREM'), nullptr);
  buttons->AddChild(MakeButton(this, "Move up", 'SUP '), nullptr);
  buttons->AddChild(MakeButton(this, "Move down", 'SDOW'), nullptr);
  buttons->AddChild(new QVControl(nullptr, 0), nullptr);
  stylesRow->AddChild(buttons, nullptr);
  fStylesSection->AddChild(stylesRow, nullptr);
  area->AddChild(fStylesSection, nullptr);

  fExtras = Group(1);
  fExtras->Hide(true);
  fExtras->AddChild(TitleRow("Extras"), nullptr);
  auto* extrasRow = IndentedRow();
  extrasRow->AddChild(new QVControl(nullptr, 0), nullptr);
  extrasRow->AddChild(MakeLabel("Shearing"), nullptr);
  fShearBox = MakeSpinBox(this, 'FOSH', 0.0f, 180.0f);
  // BFont counts upright text as a shear of 90 degrees, so the box starts from the font's own
  // value and not from zero.
  fShearBox->SetValue(fFont->Shear());
  extrasRow->AddChild(fShearBox, nullptr);
  extrasRow->AddChild(new QVControl(nullptr, 0), nullptr);
  extrasRow->AddChild(MakeLabel("Rotation"), nullptr);
  fRotationBox = MakeSpinBox(this, 'FORO', 0.0f, 359.0f);
  extrasRow->AddChild(fRotationBox, nullptr);
  extrasRow->AddChild(new QVControl(nullptr, 0), nullptr);
  fAntiBox = new QVCheckBox(nullptr, 0);
  fAntiBox->SetLabel("Antialiased", false);
  fAntiBox->SetTarget(this, nullptr);
  fAntiBox->SetMessage('FOAN');
  fAntiBox->SetValue(true);
  extrasRow->AddChild(fAntiBox, nullptr);
  extrasRow->AddChild(new QVControl(nullptr, 0), nullptr);
  fExtras->AddChild(extrasRow, nullptr);
  area->AddChild(fExtras, nullptr);

  fPreviewSection = Group(1);
  fPreviewSection->AddChild(TitleRow("Preview"), nullptr);
  auto* previewRow = IndentedRow();
  previewRow->AddChild(new QVControl(nullptr, 0), nullptr);
  fPreview = new QVFontPickerPreview();
  previewRow->AddChild(fPreview, nullptr);
  previewRow->AddChild(new QVControl(nullptr, 0), nullptr);
  fPreviewSection->AddChild(previewRow, nullptr);
  area->AddChild(fPreviewSection, nullptr);
  auto* line = new QVSeparator(nullptr, 0);
  line->SetOrientation(0);
  area->AddChild(line, nullptr);
  content->AddChild(area, nullptr);

  auto* row = new QVControl(nullptr, 0);
  fRevertButton = MakeButton(this, "Revert", 'REVE');
  row->AddChild(fRevertButton, nullptr);
  row->AddChild(new QVControl(nullptr, 0), nullptr);
  row->AddChild(new QVControl(nullptr, 0), nullptr);
  fAcceptButton = MakeButton(this, "OK", 'OKAY');
  fAcceptButton->MakeDefault(true);
  row->AddChild(fAcceptButton, nullptr);
  fCancelButton = MakeButton(this, "Cancel", 'CANC');
  row->AddChild(fCancelButton, nullptr);
  content->AddChild(row, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 400, 200), "view");
  container->SetContent(root);
  AddChild(container);
}

// Panels that were not asked for are still null, and deleting null does nothing.
QVFontPicker::~QVFontPicker()
{
  delete fRevertFont;
  delete fFont;
  delete fLoadPanel;
  delete fSavePanel;
}

// --- target, message, invocation ----------------------------------------------

void QVFontPicker::SetTarget(const BHandler* handler, const BLooper* looper)
{
  // Invoke reads the target in the picker's thread: callers from other
  // threads change it under the window's lock.
  WindowLock lock(this);
  fTarget.SetTarget(handler, looper);
}

BHandler* QVFontPicker::Target(BLooper** looper) { return fTarget.Target(looper); }

void QVFontPicker::SetMessage(BMessage* message)
{
  WindowLock lock(this);
  fTarget.SetMessage(message);
}

status_t QVFontPicker::Invoke(BMessage* message)
{
  // The callback lets the picker add its source pointer and publish its values as part of sending.
  return fTarget.Invoke(message, [this](BMessage* sent) { FillDataMessage(sent); });
}

void QVFontPicker::FillDataMessage(BMessage* message)
{
  if (message != nullptr) {
    // Removing the old pointer first leaves a reused message with a single "Source".
    message->RemoveName("Source");
    message->AddPointer("Source", this);
  }
  // The shared values go out even without a message: the size as a float, family and style as one
  // packed integer, shear and rotation in a small message.
  DS_SetFloatData(fFont->Size(), true);
  DS_SetIntegerData(int64(fFont->FamilyAndStyle()), true);
  BMessage extras;
  extras.AddFloat("shear", fFont->Shear());
  extras.AddFloat("rotation", fFont->Rotation());
  DS_SetMessageData(&extras, true);
}

// Shared values flow outwards here; events from other holders of the data do not change the font.
void QVFontPicker::DS_EventReceived(uint32) {}

void QVFontPicker::SetAcceptButtonLabel(const char* label)
{
  fAcceptButton->SetLabel(label, true);
}

void QVFontPicker::SetCancelButtonLabel(const char* label)
{
  fCancelButton->SetLabel(label, true);
}

QVFilePanel* QVFontPicker::LoadPanel()
{
  // Panels are made at first use and kept, so an unused picker does not pay for them.
  if (fLoadPanel == nullptr) fLoadPanel = MakePanel(B_OPEN_PANEL, this);
  return fLoadPanel;
}

QVFilePanel* QVFontPicker::SavePanel()
{
  if (fSavePanel == nullptr) fSavePanel = MakePanel(B_SAVE_PANEL, this);
  return fSavePanel;
}

// --- life cycle -----------------------------------------------------------------

void QVFontPicker::Show()
{
  // The copy for Revert is renewed at each showing, so Revert returns to the font the window was
  // opened with.
  QVWindow::Show();
  *fRevertFont = *fFont;
}

void QVFontPicker::DispatchMessage(BMessage* message, BHandler* handler)
{
  // Checked before normal dispatch, so a message that closes the picker does not reach the gadget
  // it was meant for.
  if (qv_closes_picker(message)) {
    Hide();
    return;
  }
  QVWindow::DispatchMessage(message, handler);
}

bool QVFontPicker::QuitRequested()
{
  // BWindow counts Hide calls, and a second one would need a second Show; hence the test.
  if (!IsHidden()) Hide();
  // Refusing to quit keeps the window alive, so qv_font_picker stays valid for the next opening.
  return false;
}

QVFontPicker* qv_make_font_picker()
{
  if (qv_font_picker == nullptr) qv_font_picker = new QVFontPicker("font picker", 0);
  return qv_font_picker;
}

void qv_open_font_picker()
{
  qv_make_font_picker();
  // The picker runs in its own thread, so its hidden state is read and changed under its lock. If
  // the lock fails, nothing is opened.
  if (!qv_font_picker->Lock()) return;
  if (qv_font_picker->IsHidden()) qv_font_picker->Show();
  qv_font_picker->Unlock();
}

// --- commands -------------------------------------------------------------------

void QVFontPicker::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'FONN': FontChanged(); break;
    case 'FONS': StyleChanged(); break;
    case 'FONI': SizeChangedList(); break;
    case 'FONX': SizeChangedSpin(); break;
    case 'FOSH': ShearChanged(); break;
    case 'FORO': RotationChanged(); break;
    case 'FOAN': AntiChanged(); break;
    case 'OKAY':
      // The font is sent before the window hides.
      Invoke(nullptr);
      if (!IsHidden()) Hide();
      return;
    case 'CANC':
      // Cancel sends nothing to the target.
      if (!IsHidden()) Hide();
      return;
    case 'REVE': {
      const BFont revert(*fRevertFont);
      SetValue(&revert);
      return;
    }
    case 'SPRV': ToggleSection(fPreviewItem, fPreviewSection); return;
    case 'SSTL': ToggleSection(fStylesItem, fStylesSection); return;
    case 'SEXT': ToggleSection(fExtrasItem, fExtras); return;
    case QV_SETTINGS_CHANGED:
      // Settings changes are handed to the window's direct children one by one.
      for (int32 i = 0; i < CountChildren(); i++) ChildAt(i)->MessageReceived(message);
      return;
    default:
      HandleStylesCommand(message);
      return;
  }
  // The styles list keeps its selection after a change made through a font
  // gadget: the chosen style stays highlighted and its name in the field.
}

void QVFontPicker::ToggleSection(BMenuItem* item, QVControl* section)
{
  // The check mark is the stored state: a marked item is unmarked and its section hidden, and the
  // other way round.
  const bool show = !item->IsMarked();
  item->SetMarked(show);
  section->Hide(!show);
  // The layout is reset so that the space of the section is claimed or given back.
  section->ResetLayout(true, false);
}

// --- behaviour ------------------------------------------------------------------

void QVFontPicker::RefreshPreview() { fPreview->DisplayFont(fFont); }

void QVFontPicker::FontChanged()
{
  WindowLock lock(this);
  if (!lock.IsLocked()) return;
  auto* entry = static_cast<QVStringItem*>(fFamilyList->ItemAt(fFamilyList->CurrentSelection()));
  // Without a chosen family there is nothing to fill, and the font stays as it is.
  if (entry == nullptr || entry->String() == nullptr) return;
  FillStyles(entry->String(), nullptr);
  // The style list reports the choice with 'FONS', which sets the family.
  fStyleList->Select(0, true);
}

// Fills the style list with the family's styles in the platform's order,
// selecting (without notice) the one named `selected`.
void QVFontPicker::FillStyles(const char* family, const char* selected)
{
  EmptyList(fStyleList);
  font_family name;
  // The font functions take a writable array of this type, so the name is copied and cut to fit.
  std::snprintf(name, sizeof name, "%s", family);
  const int32 count = count_font_styles(name);
  for (int32 i = 0; i < count; i++) {
    font_style style;
    if (get_font_style(name, i, &style) != B_OK) continue;
    fStyleList->AddItem(new QVFontPickerStringItem(style), -1, true);
    if (selected != nullptr && std::strcmp(style, selected) == 0) {
      // Uses the row just added and not `i`, since styles that could not be read are skipped: if
      // style 1 fails, style 2 sits in row 1.
      fStyleList->Select(fStyleList->CountItems() - 1, false);
      fStyleList->JumpToSelected();
    }
  }
}

// Needs a choice in both lists, since a style name means nothing without its family. Size, shear
// and rotation of fFont are kept.
void QVFontPicker::StyleChanged()
{
  WindowLock lock(this);
  if (!lock.IsLocked()) return;
  auto* family = static_cast<QVStringItem*>(fFamilyList->ItemAt(fFamilyList->CurrentSelection()));
  auto* style = static_cast<QVStringItem*>(fStyleList->ItemAt(fStyleList->CurrentSelection()));
  if (family == nullptr || style == nullptr) return;
  font_family familyName;
  font_style styleName;
  std::snprintf(familyName, sizeof familyName, "%s", family->String() ? family->String() : "");
  std::snprintf(styleName, sizeof styleName, "%s", style->String() ? style->String() : "");
  fFont->SetFamilyAndStyle(familyName, styleName);
  RefreshPreview();
}

void QVFontPicker::SizeChangedList()
{
  WindowLock lock(this);
  if (!lock.IsLocked()) return;
  const int32 index = fSizeList->CurrentSelection();
  // Keeps the table access in range when no row is selected, which gives a negative index.
  if (index < 0 || index >= kSizeCount) return;
  fFont->SetSize(kSizes[index]);
  RefreshPreview();
  fSizeBox->SetValue(kSizes[index]);
}

void QVFontPicker::SizeChangedSpin()
{
  WindowLock lock(this);
  if (!lock.IsLocked()) return;
  // A size between the presets leaves the list's selection as it is.
  const int32 preset = PresetIndex(fSizeBox->Value());
  // Selecting with notice leads to SizeChangedList, which sets the same preset again, so both
  // gadgets settle on one size: 12 selects row 3.
  if (preset >= 0) fSizeList->Select(preset, true);
  // Set from the box itself, so a size such as 13, which has no row, reaches the font too.
  fFont->SetSize(fSizeBox->Value());
  RefreshPreview();
}

void QVFontPicker::ShearChanged()
{
  WindowLock lock(this);
  if (!lock.IsLocked()) return;
  fFont->SetShear(fShearBox->Value());
  RefreshPreview();
}

void QVFontPicker::RotationChanged()
{
  WindowLock lock(this);
  if (!lock.IsLocked()) return;
  fFont->SetRotation(fRotationBox->Value());
  RefreshPreview();
}

void QVFontPicker::AntiChanged()
{
  WindowLock lock(this);
  if (!lock.IsLocked()) return;
  // The box and the flag are opposites: checked gives 0, unchecked sets B_DISABLE_ANTIALIASING.
  fFont->SetFlags(fAntiBox->Value() ? 0 : B_DISABLE_ANTIALIASING);
  RefreshPreview();
}

// Copies the caller's font into fFont, so the caller keeps its own. Null is ignored, and Revert
// uses this path too.
void QVFontPicker::SetValue(const BFont* font)
{
  if (font == nullptr) return;
  WindowLock lock(this);
  if (!lock.IsLocked()) return;
  *fFont = *font;
  AllChanged();
}

// Brings the gadgets into line with fFont. List rows are selected without notice, so the lists do
// not send back changes that were just made here.
void QVFontPicker::AllChanged()
{
  WindowLock lock(this);
  if (!lock.IsLocked()) return;
  font_family family;
  font_style style;
  fFont->GetFamilyAndStyle(&family, &style);
  const int32 count = fFamilyList->CountItems();
  for (int32 i = 0; i < count; i++) {
    auto* entry = static_cast<QVStringItem*>(fFamilyList->ItemAt(i));
    // The family must match exactly, including case. If none does, the family and style lists stay
    // as they are.
    if (entry == nullptr || entry->String() == nullptr || std::strcmp(entry->String(), family) != 0)
      continue;
    fFamilyList->Select(i, false);
    fFamilyList->JumpToSelected();
    FillStyles(family, style);
  }
  fSizeBox->SetValue(fFont->Size());
  const int32 preset = PresetIndex(fSizeBox->Value());
  // A size that is not a preset leaves the earlier row selected; the spin box then shows the true
  // size.
  if (preset >= 0) fSizeList->Select(preset, false);
  fSizeList->JumpToSelected();
  fShearBox->SetValue(fFont->Shear());
  fRotationBox->SetValue(fFont->Rotation());
  // Turns the flag round again, since the box stands for smoothing being on.
  fAntiBox->SetValue((fFont->Flags() & B_DISABLE_ANTIALIASING) == 0);
  RefreshPreview();
}
