// The text entry's editing: keys, the system clipboard, the undo history,
// mouse selection, dragging the selection out and dropping text in.
#include "QVString.h"

#include <algorithm>
#include <cstring>

#include "AppDefs.h"
#include "Clipboard.h"
#include "Cursor.h"
#include "Message.h"
#include "UTFChar.h"

namespace {

// The most snapshots the undo history keeps.
constexpr size_t kUndoLimit = 256;

}  // namespace

// ---------------------------------------------------------------- helpers

void QVString::Redraw()
{
  // Edits and program changes can leave the cursor past the end of the text, so it is brought back
  // into range before anything is drawn.
  fCursor = std::max(0, std::min(fCursor, fText.CountChars()));
  if (Lock()) {
    UpdateString();
    Unlock();
  }
}

void QVString::RemoveSelection()
{
  int32 n = fText.CountChars();
  int32 at = std::min(fSelectionStart, n);
  // A negative start stands for no selection. The selection fields are not changed here, so
  // callers leave the selection mode and place the cursor themselves.
  if (at < 0) return;
  fText.Remove(at, fSelectionEnd - fSelectionStart);
}

void QVString::InsertText(int32 at, const QVUTFString& chars)
{
  fText.Insert(std::min(at, fText.CountChars()), chars);
}

// ---------------------------------------------------------------- keys

QVStringKey QVString::ClassifyKey(const char* bytes, uint32 modifiers)
{
  // Lead bytes of multi-byte characters are negative as signed bytes, so
  // they fall outside the control and command tables.
  int32 b = int32(static_cast<signed char>(bytes[0]));
  // Control is tested first and does not fall through to the tables below, so a control
  // combination cannot end up typed as text. The codes are the platform's: Home and End, and the
  // arrows from 0x1C to 0x1F.
  if (modifiers & B_CONTROL_KEY) {
    switch (b) {
      case 0x01:
      case 0x1C:
      case 0x1E: return QVStringKey::ToStart;
      case 0x04:
      case 0x1D:
      case 0x1F: return QVStringKey::ToEnd;
      default: return QVStringKey::Pass;
    }
  }
  // Shift changes the letter, which is how undo ("z") and redo ("Z") are told apart. Unlisted
  // combinations go to the base class, where they can serve as shortcuts.
  if (modifiers & B_COMMAND_KEY) {
    switch (b) {
      case 'A':
      case 'a': return QVStringKey::SelectAll;
      case 'C':
      case 'c': return QVStringKey::Copy;
      case 'X':
      case 'x': return QVStringKey::Cut;
      case 'V':
      case 'v': return QVStringKey::Paste;
      case 'z': return QVStringKey::Undo;
      case 'Z': return QVStringKey::Redo;
      default: return QVStringKey::Pass;
    }
  }
  // Just the movement keys have a meaning of their own with Shift. Everything else goes on to the
  // plain table, so capital letters are typed and Shift with Backspace still deletes.
  if (modifiers & B_SHIFT_KEY) {
    switch (b) {
      case 0x01: return QVStringKey::ShiftHome;
      case 0x04: return QVStringKey::ShiftEnd;
      case 0x1C: return QVStringKey::ShiftLeft;
      case 0x1D: return QVStringKey::ShiftRight;
      case 0x1E: return QVStringKey::ShiftUp;
      case 0x1F: return QVStringKey::ShiftDown;
      default: break;
    }
  }
  // A single line has nothing above or below it, so Up and Down act as Home and End.
  switch (b) {
    case 0x01:
    case 0x1E: return QVStringKey::ToStart;
    case 0x04:
    case 0x1F: return QVStringKey::ToEnd;
    case 0x1C: return QVStringKey::Left;
    case 0x1D: return QVStringKey::Right;
    case 0x08: return QVStringKey::Backspace;
    case 0x7F: return QVStringKey::Delete;
    case 0x0A: return QVStringKey::Enter;
    // Insert, Tab, the page keys, the function keys and Escape are left to the base class.
    case 0x05:
    case 0x09:
    case 0x0B:
    case 0x0C:
    case 0x10:
    case 0x1B: return QVStringKey::Pass;
    // Whatever remains is text, including the negative lead bytes. An empty key string comes here
    // too, and KeyDown passes it on to the base class.
    default: return QVStringKey::Type;
  }
}

bool QVString::KeyDown(const char* bytes, uint32 modifiers, uint32 key)
{
  // During a composition the keys belong to the input method.
  if (fSelectionMode == 4) return false;
  if (bytes == nullptr || !IsEnabled()) return QVControl::KeyDown(bytes, modifiers, key);
  QVStringKey action = ClassifyKey(bytes, modifiers);
  int32 n = fText.CountChars();
  bool selecting = fSelectionMode == 2 || fSelectionMode == 3;
  // With fKeyInvoke set, edits are reported key by key instead of at Enter or loss of focus.
  // InvokeString still drops the report when nothing was modified.
  auto invokeCheck = [this]() {
    if (fKeyInvoke) InvokeString(false);
  };

  switch (action) {
    case QVStringKey::Pass:
    case QVStringKey::Ignore: return QVControl::KeyDown(bytes, modifiers, key);

    case QVStringKey::Left:
    case QVStringKey::Right:
    case QVStringKey::ToStart:
    case QVStringKey::ToEnd: {
      bool left = action == QVStringKey::Left;
      bool right = action == QVStringKey::Right;
      if (fSelectionMode == 1) {
        int32 before = fCursor;
        if (left && fCursor > 0) fCursor--;
        if (right && fCursor < n) fCursor++;
        if (action == QVStringKey::ToStart) fCursor = 0;
        if (action == QVStringKey::ToEnd) fCursor = n;
        if (fCursor != before) Redraw();
      } else if (selecting) {
        fSelectionMode = 1;
        // Left and Right give up the selection and go to its near end instead of moving by one:
        // from 2 to 5, Left leaves the cursor at 2 and Right at 5.
        if (left) fCursor = fSelectionStart;
        if (right) fCursor = fSelectionEnd;
        Redraw();
      }
      // Runs even if the cursor did not move, which brings it back into view after the text was
      // scrolled away from it.
      AdjustOffset(fCursor, true);
      return true;
    }

    case QVStringKey::ShiftHome:
    case QVStringKey::ShiftEnd:
    case QVStringKey::ShiftLeft:
    case QVStringKey::ShiftRight:
    case QVStringKey::ShiftUp:
    case QVStringKey::ShiftDown: ShiftKey(action); return true;

    case QVStringKey::Backspace:
    case QVStringKey::Delete: {
      if (!fEditable) {
        if (action == QVStringKey::Delete) return false;
        return QVControl::KeyDown(bytes, modifiers, key);
      }
      if (fSelectionMode == 1) {
        // In "abc" with the cursor at 2, Backspace leaves "ac" with the cursor at 1, and Delete
        // leaves "ab" with the cursor at 2. Backspace at the start and Delete at the end change
        // nothing and do not mark the text as modified.
        if (action == QVStringKey::Backspace && fCursor > 0) {
          fText.Remove(fCursor - 1, 1);
          fCursor--;
          fModified = true;
          Redraw();
        } else if (action == QVStringKey::Delete && fCursor < n) {
          fText.Remove(fCursor, 1);
          fModified = true;
          Redraw();
        }
      } else if (selecting) {
        RemoveSelection();
        // RemoveSelection leaves the start as it was, and after the removal that is where the
        // cursor belongs.
        fCursor = fSelectionStart;
        fSelectionMode = 1;
        fModified = true;
        Redraw();
      }
      invokeCheck();
      AdjustOffset(fCursor, true);
      return true;
    }

    case QVStringKey::Type: {
      if (!fEditable) return QVControl::KeyDown(bytes, modifiers, key);
      // Key text is read up to its NUL, never past it.
      QVUTFString typed(bytes);
      // The first character decides whether the key is taken; a refused one is offered to the base
      // class.
      if (typed.IsEmpty() || !MayType(typed.CharAt(0)))
        return QVControl::KeyDown(bytes, modifiers, key);
      // With neither cursor nor selection there is no place to insert, so the key is swallowed.
      if (fSelectionMode == 0) {
        AdjustOffset(fCursor, true);
        invokeCheck();
        return true;
      }
      if (selecting) {
        if (fSelectionStart != fSelectionEnd) {
          // Typing over a selection takes a snapshot first, so the replaced text can be brought
          // back.
          PushUndo();
          RemoveSelection();
        }
        fCursor = std::max(0, fSelectionStart);
        fModified = true;
        fSelectionMode = 1;
      }
      // Of a key text of several characters, only those the sets accept.
      QVUTFString accepted;
      for (int32 i = 0; i < typed.CountChars(); i++)
        if (MayType(typed.CharAt(i))) accepted.Insert(accepted.CountChars(), typed.CharAt(i));
      int32 at = std::min(fCursor, fText.CountChars());
      InsertText(at, accepted);
      // The cursor advances by the characters accepted, not by those that arrived.
      fCursor = at + accepted.CountChars();
      fModified = true;
      Redraw();
      AdjustOffset(fCursor, true);
      invokeCheck();
      return true;
    }

    case QVStringKey::Enter:
      SetSelection(2, 0, n);
      Redraw();
      // Forced, so Enter reports the text even when it was not changed. The invocation also takes
      // an undo snapshot.
      InvokeString(true);
      AdjustOffset(fCursor, true);
      return true;

    case QVStringKey::SelectAll:
      SetSelection(2, 0, n);
      AdjustOffset(fCursor, true);
      RedrawSelf();
      return true;

    case QVStringKey::Copy:
      CopyToClipboard(false);
      invokeCheck();
      return true;

    case QVStringKey::Cut:
      // The key is consumed without effect, so it does not travel on to the base class.
      if (fPasswordMode || !fEditable) return true;
      // Reported only when something was really cut; an empty selection or a busy clipboard
      // returns false.
      if (CopyToClipboard(true)) invokeCheck();
      return true;

    case QVStringKey::Paste: Paste(); return true;

    case QVStringKey::Undo:
    case QVStringKey::Redo: Undo(action == QVStringKey::Redo); return true;
  }
  return false;
}

void QVString::ShiftKey(QVStringKey key)
{
  int32 n = fText.CountChars();
  if (fSelectionMode == 1) {
    int32 c = fCursor;
    // At the edge there is nothing to extend over, so the cursor stays a cursor instead of
    // becoming an empty selection.
    if ((key == QVStringKey::ShiftLeft && c <= 0) || (key == QVStringKey::ShiftRight && c >= n))
      return;
    fSelectionMode = 2;
    // The anchor is the end that stays and fSelectionCaret the end that moves. From a cursor at 2
    // in five characters, Shift with Left gives 1 to 2 with the caret at 1, Right gives 2 to 3,
    // Home 0 to 2 and End 2 to 5.
    fAnchorStart = fAnchorEnd = fSelectionCaret = c;
    switch (key) {
      case QVStringKey::ShiftHome:
      case QVStringKey::ShiftUp:
        fSelectionStart = 0;
        fSelectionEnd = c;
        fSelectionCaret = 0;
        AdjustOffset(0, true);
        break;
      case QVStringKey::ShiftEnd:
      case QVStringKey::ShiftDown:
        fSelectionStart = c;
        fSelectionEnd = n;
        fSelectionCaret = n;
        AdjustOffset(n, true);
        break;
      case QVStringKey::ShiftLeft:
        fSelectionStart = c - 1;
        fSelectionEnd = c;
        fSelectionCaret = c - 1;
        break;
      default:
        fSelectionStart = c;
        fSelectionEnd = c + 1;
        fSelectionCaret = c + 1;
        break;
    }
    Redraw();
    return;
  }
  if (fSelectionMode != 2) return;

  int32 m = fSelectionCaret;
  switch (key) {
    case QVStringKey::ShiftLeft:
    case QVStringKey::ShiftRight:
      if (key == QVStringKey::ShiftLeft) {
        if (m <= 0) return;
        m--;
      } else {
        if (m >= n) return;
        m++;
      }
      // The range always runs from the lower to the higher position, whichever side of the anchor
      // the caret is on. Anchored at 2 with the caret at 3, Shift with Left gives the empty range
      // 2 to 2, and once more gives 1 to 2.
      if (m > fAnchorEnd) {
        fSelectionStart = std::max(0, fAnchorStart);
        fSelectionEnd = std::min(n, m);
      } else {
        fSelectionStart = std::max(0, m);
        fSelectionEnd = std::min(n, fAnchorEnd);
      }
      fSelectionCaret = m;
      AdjustOffset(m, true);
      break;
    case QVStringKey::ShiftHome:
      if (m <= 0) return;
      // Just the start moves here, so a range 2 to 4 becomes 0 to 4. Shift with Up treats the same
      // range differently.
      fSelectionStart = 0;
      fSelectionCaret = 0;
      AdjustOffset(0, true);
      break;
    case QVStringKey::ShiftEnd:
      if (m >= n) return;
      fSelectionEnd = n;
      fSelectionCaret = n;
      AdjustOffset(n, true);
      break;
    case QVStringKey::ShiftUp:
      if (m <= 0) return;
      // With the caret at the right end the range flips over its start: 2 to 4 becomes 0 to 2. If
      // the caret is already at the left end, the range simply grows to 0.
      if (m == fSelectionEnd) {
        fSelectionEnd = fSelectionStart;
        fSelectionStart = 0;
      } else {
        fSelectionStart = 0;
      }
      fSelectionCaret = 0;
      AdjustOffset(0, true);
      break;
    case QVStringKey::ShiftDown:
      if (m >= n) return;
      // The mirror case: with the caret at the left end of 1 to 2, the range becomes 2 to the end
      // of the text.
      if (m == fSelectionStart) {
        fSelectionStart = fSelectionEnd;
        fSelectionEnd = n;
      } else {
        fSelectionEnd = n;
      }
      fSelectionCaret = n;
      AdjustOffset(n, true);
      break;
    default: return;
  }
  // A range that a flip left empty becomes a plain cursor. Left and Right are exempt: they may
  // pass through an empty range on the way across the anchor and need mode 2 to carry on from it.
  if (fSelectionStart == fSelectionEnd && key != QVStringKey::ShiftLeft
      && key != QVStringKey::ShiftRight && key != QVStringKey::ShiftHome)
    fSelectionMode = 1;
  Redraw();
}

// ---------------------------------------------------------------- clipboard

bool QVString::CopyToClipboard(bool cut)
{
  // The characters behind the asterisks must not get out through the clipboard.
  if (fPasswordMode) return false;
  int32 n = fText.CountChars();
  int32 s = 0;
  int32 e = 0;
  if (fSelectionMode == 1) {
    // With just a cursor, the whole text is meant. Mode 0 leaves the range empty, and nothing is
    // copied.
    e = n;
  } else if (fSelectionMode == 2 || fSelectionMode == 3) {
    s = std::max(0, std::min(fSelectionStart, n));
    e = std::max(0, std::min(s + fSelectionEnd - fSelectionStart, n));
  }
  // Nothing to copy leaves the clipboard, and another program's data on
  // it, as it was.
  if (e <= s) return false;
  // From here to the Unlock there must be no early return, or other programs would stay locked out
  // of the clipboard.
  if (be_clipboard == nullptr || !be_clipboard->Lock()) return false;
  be_clipboard->Clear();
  BMessage* data = be_clipboard->Data();
  QVUTFString part = fText.Range(s, e);
  // The bytes belong to the local piece of text, which has to live until AddData has copied them.
  const char* bytes = part.UTF8();
  if (data != nullptr) data->AddData("text/plain", B_MIME_TYPE, bytes, ssize_t(std::strlen(bytes)));
  if (cut) {
    if (fSelectionMode == 1) {
      fText.MakeEmpty();
      // The whole text was cut, so no position is left but 0.
      fCursor = fSelectionStart = fSelectionEnd = fAnchorStart = fAnchorEnd = fSelectionCaret = 0;
    } else {
      // The snapshot has to come before the removal, or undo would have nothing to restore.
      PushUndo();
      RemoveSelection();
      fCursor = fSelectionStart;
      fSelectionMode = 1;
    }
    fModified = true;
    AdjustOffset(fCursor, true);
    Redraw();
  }
  // Other programs see the new data only after Commit, which has to run while the lock is held.
  be_clipboard->Commit();
  be_clipboard->Unlock();
  return true;
}

void QVString::Paste()
{
  // The lock is the last condition tested, so a return from this line does not leave it held.
  if (!fEditable || be_clipboard == nullptr || !be_clipboard->Lock()) return;
  const void* data = nullptr;
  ssize_t size = 0;
  BMessage* clip = be_clipboard->Data();
  if (clip == nullptr || clip->FindData("text/plain", B_MIME_TYPE, &data, &size) != B_OK
      || data == nullptr) {
    be_clipboard->Unlock();
    // Without text on the clipboard nothing is inserted, but an earlier edit still waiting is
    // reported.
    if (fKeyInvoke) InvokeString(false);
    return;
  }
  // The data belongs to the clipboard and carries a length instead of a terminator. Filtering
  // makes a copy, which does not depend on the clipboard any more.
  QVUTFString chars = Filtered(static_cast<const char*>(data), int32(size));
  if (fSelectionMode >= 1 && fSelectionMode <= 3) {
    // One snapshot covers both the removal and the insertion, so a single undo takes back the
    // paste. In "hello" with 1 to 3 selected, pasting "XY" gives "hXYlo" with the cursor at 3.
    PushUndo();
    if (fSelectionMode != 1) {
      if (fSelectionStart != fSelectionEnd) RemoveSelection();
      fCursor = std::max(0, fSelectionStart);
      fSelectionMode = 1;
    }
    int32 at = std::min(fCursor, fText.CountChars());
    InsertText(at, chars);
    fCursor = at + chars.CountChars();
    fModified = true;
  }
  AdjustOffset(fCursor, true);
  Redraw();
  be_clipboard->Unlock();
  // Reported after the clipboard is unlocked, so it is not held during the invocation.
  if (fKeyInvoke) InvokeString(false);
}

// ---------------------------------------------------------------- undo

void QVString::PushUndo()
{
  QVUTFString snapshot;
  snapshot = fText;
  // The newest snapshot is at the front, index 0. Taking one also ends any walk through the
  // history, so Redo has nothing to do until the next Undo. Beyond the limit the oldest are
  // dropped.
  fUndoList.push_front(std::move(snapshot));
  fUndoIndex = 0;
  fUndoStepped = false;
  while (fUndoList.size() > kUndoLimit) fUndoList.pop_back();
}

std::string QVString::UndoEntry(int32 index) const
{
  // Index 0 is the newest entry; an index outside the list gives an empty string. The result is a
  // copy of its own and outlives the history.
  if (index < 0 || index >= UndoCount()) return std::string();
  QVUTFString copy(fUndoList[size_t(index)]);
  return copy.UTF8();
}

void QVString::Undo(bool redo)
{
  // Undo moves to higher indices and redo to lower ones. With snapshots C, B, A from newest to
  // oldest and C as the text, Undo gives B, then A, then does nothing; Redo then gives B and C.
  int32 count = UndoCount();
  int32 target;
  if (redo) {
    if (!fUndoStepped) return;
    target = fUndoIndex - 1;
  } else if (fUndoStepped) {
    target = fUndoIndex + 1;
  } else {
    // The newest snapshot may hold the text as it stands (taken at an
    // invocation): the first step then goes one further back.
    target = count > 0 && fUndoList.front().SameCharacters(fText) ? 1 : 0;
  }
  // A step that would leave the history does nothing, so the text is
  // never replaced by an empty one.
  if (target < 0 || target >= count) return;
  // The place is recorded and SetText takes no snapshot, so stepping does not disturb the list it
  // walks through.
  fUndoIndex = target;
  fUndoStepped = true;
  QVUTFString copy(fUndoList[size_t(target)]);
  SetText(copy.UTF8(), true);
}

// ---------------------------------------------------------------- mouse

bool QVString::InTextArea(QVPoint<int32> point)
{
  return TextArea().Contains(point);
}

int32 QVString::IndexUnder(QVPoint<int32> point)
{
  QVRect<int32> area = TextArea();
  // Takes off the same 2-pixel margin that drawing adds. The result is -1 left of the text, so
  // callers clamp it or test for it.
  return FindPosition(point.x - (area.left + 2));
}

void QVString::SetPointerShape(const uint8* shape)
{
  // Mouse moves come often, so the same shape is not set twice. Shapes are compared by address,
  // and the array has to outlive the entry's use of it.
  if (fPointerShape == shape) return;
  fPointerShape = shape;
  platform_set_cursor(shape);
}

void QVString::WordAt(int32 index, int32* start, int32* end)
{
  int32 n = fText.CountChars();
  auto classOf = [this](int32 i) {
    // Room for the longest UTF-8 character, four bytes, and a terminator.
    char bytes[5] = {};
    fText.CharAt(i).CopyBytes(bytes);
    return unicode_range(bytes);
  };
  // The word grows both ways from the index while neighbours have the same class. If the letters
  // share a class that the space does not, index 5 in "foo bar" gives 4 to 7, the end being
  // exclusive.
  int32 kind = classOf(index);
  int32 s = index;
  while (s > 0 && classOf(s - 1) == kind) s--;
  int32 e = index;
  while (e < n && classOf(e) == kind) e++;
  *start = std::max(0, s);
  *end = std::min(n, e);
}

bool QVString::MouseDown(QVPoint<int32> point, uint32, int32 clicks)
{
  if (!IsEnabled() || fSelectionMode == 4) return false;
  // Set before any MakeFocus, so that FocusChanged does not select the whole text under the press.
  fMousePressed = true;
  fHoldTracking = true;
  bool near = std::abs(point.x - fLastClickPoint.x) <= 1 && std::abs(point.y - fLastClickPoint.y) <= 1;
  // Clicks go round in threes: 1 places the cursor, 2 takes a word, 3 takes everything, and 4
  // starts over. The second and third count only within one pixel of the last click.
  int32 kind = clicks % 3;
  int32 n = fText.CountChars();

  if (kind == 0 && near) {
    MakeFocus(true);
    fLastClickPoint = point;
    SetSelection(2, 0, n);
    RedrawSelf();
    return true;
  }
  if (kind == 2 && near) {
    MakeFocus(true);
    fLastClickPoint = point;
    if (!InTextArea(point)) return false;
    int32 i = std::max(0, IndexUnder(point));
    char bytes[5] = {};
    fText.CharAt(i).CopyBytes(bytes);
    // On a character of class 1 the press just gives focus and leaves the selection alone.
    if (unicode_range(bytes) == 1) return true;
    int32 start = 0;
    int32 end = 0;
    WordAt(i, &start, &end);
    SetSelection(2, start, end);
    fCursor = i;
    RedrawSelf();
    return true;
  }
  fLastClickPoint = point;
  if (!InTextArea(point)) {
    MakeFocus(true);
    return false;
  }
  int32 i = std::max(0, IndexUnder(point));
  // A press that goes on from a triple press starts a new round with the
  // cursor; only a press of its own may drag the selection.
  bool fresh = clicks <= 1 || !near;
  if (fresh && fSelectionMode == 2 && fSelectionStart <= i && i <= fSelectionEnd) {
    MakeFocus(true);
    // A press inside the selection keeps it, as it may become a drag. Focus is asked for first,
    // because gaining it would overwrite the selection.
    SetSelection(3, fSelectionStart, fSelectionEnd);
    fCursor = i;
    RedrawSelf();
    return true;
  }
  MakeFocus(true);
  SetSelection(1, i, i);
  // Everything starts from the pressed position, from which MouseHold extends: a press at 4 moved
  // to 7 selects 4 to 7, and moved to 2 selects 2 to 4.
  fCursor = fAnchorStart = fAnchorEnd = fDragPosition = i;
  fHoldPoint = QVPoint<int32>(0, 0);
  RedrawSelf();
  return true;
}

QVRect<int32> QVString::SelectionRect()
{
  QVRect<int32> area = TextArea();
  // Uses the same margin and scroll offset as drawing, so the rectangle matches the marked
  // background. A scrolled selection can reach beyond the text area.
  int32 x0 = int32(PrefixWidth(fSelectionStart)) + 2 - fScrollOffset;
  int32 x1 = x0 + int32(PrefixWidth(fSelectionEnd) - PrefixWidth(fSelectionStart));
  return QVRect<int32>(area.left + x0, area.top + 1, area.left + x1 - 1, area.bottom - 1);
}

void QVString::StartDrag()
{
  BMessage message('DATA');
  QVUTFString part = fText.Range(fSelectionStart, fSelectionEnd);
  const char* bytes = part.UTF8();
  message.AddData("text/plain", B_MIME_TYPE, bytes, ssize_t(std::strlen(bytes)));
  message.AddString("be:clip_name", "Text Snippet");
  // The pointer identifies the entry the drag came from; MouseMoved uses it to keep its own
  // selection when the drag leaves.
  message.AddPointer("Source", this);
  DragMessage(&message, SelectionRect(), nullptr);
}

void QVString::MouseHold(QVPoint<int32> point, uint32)
{
  if (fSelectionMode == 4) return;
  QVRect<int32> area = TextArea();
  QVPoint<int32> p(point.x - (area.left + 2), point.y - (area.top + 2));
  if (!(p == fHoldPoint)) {
    bool select = true;
    if (fHoldTracking && fSelectionMode == 3) {
      if (std::abs(p.x - fHoldPoint.x) <= 1 && std::abs(p.y - fHoldPoint.y) <= 1) {
        // Password text is not dragged out, just as it is not copied.
        if (fPasswordMode || !Lock()) return;
        StartDrag();
        // For the rest of this press no second drag starts and no text gets selected; the next
        // MouseDown turns tracking on again.
        fHoldTracking = false;
        UpdateString();
        Unlock();
        return;
      }
      select = false;
    } else if (!fHoldTracking) {
      select = false;
    }
    if (select && fSelectionMode >= 0 && fSelectionMode <= 2) {
      int32 n = fText.CountChars();
      int32 i = std::max(0, FindPosition(p.x));
      if (i != fDragPosition) {
        fSelectionMode = 2;
        // Selects from the anchor in either direction, keeping the start below the end.
        if (i > fAnchorEnd) {
          fSelectionStart = std::max(0, fAnchorStart);
          fSelectionEnd = std::min(n, i);
        } else {
          fSelectionStart = std::max(0, i);
          fSelectionEnd = std::min(n, fAnchorEnd);
        }
        Redraw();
        fDragPosition = i;
      } else if (fSelectionMode == 1) {
        fCursor = i;
        // Held without reaching another character, the press hides the cursor by going to mode 0.
        // MouseUp brings it back, and moving on to another character starts a selection.
        fSelectionMode = 0;
        Redraw();
      }
    }
    fHoldPoint = p;
  }
  AutoScroll(point);
}

void QVString::AutoScroll(QVPoint<int32> q)
{
  QVRect<int32> area = TextArea();
  int32 old = fScrollOffset;
  if (area.Contains(q)) return;
  if (q.y >= area.bottom || q.y < area.top) return;
  if (q.x < area.left) {
    // The further out the pointer, the faster the scrolling: 16 pixels outside moves the text by 1
    // + 16 / 8 = 3 pixels a call. Pointers above or below the area do not scroll.
    fScrollOffset = std::max(0, fScrollOffset - 1 - (area.left - q.x) / 8);
    // Forgetting the last point makes the next MouseHold work out the selection again, even if the
    // pointer rests while the text moves under it.
    fHoldPoint = QVPoint<int32>(0, 0);
  } else if (q.x > area.right) {
    fScrollOffset = fScrollOffset + 1 + (q.x - area.right) / 8;
    if (Lock()) {
      int32 width = int32(PrefixWidth(fText.CountChars()));
      // Scrolling stops with the end of the text three quarters of the way across: text 400 wide
      // in an area of 100 goes up to 325, leaving its end at 75. For short text the limit would be
      // negative, so 0 applies.
      fScrollOffset = std::max(0, std::min(fScrollOffset, width - 3 * ((area.right - area.left) / 4)));
      Unlock();
    }
    fHoldPoint = QVPoint<int32>(0, 0);
  }
  if (fScrollOffset != old) Redraw();
}

void QVString::MouseUp(QVPoint<int32>)
{
  if (fSelectionMode == 4) return;
  if (fSelectionMode == 0) {
    fSelectionMode = 1;
    Redraw();
  }
  fMousePressed = false;
}

bool QVString::MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
{
  QVControl::MouseMoved(point, transit, drag);
  if (fSelectionMode == 4 || !IsEnabled()) return false;
  if (transit == 0) {
    SetPointerShape(B_I_BEAM_CURSOR);
    return true;
  }
  if (transit == 2) {
    SetPointerShape(B_HAND_CURSOR);
    if (drag != nullptr) {
      void* source = nullptr;
      // A drag from elsewhere is leaving, so mode 0 takes the drop cursor off the screen. The
      // entry's own drag keeps its selection marked.
      if (drag->FindPointer("Source", &source) != B_OK || source != this) {
        fSelectionMode = 0;
        Redraw();
      }
    }
    return true;
  }
  if (drag != nullptr && InTextArea(point)) {
    // Raised just around this drawing: BuildRuns then shows a cursor where the text would land,
    // and later redraws without a drag do not.
    fDropCursor = true;
    if (Lock()) {
      fCursor = std::max(0, IndexUnder(point));
      AdjustOffset(fCursor, true);
      UpdateString();
      Unlock();
    }
    fDropCursor = false;
  }
  // The hand over marked text shows that it can be dragged; during a press the shape stays as it
  // is.
  if (fSelectionMode == 2 && !fMousePressed)
    SetPointerShape(SelectionRect().Contains(point) ? B_HAND_CURSOR : B_I_BEAM_CURSOR);
  return true;
}

bool QVString::MessageDropped(BMessage* message, QVPoint<int32> point)
{
  if (!fEditable || fSelectionMode == 4 || !IsEnabled() || message == nullptr) return false;
  const void* data = nullptr;
  ssize_t size = 0;
  if (message->FindData("text/plain", B_MIME_TYPE, &data, &size) != B_OK || data == nullptr)
    return false;
  QVUTFString chars = Filtered(static_cast<const char*>(data), int32(size));
  if (!InTextArea(point)) return true;
  fCursor = IndexUnder(point);
  if (fCursor < 0) {
    fCursor = 0;
    AdjustOffset(fCursor, true);
    Redraw();
    return true;
  }
  // Kept apart from fCursor, which gaining focus can reset to 0 further down.
  int32 at = fCursor;
  if (fSelectionMode == 2 || fSelectionMode == 3) {
    int32 c = fCursor;
    int32 length = fSelectionEnd - fSelectionStart;
    // The drop position was found before the selection goes, so it is converted. In "abcdef" with
    // 1 to 3 selected, a drop of "bc" at 5 lands at 5 - 2 = 3 in "adef" and gives "adebcf". A drop
    // inside the selection lands at its start.
    if (fSelectionStart <= c && c < fSelectionEnd)
      at = fSelectionStart;
    else if (c >= fSelectionEnd)
      at = c - length;
    if (fSelectionStart != fSelectionEnd) {
      PushUndo();
      RemoveSelection();
    }
    fModified = true;
    SetSelection(1, 0, 0);
    // A second snapshot, taken after the removal. Undo first takes back the insertion and then
    // restores the selected text.
    PushUndo();
  } else {
    // Focus comes before the cursor mode: gaining it may select the whole text, and without it
    // drawing would drop back to mode 0.
    MakeFocus(true);
    SetSelection(1, 0, 0);
    PushUndo();
  }
  at = std::max(0, std::min(at, fText.CountChars()));
  InsertText(at, chars);
  fCursor = at + chars.CountChars();
  fModified = true;
  AdjustOffset(fCursor, true);
  Redraw();
  return true;
}
