// The scratch pad: pages of cells, selection by mouse and keys, colour drops
// and drags, and colour-set files through its pop-up menu and file panels.
#include "QVColorScratchPad.h"

#include "Bitmap.h"
#include "FilePanel.h"
#include "Message.h"
#include "Messenger.h"
#include "QVColorField.h"
#include "QVColorPicker.h"
#include "QVView.h"
#include "private/QVColorDrag.h"
#include "private/QVColorSet.h"

using namespace tessaline_detail;

namespace {
constexpr int32 kRows = 8;
// Each page holds 8 × 16 = 128 cells, so the eight pages cover 1024. FillColors takes its slice of
// fColors from these numbers, and the array must hold at least that many colours.
constexpr int32 kPageCells = kRows * 16;
constexpr int32 kPages = 8;
constexpr uint32 kModifierMask = 0x7;
const char kItemName[] = "_reservoir";
enum : char { kLeftArrow = 28, kRightArrow = 29, kUpArrow = 30, kDownArrow = 31 };
}  // namespace

QVColorScratchPad::QVColorScratchPad(const char* name, uint32 flags) : QVControl(name, flags)
{
  // The last argument lets the bitmap take child views. Once attached, fView belongs to the bitmap
  // and is deleted with it, which is why the destructor never deletes it.
  fBitmap = new BBitmap(BRect(0, 0, 160, 80), B_RGB32, true);
  fView = new QVView(QVRect<int32>(0, 0, 160, 80), "_colors_view", B_WILL_DRAW);
  fBitmap->AddChild(fView);
  fCellArea = QVRect<int32>(0, 0, 160, 80);
  DefaultPalette(fColors);
  FillColors(0);
  SetFrameType(QV_FRAME_FIELD);
  SetBackgroundPen(QV_PEN_NONE);
  SetNavigable(true);
  QVColorPicker::RegisterSubscriber(this);
}

QVColorScratchPad::~QVColorScratchPad()
{
  // Leave the picker's subscribers first, so it holds no pointer to a pad that is being taken
  // apart. The panels may still be null here if no set was ever loaded or saved.
  QVColorPicker::UnregisterSubscriber(this);
  delete fOpenPanel;
  delete fSavePanel;
  delete fBitmap;
}

const char* QVColorScratchPad::GadgetType() { return "ScratchPad"; }

void QVColorScratchPad::RenderSetup(bool refresh) { QVControl::RenderSetup(refresh); }

QVPoint<int32> QVColorScratchPad::MinSize()
{
  const QVRect<int32> insets = FrameRect();
  return QVPoint<int32>(fCellArea.PixelWidth() + insets.left + insets.right,
                        fCellArea.PixelHeight() + insets.top + insets.bottom);
}

QVPoint<int32> QVColorScratchPad::MaxSize() { return MinSize(); }

status_t QVColorScratchPad::Archive(BMessage* archive, bool) const
{
  AddColorSet(archive, kItemName, fColors);
  return 0;
}

status_t QVColorScratchPad::Unarchive(BMessage* archive)
{
  // ReadColorSet copies only an item of exactly the right size, so a bad archive leaves the old
  // palette in place, with no redraw and no Invoke.
  if (archive == nullptr || !ReadColorSet(*archive, kItemName, fColors)) return B_BAD_VALUE;
  FillColors(fPage);
  RedrawSelf();
  Invoke(nullptr);
  return 0;
}

void QVColorScratchPad::SetColor(qv_color color)
{
  // Writes the selected cell and repaints, but does not Invoke. MessageReceived and MessageDropped
  // do that themselves afterwards.
  fColors[fCurrent] = color;
  FillColors(fPage);
  RedrawSelf();
}

void QVColorScratchPad::FillColors(uint32 page)
{
  // The selection is marked only when it lies on the page being painted. With fCurrent 130, page 1
  // gets mark 2 (130 - 128), while another page gets -1 and shows no mark.
  const int32 current = fCurrent / kPageCells == page ? int32(fCurrent % kPageCells) : -1;
  PaintCells(fBitmap, fView, fColors + (page % kPages) * kPageCells, kRows, current);
}

void QVColorScratchPad::Draw(QVRect<int32> update)
{
  QVFrame::Draw(update);
  const QVRect<int32> inner = CutFrame(Frame());
  // Cells are copied from the bitmap, not painted here, so a change to fColors shows only if
  // FillColors runs before the redraw.
  DrawBitmap(fBitmap, QVPoint<int32>(inner.left, inner.top));
}

void QVColorScratchPad::FocusChanged(bool focused)
{
  qv_frame_state state = FrameState();
  SetFrameState(focused ? state | QV_STATE_FOCUSED : state & ~qv_frame_state(QV_STATE_FOCUSED));
  RedrawSelf();
}

void QVColorScratchPad::MessageReceived(BMessage* message)
{
  switch (message->what) {
    case 'LOAD':
    case 'SAVE': {
      // The panels are windows of their own and the type is written to the
      // settings: both happen when first asked for, so a pad that never
      // loads or saves opens no window and writes nothing.
      InstallColorSetType();
      const bool save = message->what == 'SAVE';
      BFilePanel*& panel = save ? fSavePanel : fOpenPanel;
      BMessenger self(this);
      if (panel == nullptr)
        panel = save ? MakeSetPanel(true, &self, 'PSAV', "ColorPicker: Save Set", "Save Set")
                     : MakeSetPanel(false, &self, 'PLOA', "ColorPicker: Load Set", "Load Set");
      // A panel is kept after its first use and only shown again. Its answer comes back to this
      // method as 'PLOA' or 'PSAV'.
      panel->SetTarget(self);
      panel->Show();
      break;
    }
    case 'PLOA': {
      // The file is read into a local array, so a failed load cannot leave fColors half changed. A
      // good one goes through Unarchive, which also repaints and invokes.
      qv_color loaded[kSetColors];
      if (!LoadColorSetFile(message, kItemName, loaded)) break;
      BMessage archive;
      AddColorSet(&archive, kItemName, loaded);
      Unarchive(&archive);
      break;
    }
    case 'PSAV': {
      InstallColorSetType();
      BMessage archive;
      Archive(&archive, true);
      SaveColorSetFile(message, archive);
      break;
    }
    case 'PSTE':
    case 'QVCN': {
      qv_color color;
      if (!FindValueColor(message, &color)) break;
      SetColor(color);
      Invoke(nullptr);
      break;
    }
    case 'SCUP':
    case 'SCDN':
      // Going up adds 7 instead of subtracting 1, so page 0 wraps to page 7 without passing below
      // zero. Only the page moves: fCurrent stays, and its mark returns when its page is shown
      // again.
      fPage = (fPage + (message->what == 'SCUP' ? kPages - 1 : 1)) % kPages;
      FillColors(fPage);
      RedrawSelf();
      Invoke(nullptr);
      break;
    default:
      break;
  }
}

void QVColorScratchPad::Select(int32 index)
{
  // The index wraps around the whole set and the page follows it, so arrow keys can walk from one
  // page to the next.
  fCurrent = uint32(index) % kSetColors;
  fPage = fCurrent / kPageCells;
  FillColors(fPage);
  RedrawSelf();
  Invoke(nullptr);
}

bool QVColorScratchPad::MouseDown(QVPoint<int32> point, uint32 buttons, int32)
{
  if (buttons & B_PRIMARY_MOUSE_BUTTON) {
    fPressPoint = point;
    fDragging = false;
    MakeFocus(true);
    const QVRect<int32> inner = CutFrame(Frame());
    const int32 cell = CellAt(point.x - inner.left, point.y - inner.top, kRows);
    // A press on the frame takes the focus but selects nothing.
    if (cell < 0) return false;
    // CellAt counts within the page, so the page's start is added: cell 5 on page 2 is 261.
    Select(int32(fPage) * kPageCells + cell);
    return true;
  }
  RunSetMenu(this, fPressPoint);
  return true;
}

void QVColorScratchPad::MouseHold(QVPoint<int32> point, uint32)
{
  DragAfterMove(this, point, fPressPoint, CurrentColor(), &fDragging);
}

bool QVColorScratchPad::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  if (bytes != nullptr && (modifiers & kModifierMask) == 0 && IsEnabled()) {
    int32 step = 0;
    switch (bytes[0]) {
      case kLeftArrow: step = -1; break;
      case kRightArrow: step = 1; break;
      case kUpArrow: step = -16; break;
      case kDownArrow: step = 16; break;
      default: break;
    }
    if (step != 0) {
      // Adding kSetColors keeps the index positive before Select wraps it. Up from cell 5 gives
      // kSetColors - 11, in the last row of the set.
      Select(int32(fCurrent) + step + kSetColors);
      NotifyPicker();
      return true;
    }
  }
  return QVControl::KeyDown(bytes, modifiers, key);
}

bool QVColorScratchPad::MessageDropped(BMessage* message, QVPoint<int32> point)
{
  qv_color color;
  const int32 cell = DroppedCell(this, message, point, kRows, &color);
  if (cell < 0) return false;
  // The cell is set directly because Select would Invoke while the old colour was still in it.
  // This way the target hears once, after SetColor.
  fCurrent = fPage * kPageCells + uint32(cell);
  SetColor(color);
  Invoke(nullptr);
  NotifyPicker();
  return true;
}

void QVColorScratchPad::NotifyPicker()
{
  // The global picker is told only while this pad is its target, so one pad's changes do not
  // disturb a picker working for another control.
  if (qv_color_picker == nullptr || qv_color_picker->Target(nullptr) != this) return;
  BMessage notice(QV_COLOR_PICKER_SELECT);
  notice.AddBool("Show", true);
  notice.AddPointer("Subscriber", this);
  const qv_color color = CurrentColor();
  notice.AddData("Color", kQVColorType, &color, sizeof(color), true, 1);
  BMessenger(qv_color_picker).SendMessage(&notice);
}

void QVColorScratchPad::ShowColorPicker()
{
  // The global picker is always made bound to the colour fields' shared
  // value, whoever makes it first, so it keeps serving the fields.
  QVColorField::ShowColorPicker();
}
