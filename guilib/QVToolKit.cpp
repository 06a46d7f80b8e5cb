// The drawing context: pens, fonts, the destination view, the window lock,
// the drawing primitives and the container's clip stack.
#include "QVToolKit.h"

#include <algorithm>
#include <vector>

#include "Bitmap.h"
#include "Errors.h"
#include "Font.h"
#include "Looper.h"
#include "QVContainer.h"
#include "QVControl.h"
#include "QVRaster.h"
#include "QVView.h"
#include "Region.h"
#include "Window.h"

namespace {

// The lock time-out of a drawing context: 30 seconds.
constexpr bigtime_t kLockTimeout = 30000000;
// Pen values beside the pen numbers: an explicit colour, and a background
// still to be taken from the parent.
constexpr qv_pen kExplicitPen = -1;
// RenderSetup looks for this value and replaces it by way of SetBackgroundFromParent. It is
// negative like kExplicitPen, so code that sorts pens by sign has to test for it first.
constexpr qv_pen kPenFromParent = -2;

// The bit patterns of the shapes; an index outside the table draws solid.
const pattern kPatterns[] = {
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},
};
// The rubber band: alternating pixels, the phase opposite to pattern 1.
const pattern kBandPattern = {{0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}};

const pattern& Pattern(qv_bitpattern bp)
{
  return bp == 1 ? kPatterns[1] : kPatterns[0];
}

// The edges carry over unchanged, and both sides count them as inside: 0, 0, 9, 9 covers ten by
// ten pixels.
BRect ToBRect(const QVRect<int32>& r)
{
  return BRect(r.left, r.top, r.right, r.bottom);
}

BPoint ToBPoint(const QVPoint<int32>& p)
{
  return BPoint(p.x, p.y);
}

// Rectangles that do not meet give a result with left beyond right or top beyond bottom: 0 to 9
// and 20 to 29 give 20 to 9. Callers must test for that before they use the result.
QVRect<int32> Intersect(const QVRect<int32>& a, const QVRect<int32>& b)
{
  return QVRect<int32>(std::max(a.left, b.left), std::max(a.top, b.top),
                       std::min(a.right, b.right), std::min(a.bottom, b.bottom));
}

// The settings object is made at first use, so a pen or font can be asked for before anything else
// has set qv_preferences up.
QVPreferences& Preferences()
{
  if (qv_preferences == nullptr) qv_preferences = new QVPreferences();
  return *qv_preferences;
}

// What stands for the window of a view: its window, or, for a view drawn
// off-screen, the bitmap it is attached to.
struct WindowOf {
  BLooper* looper = nullptr;
  BBitmap* bitmap = nullptr;
  bool Exists() const { return looper != nullptr || bitmap != nullptr; }
  // Call this only after Exists has answered true: with no looper it goes straight to the bitmap
  // pointer.
  bool IsLocked() const { return looper != nullptr ? looper->IsLocked() : bitmap->IsLocked(); }
  void Unlock() const
  {
    if (looper != nullptr)
      looper->Unlock();
    else if (bitmap != nullptr)
      bitmap->Unlock();
  }
};

// At most one of the two members gets set. The view's own window comes first, then its bitmap, and
// the fallback looper counts only when the view has neither. A null fallback leaves the result
// empty, which callers detect with Exists.
WindowOf FindWindow(BView* view, BLooper* fallback)
{
  WindowOf w;
  if (view != nullptr && view->Window() != nullptr)
    w.looper = view->Window();
  else if (view != nullptr && view->_Bitmap() != nullptr)
    w.bitmap = view->_Bitmap();
  else
    w.looper = fallback;
  return w;
}

// A lock a gadget's Lock took on this thread, with the container whose
// clip stack it pushed (null when none). Unlock gives back this lock, not
// the one of the window the gadget is in by then: a gadget taken out of
// its window while another thread waited for that window's lock (the
// Inspector swapping a tool page out while a pop-up's watcher polls the
// page's combo) would otherwise keep the lock it got, and the window
// thread would wait for its own lock for ever.
struct HeldLock {
  // Serves only as a key that is compared by address; it is never followed.
  const QVToolKit* kit;
  WindowOf window;
  QVContainer* clipped;
};

// The list is separate for each thread, so Unlock finds a record only on the thread that called
// Lock. Newer locks stand at the end.
std::vector<HeldLock>& HeldLocks()
{
  thread_local std::vector<HeldLock> held;
  return held;
}

// Records the lock `kit` has just taken on `w`, after pushing a fresh clip
// on its container.
void Held(QVToolKit* kit, const WindowOf& w)
{
  QVContainer* clipped = nullptr;
  // A redirected gadget draws into a view other than its container, so the container's clip stack
  // is left alone and the record says null.
  if (!kit->IsRedirected() && kit->Container() != nullptr) {
    clipped = kit->Container();
    // The window must be locked by now, because ClipPush and ClipUpdate both go to the debugger if
    // it is not. A fresh clip keeps an outer gadget's narrowed clip from limiting this one.
    kit->ClipPush(true);
    kit->ClipUpdate();
  }
  HeldLocks().push_back(HeldLock{kit, w, clipped});
}

}  // namespace

QVToolKit::QVToolKit(const char* name, uint32 flags)
    : QVGroup(name, flags),
      fHighPen(QV_PEN_TEXT),
      fLowPen(QV_PEN_BG_LOW),
      fBackgroundPen(kPenFromParent),
      fBackgroundColor(0, 0, 0, 0),
      fDestination(nullptr),
      fFont(QV_FONT_NORMAL),
      fRedirected(false)
{
}

// Builds a context that draws into `view` with the pens and container of `model`. Either may be
// null: without a model the default pens stay, and without a view the drawing goes to the
// container, if there is one.
QVToolKit::QVToolKit(QVControl* model, QVView* view, const char* name, uint32 flags)
    : QVToolKit(name, flags)
{
  if (model != nullptr) {
    fHighPen = model->HighPen();
    fLowPen = model->LowPen();
    fBackgroundPen = model->BackgroundPen();
    fBackgroundColor = model->BackgroundColor();
    SetContainer(model->Container());
  }
  // ClipPush cuts a fresh clip to ClipRect, so the rectangle is made large enough not to restrict
  // ordinary drawing.
  QVGroup::SetClipRect(QVRect<int32>(0, 0, 65536, 65536));
  RedirectDestination(view);
}

QVToolKit::~QVToolKit()
{
  // A gadget deleted while this thread held its lock leaves no record a
  // later gadget at its address would take for its own.
  std::vector<HeldLock>& held = HeldLocks();
  // Going backwards keeps the indexes still to be visited valid after an erase. Several records
  // can match, one for each nested Lock.
  for (size_t i = held.size(); i-- > 0;)
    if (held[i].kit == this) held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
}

// --- destination and lock -------------------------------------------------

BView* QVToolKit::View() const
{
  // Without a redirection the container is asked afresh instead of trusting fDestination, which is
  // only a remembered copy.
  if (fRedirected) return fDestination;
  if (Container() != nullptr) return Container();
  return fDestination;
}

BLooper* QVToolKit::FallbackLooper() const
{
  // Until the container is a view of a window, the looper it belongs to
  // stands for that window.
  if (fRedirected || Container() == nullptr) return nullptr;
  return Container()->Looper();
}

void QVToolKit::SetContainer(QVContainer* container)
{
  // A redirection outlasts a change of container; only RedirectDestination(nullptr) or RenderSetup
  // ends it.
  if (!fRedirected) fDestination = container != nullptr ? container : nullptr;
  QVGroup::SetContainer(container);
}

void QVToolKit::RedirectDestination(QVView* view)
{
  if (view != nullptr) {
    fDestination = view;
    fRedirected = true;
  } else {
    fDestination = Container() != nullptr ? Container() : nullptr;
    fRedirected = false;
  }
}

BWindow* QVToolKit::Window()
{
  // A gadget that is not added answers null here even when it is redirected, although CanLock lets
  // such a gadget lock its destination.
  if (!IsAdded()) return nullptr;
  if (!fRedirected) fDestination = Container() != nullptr ? Container() : nullptr;
  if (fDestination == nullptr) return nullptr;
  return fDestination->Window();
}

void QVToolKit::Sync()
{
  if (BView* v = View()) v->Sync();
}

bool QVToolKit::CanLock() const
{
  return IsAdded() || fRedirected;
}

// Locks whatever stands for the window, then pushes and applies a fresh clip through Held. Every
// call that answers true needs one Unlock on the same thread; after false nothing is held and no
// clip was pushed.
bool QVToolKit::Lock()
{
  if (!CanLock()) return false;
  WindowOf w = FindWindow(View(), FallbackLooper());
  if (!w.Exists()) return false;
  if (w.looper != nullptr) {
    status_t status = w.looper->LockWithTimeout(kLockTimeout);
    // A time-out is an ordinary refusal that the caller handles. Any other failure, such as a
    // looper that no longer exists, stops in the debugger first.
    if (status == B_TIMED_OUT) return false;
    if (status != B_OK) {
      debugger("Lock failed.");
      return false;
    }
  } else if (!w.bitmap->Lock()) {
    debugger("Lock failed.");
    return false;
  }
  Held(this, w);
  return true;
}

// Works like Lock with the caller's time limit, but reports every failure only by its result. The
// limit applies to a looper; a bitmap is locked without one.
bool QVToolKit::LockWithTimeout(bigtime_t timeout)
{
  if (!CanLock()) return false;
  WindowOf w = FindWindow(View(), FallbackLooper());
  if (!w.Exists()) return false;
  if (w.looper != nullptr) {
    if (w.looper->LockWithTimeout(timeout) != B_OK) return false;
  } else if (!w.bitmap->Lock()) {
    return false;
  }
  Held(this, w);
  return true;
}

void QVToolKit::Unlock()
{
  std::vector<HeldLock>& held = HeldLocks();
  // The search runs from the newest record back, so nested locks of the same gadget are given back
  // in reverse order.
  for (size_t i = held.size(); i-- > 0;) {
    if (held[i].kit != this) continue;
    // This has to be a copy, since the erase on the next line would leave a reference pointing at
    // another record or past the end.
    const HeldLock lock = held[i];
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
    // The clip is popped only from the container it was pushed on.
    if (lock.clipped != nullptr && lock.clipped == Container() && !fRedirected) ClipPop();
    // The unlock comes after ClipPop, because the clip stack may only be touched while the window
    // is locked.
    lock.window.Unlock();
    return;
  }
  // A lock taken otherwise than by this gadget's Lock.
  if (!CanLock()) return;
  WindowOf w = FindWindow(View(), FallbackLooper());
  if (!w.Exists()) return;
  // With no record to consult, the gadget's present container and window are taken to be the ones
  // that were locked, and a clip is popped on that basis.
  if (!fRedirected && Container() != nullptr) ClipPop();
  w.Unlock();
}

void QVToolKit::RedrawSelf()
{
  if (!IsAdded()) return;
  // While the container is laying out, frames can still change, so nothing is drawn.
  if (Container() != nullptr && Container()->DoingLayout() != 0) return;
  if (IsHidden() || IsFolded()) return;
  if (!FindWindow(View(), FallbackLooper()).Exists()) return;
  if (!Lock()) return;
  Draw(Frame());
  // Waits until the drawing commands have been carried out, while the window is still locked.
  Sync();
  Unlock();
}

void QVToolKit::RenderSetup(bool refresh)
{
  // The background is settled before the group's own setup runs, so a child that asks for it from
  // then on finds a real pen or colour. A parent still at kPenFromParent would give the child
  // QV_PEN_BG_LOW.
  if (fBackgroundPen == kPenFromParent) SetBackgroundFromParent();
  QVGroup::RenderSetup(refresh);
  RedirectDestination(nullptr);
}

const char* QVToolKit::GadgetType()
{
  return "ThisWillCrash";
}

// --- pens, colours, fonts -------------------------------------------------

void QVToolKit::SetHighPen(qv_pen pen)
{
  if (BView* v = View()) v->SetHighColor(Preferences().Color(pen).RGBColor());
  // The pen is remembered even when there is no view to colour. FillRect later uses this number to
  // look for a tile.
  fHighPen = pen;
}

void QVToolKit::SetLowPen(qv_pen pen)
{
  if (BView* v = View()) v->SetLowColor(Preferences().Color(pen).RGBColor());
  fLowPen = pen;
}

void QVToolKit::SetHighColor(qv_color color)
{
  if (BView* v = View()) v->SetHighColor(color.RGBColor());
  // The colour itself is kept only in the view. The negative pen passes the QV_PEN_PAINTDARK tests
  // of the shapes and makes FillRect skip the tile lookup.
  fHighPen = kExplicitPen;
}

void QVToolKit::SetHighColor(uchar r, uchar g, uchar b, uchar a)
{
  SetHighColor(qv_color(r, g, b, a));
}

void QVToolKit::SetLowColor(qv_color color)
{
  if (BView* v = View()) v->SetLowColor(color.RGBColor());
  fLowPen = kExplicitPen;
}

void QVToolKit::SetLowColor(uchar r, uchar g, uchar b, uchar a)
{
  SetLowColor(qv_color(r, g, b, a));
}

// Reads the view's present colour, not the one belonging to fHighPen. Gadgets that draw into the
// same view share it, so another one may have changed it since.
qv_color QVToolKit::HighColor() const
{
  BView* v = View();
  return v != nullptr ? qv_color(v->HighColor()) : qv_color(0, 0, 0, 0);
}

qv_color QVToolKit::LowColor() const
{
  BView* v = View();
  return v != nullptr ? qv_color(v->LowColor()) : qv_color(0, 0, 0, 0);
}

void QVToolKit::SetBackgroundPen(qv_pen pen)
{
  // The colour is looked up once and stored; the view is not touched.
  fBackgroundColor = Preferences().Color(pen);
  fBackgroundPen = pen;
}

void QVToolKit::SetBackgroundColor(qv_color color)
{
  fBackgroundColor = color;
  fBackgroundPen = kExplicitPen;
}

void QVToolKit::SetBackgroundColor(uchar r, uchar g, uchar b, uchar a)
{
  SetBackgroundColor(qv_color(r, g, b, a));
}

void QVToolKit::SetBackgroundFromParent()
{
  // Every gadget in a tree is a drawing context, so the parent is one too.
  auto* parent = dynamic_cast<QVToolKit*>(Parent());
  if (parent == nullptr) {
    SetBackgroundPen(QV_PEN_BG_LOW);
    return;
  }
  // A parent at kPenFromParent (-2) or QV_PEN_NONE yields QV_PEN_BG_LOW, one at kExplicitPen (-1)
  // hands over its colour, and an ordinary pen number is taken as it is. The first test must
  // precede the sign test, or -2 would pass for an explicit colour.
  qv_pen pen = parent->BackgroundPen();
  if (pen == kPenFromParent || pen == QV_PEN_NONE)
    SetBackgroundPen(QV_PEN_BG_LOW);
  else if (pen < 0)
    SetBackgroundColor(parent->BackgroundColor());
  else
    SetBackgroundPen(pen);
}

void QVToolKit::SetFont(qv_font font)
{
  if (BView* v = View()) v->SetFont(&Preferences().Font(font), B_FONT_ALL);
  // StringSize and DrawString start from this font when they are given no style.
  fFont = font;
}

const BFont& QVToolKit::Font() const
{
  return Preferences().Font(fFont);
}

// --- shapes ---------------------------------------------------------------

void QVToolKit::FillRect(const QVRect<int32>& r, QVPoint<int32> offset, QVRect<int32> bounds,
                         qv_bitpattern bp)
{
  // Pens numbered above QV_PEN_PAINTDARK paint nothing. The same test guards the strokes, arcs,
  // ellipses and triangles below.
  if (fHighPen > QV_PEN_PAINTDARK) return;
  BView* v = View();
  if (v == nullptr) return;
  // Only a real pen number may be used for the lookup; an explicit colour is negative and has no
  // tile.
  BBitmap* tile = fHighPen >= 0 ? Preferences().Pattern(fHighPen) : nullptr;
  if (tile == nullptr) {
    v->FillRect(ToBRect(r), Pattern(bp));
    return;
  }
  // An offset of -1, -1 stands for none given.
  if (offset.x == -1 && offset.y == -1) offset = QVPoint<int32>(0, 0);
  // Bounds whose right and bottom are both 0 count as not given, and the view's frame takes their
  // place.
  if (bounds.right == 0 && bounds.bottom == 0) {
    BRect f = v->Frame();
    bounds = QVRect<int32>(int32(f.left), int32(f.top), int32(f.right), int32(f.bottom));
  }
  // The tile grid is anchored at `bounds`, while `r` only selects the part to paint. Neighbouring
  // fills with the same bounds and offset therefore join without a seam.
  DrawTiled(tile, bounds, r, offset, v);
}

void QVToolKit::FillRect(const QVPoint<int32>& a, const QVPoint<int32>& b, QVPoint<int32> offset,
                         QVRect<int32> bounds, qv_bitpattern bp)
{
  FillRect(QVRect<int32>(a.x, a.y, b.x, b.y), offset, bounds, bp);
}

void QVToolKit::StrokeRect(const QVRect<int32>& r, qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->StrokeRect(ToBRect(r), Pattern(bp));
}

void QVToolKit::StrokeRect(const QVPoint<int32>& a, const QVPoint<int32>& b, qv_bitpattern bp)
{
  StrokeRect(QVRect<int32>(a.x, a.y, b.x, b.y), bp);
}

void QVToolKit::StrokeLine(const QVRect<int32>& r, qv_bitpattern bp)
{
  // Draws the diagonal from the top left to the bottom right corner; a rectangle with equal top
  // and bottom gives a horizontal line.
  StrokeLine(QVPoint<int32>(r.left, r.top), QVPoint<int32>(r.right, r.bottom), bp);
}

void QVToolKit::StrokeLine(const QVPoint<int32>& a, const QVPoint<int32>& b, qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->StrokeLine(ToBPoint(a), ToBPoint(b), Pattern(bp));
}

void QVToolKit::StrokeArc(QVPoint<int32> centre, int32 rx, int32 ry, int32 start, int32 arc,
                          qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->StrokeArc(ToBPoint(centre), rx, ry, start, arc, Pattern(bp));
}

void QVToolKit::FillArc(QVPoint<int32> centre, int32 rx, int32 ry, int32 start, int32 arc,
                        qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->FillArc(ToBPoint(centre), rx, ry, start, arc, Pattern(bp));
}

void QVToolKit::StrokeArc(QVRect<int32> r, int32 start, int32 arc, qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->StrokeArc(ToBRect(r), start, arc, Pattern(bp));
}

void QVToolKit::FillArc(QVRect<int32> r, int32 start, int32 arc, qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->FillArc(ToBRect(r), start, arc, Pattern(bp));
}

void QVToolKit::StrokeEllipse(QVPoint<int32> centre, int32 rx, int32 ry, qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->StrokeEllipse(ToBPoint(centre), rx, ry, Pattern(bp));
}

void QVToolKit::FillEllipse(QVPoint<int32> centre, int32 rx, int32 ry, qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->FillEllipse(ToBPoint(centre), rx, ry, Pattern(bp));
}

void QVToolKit::StrokeEllipse(QVRect<int32> r, qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->StrokeEllipse(ToBRect(r), Pattern(bp));
}

void QVToolKit::FillEllipse(QVRect<int32> r, qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->FillEllipse(ToBRect(r), Pattern(bp));
}

void QVToolKit::StrokeTriangle(QVPoint<int32> a, QVPoint<int32> b, QVPoint<int32> c,
                               qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->StrokeTriangle(ToBPoint(a), ToBPoint(b), ToBPoint(c), Pattern(bp));
}

void QVToolKit::FillTriangle(QVPoint<int32> a, QVPoint<int32> b, QVPoint<int32> c,
                             qv_bitpattern bp)
{
  if (fHighPen > QV_PEN_PAINTDARK) return;
  if (BView* v = View()) v->FillTriangle(ToBPoint(a), ToBPoint(b), ToBPoint(c), Pattern(bp));
}

void QVToolKit::HLine(int32 x1, int32 y, int32 x2, qv_bitpattern bp)
{
  // The line is a filled rectangle one pixel high with both ends included: x1 = 3 and x2 = 7 paint
  // five pixels.
  if (BView* v = View()) v->FillRect(BRect(x1, y, x2, y), Pattern(bp));
}

void QVToolKit::VLine(int32 x, int32 y1, int32 y2, qv_bitpattern bp)
{
  if (BView* v = View()) v->FillRect(BRect(x, y1, x, y2), Pattern(bp));
}

// Inverts the pixels under a dashed outline, so a second call with the same band and clip removes
// it again. It takes the lock directly instead of through Lock, so no HeldLock record is made and
// the clip is pushed and popped here.
void QVToolKit::DrawRubberBand(const QVRect<int32>& band, const QVRect<int32>& clip)
{
  BView* v = View();
  if (v == nullptr) return;
  WindowOf w = FindWindow(v, FallbackLooper());
  if (w.looper != nullptr ? !w.looper->Lock() : (w.bitmap == nullptr || !w.bitmap->Lock()))
    return;
  // Copies the current clip, so that narrowing it to `clip` is undone by the ClipPop below.
  ClipPush(false);
  ClipInclude(clip);
  ClipUpdate();
  // Mode and colour belong to the view, which others draw into as well, so both are put back
  // afterwards.
  drawing_mode mode = v->DrawingMode();
  rgb_color high = v->HighColor();
  v->SetDrawingMode(B_OP_INVERT);
  v->SetHighColor(0, 0, 0, 255);
  v->StrokeRect(ToBRect(band), kBandPattern);
  v->SetHighColor(high);
  v->SetDrawingMode(mode);
  ClipPop();
  w.Unlock();
}

// --- bitmaps and rasters --------------------------------------------------

void QVToolKit::DrawBitmap(const BBitmap* bitmap, const QVRect<int32>& src,
                           const QVRect<int32>& dst)
{
  BView* v = View();
  if (v != nullptr && bitmap != nullptr) v->DrawBitmap(bitmap, ToBRect(src), ToBRect(dst));
}

void QVToolKit::DrawBitmap(const BBitmap* bitmap, const QVPoint<int32>& at)
{
  BView* v = View();
  if (v != nullptr && bitmap != nullptr) v->DrawBitmap(bitmap, ToBPoint(at));
}

void QVToolKit::DrawBitmap(const BBitmap* bitmap, const QVRect<int32>& dst)
{
  BView* v = View();
  if (v != nullptr && bitmap != nullptr) v->DrawBitmap(bitmap, ToBRect(dst));
}

// The call can return before the bitmap has been drawn, so the bitmap must stay alive and
// unchanged until Sync.
void QVToolKit::DrawBitmapAsync(const BBitmap* bitmap, const QVPoint<int32>& at)
{
  BView* v = View();
  if (v != nullptr && bitmap != nullptr) v->DrawBitmapAsync(bitmap, ToBPoint(at));
}

void QVToolKit::DrawRaster(const QVRaster* raster, const QVRect<int32>& src,
                           const QVRect<int32>& dst)
{
  // A raster may have no bitmap to give; DrawBitmap ignores a null one.
  if (raster != nullptr) DrawBitmap(raster->GetBBitmap(), src, dst);
}

void QVToolKit::DrawRaster(const QVRaster* raster, const QVPoint<int32>& at)
{
  if (raster != nullptr) DrawBitmap(raster->GetBBitmap(), at);
}

void QVToolKit::DrawRaster(const QVRaster* raster, const QVRect<int32>& dst)
{
  if (raster != nullptr) DrawBitmap(raster->GetBBitmap(), dst);
}

void QVToolKit::DrawRasterAsync(const QVRaster* raster, const QVPoint<int32>& at)
{
  if (raster != nullptr) DrawBitmapAsync(raster->GetBBitmap(), at);
}

void QVToolKit::DrawTiled(BBitmap* tile, const QVRect<int32>& area, const QVRect<int32>& clip,
                          const QVPoint<int32>& offset, BView* view)
{
  if (tile == nullptr || view == nullptr) return;
  BRect b = tile->Bounds();
  // Both edges are inside the bitmap, hence the added 1: bounds from 0 to 15 are 16 pixels wide.
  int32 w = int32(b.right - b.left) + 1;
  int32 h = int32(b.bottom - b.top) + 1;
  if (w <= 0 || h <= 0) return;
  QVRect<int32> target = Intersect(area, clip);
  if (target.left > target.right || target.top > target.bottom) return;
  // The offset shifts the grid back by less than one tile. With area.left = 10, offset.x = 20 and
  // w = 16 the first column starts at 10 - 4 = 6.
  int32 x0 = area.left - offset.x % w;
  int32 y0 = area.top - offset.y % h;
  // Start at the first tile that reaches the target, not at the area's
  // corner: the tiles before it would draw nothing.
  if (target.left > x0) x0 += (target.left - x0) / w * w;
  // The division drops the remainder, so whole tiles are skipped: y0 = 6, h = 16 and target.top =
  // 50 give 6 + 44 / 16 * 16 = 38, and the tile from 38 to 53 contains row 50.
  if (target.top > y0) y0 += (target.top - y0) / h * h;
  for (int32 x = x0; x <= target.right; x += w) {
    for (int32 y = y0; y <= target.bottom; y += h) {
      // Tiles at the border are cut to the target here, so no clipping region is needed.
      QVRect<int32> d = Intersect(QVRect<int32>(x, y, x + w - 1, y + h - 1), target);
      if (d.left <= d.right && d.top <= d.bottom) {
        // Subtracting the tile's position turns the visible part into tile coordinates. A tile at
        // x = 38 seen from 50 to 53 supplies its columns 12 to 15, the same size as the
        // destination, so nothing is scaled.
        view->DrawBitmap(tile, BRect(d.left - x, d.top - y, d.right - x, d.bottom - y),
                         ToBRect(d));
      }
    }
  }
}

void QVToolKit::CopyBits(const QVRect<int32>& src, const QVRect<int32>& dst)
{
  if (BView* v = View()) v->CopyBits(ToBRect(src), ToBRect(dst));
}

// --- coordinates, mouse, drags --------------------------------------------

QVPoint<int32> QVToolKit::ConvertToScreen(QVPoint<int32> p)
{
  BView* v = View();
  if (v == nullptr) return p;
  BPoint s = v->ConvertToScreen(ToBPoint(p));
  // The cast drops fractions towards zero. Without a view the point comes back unconverted.
  return QVPoint<int32>(int32(s.x), int32(s.y));
}

QVPoint<int32> QVToolKit::ConvertFromScreen(QVPoint<int32> p)
{
  BView* v = View();
  if (v == nullptr) return p;
  BPoint s = v->ConvertFromScreen(ToBPoint(p));
  return QVPoint<int32>(int32(s.x), int32(s.y));
}

// Makes the rectangle relative to the gadget's own top left corner: with a frame starting at 30,
// 20, the rectangle 35, 25, 40, 30 becomes 5, 5, 10, 10. A gadget that is not added or has no
// container gets it back unchanged.
QVRect<int32> QVToolKit::ConvertToContainer(QVRect<int32> r)
{
  if (!IsAdded() || Container() == nullptr) return r;
  QVRect<int32> f = Frame();
  return QVRect<int32>(r.left - f.left, r.top - f.top, r.right - f.left, r.bottom - f.top);
}

QVPoint<int32> QVToolKit::ConvertToContainer(QVPoint<int32> p)
{
  if (!IsAdded() || Container() == nullptr) return p;
  QVRect<int32> f = Frame();
  return QVPoint<int32>(p.x - f.left, p.y - f.top);
}

void QVToolKit::GetMouse(QVPoint<int32>* where, uint32* buttons)
{
  // Both pointers are required. When one is null or there is no view, nothing is written, so
  // callers should set their variables beforehand.
  if (where == nullptr || buttons == nullptr) return;
  BView* v = View();
  if (v == nullptr) return;
  BPoint p;
  // The false asks for the mouse's present state instead of the next mouse message waiting in the
  // queue.
  v->GetMouse(&p, buttons, false);
  *where = QVPoint<int32>(int32(p.x), int32(p.y));
}

void QVToolKit::DragMessage(BMessage* message, QVRect<int32> r, BHandler* reply)
{
  if (BView* v = View()) v->DragMessage(message, ToBRect(r), reply);
}

void QVToolKit::DragMessage(BMessage* message, BBitmap* image, QVPoint<int32> offset,
                            BHandler* reply)
{
  // The caller gives `image` away in either case: the platform takes it over with the drag, and
  // without a view it is deleted here.
  BView* v = View();
  if (v != nullptr)
    v->DragMessage(message, image, ToBPoint(offset), reply);
  else
    delete image;
}

void QVToolKit::DragMessage(BMessage* message, QVRaster* image, QVPoint<int32> offset,
                            BHandler* reply)
{
  // The platform takes the drag image over, so it gets a copy and the
  // raster keeps its own bitmap.
  BBitmap* copy = nullptr;
  if (image != nullptr && image->GetBBitmap() != nullptr)
    copy = new BBitmap(image->GetBBitmap());
  DragMessage(message, copy, offset, reply);
}

// --- clip stack -----------------------------------------------------------

bool QVToolKit::ClipCheck(const char* message) const
{
  QVContainer* c = Container();
  if (c == nullptr) return false;
  WindowOf w = FindWindow(c, c->Looper());
  if (w.Exists() && !w.IsLocked()) debugger(message);
  return true;
}

// Adds one region to the container's stack, to be matched by one ClipPop. The view does not change
// until ClipUpdate. Without `fresh` the top region is copied; on an empty stack a fresh one is
// built all the same.
void QVToolKit::ClipPush(bool fresh)
{
  if (!ClipCheck("ClipPush: Window not locked!")) return;
  QVList<BRegion*>* stack = Container()->ClipStack();
  BRegion* top = stack->ItemAt(stack->CountItems() - 1);
  if (!fresh && top != nullptr) {
    stack->AddItem(new BRegion(*top));
    return;
  }
  QVRect<int32> r = ClipRect();
  // A fresh clip ignores the regions below it on the stack and starts from the gadget's clip
  // rectangle, cut to the visible part of its parent.
  if (auto* parent = dynamic_cast<QVGroup*>(Parent())) r = Intersect(parent->VirtualClip(), r);
  auto* region = new BRegion();
  // When nothing is visible the region stays empty but is pushed all the same, which blocks
  // drawing and keeps pushes and pops in balance.
  if (r.left <= r.right && r.top <= r.bottom) region->Set(ToBRect(r));
  stack->AddItem(region);
}

void QVToolKit::ClipPop()
{
  if (!ClipCheck("ClipPop: Window not locked!")) return;
  QVList<BRegion*>* stack = Container()->ClipStack();
  // The stack owns its regions, so the one removed is deleted here.
  if (stack->CountItems() > 0) delete stack->RemoveItem(stack->CountItems() - 1);
  // The view returns to the region below at once. When the stack has become empty this relies on
  // ItemAt answering null for -1, and a null region lifts the view's restriction.
  if (BView* v = View()) v->ConstrainClippingRegion(stack->ItemAt(stack->CountItems() - 1));
}

// Changes made by ClipPush, ClipInclude and ClipExclude reach the view only through this call, so
// it must follow them before drawing.
void QVToolKit::ClipUpdate()
{
  if (!ClipCheck("ClipUpdate: Window not locked!")) return;
  QVList<BRegion*>* stack = Container()->ClipStack();
  if (BView* v = View()) v->ConstrainClippingRegion(stack->ItemAt(stack->CountItems() - 1));
}

// Narrows the top region to its overlap with `r`; it never adds area. A rectangle turned inside
// out overlaps nothing and empties the region.
void QVToolKit::ClipInclude(QVRect<int32> r)
{
  if (!ClipCheck("ClipInclude: Window not locked!")) return;
  QVList<BRegion*>* stack = Container()->ClipStack();
  BRegion* top = stack->ItemAt(stack->CountItems() - 1);
  if (top == nullptr) return;
  if (r.left > r.right || r.top > r.bottom)
    top->MakeEmpty();
  else
    top->IntersectWith(ToBRect(r));
}

void QVToolKit::ClipExclude(QVRect<int32> r)
{
  if (!ClipCheck("ClipExclude: Window not locked!")) return;
  QVList<BRegion*>* stack = Container()->ClipStack();
  BRegion* top = stack->ItemAt(stack->CountItems() - 1);
  // Taking away an empty rectangle changes nothing, whereas ClipInclude empties the clip for the
  // same input.
  if (top == nullptr || r.left > r.right || r.top > r.bottom) return;
  top->Exclude(ToBRect(r));
}
