// What views draw into: a 32-bit pixel buffer laid out as B_RGB32 that a
// bitmap (and, with windows, a window's backing store) provides, and the
// pointer state that GetMouse reports. Private to the interface kit.
#ifndef PLATFORM_DRAWING_TARGET_H
#define PLATFORM_DRAWING_TARGET_H

#include <vector>

#include "GraphicsDefs.h"
#include "Point.h"
#include "Rect.h"
#include "SupportDefs.h"

class BBitmap;
class BView;
class BWindow;

namespace interface_private {

class DrawingTarget {
public:
  virtual ~DrawingTarget() = default;

  // The pixels (null when there is nothing to draw into), rows of
  // BytesPerRow() bytes, 4 bytes a pixel: blue, green, red, alpha.
  virtual uint8* Bits() = 0;
  virtual int32 BytesPerRow() const = 0;
  // The size in logical pixels, the views' coordinates.
  virtual int32 Width() const = 0;
  virtual int32 Height() const = 0;
  // How many pixels of Bits() make one logical pixel in each direction: a
  // window on a high-density screen keeps its pixels at the screen's scale.
  virtual int32 Scale() const { return 1; }
  // A second copy of the pixels at a larger scale that the views draw into
  // as well, with its rows and scale; null when the target keeps none (see
  // BitmapAccess). Asked before each drawing, since asking brings it up to
  // date with the target's own pixels.
  virtual uint8* ScaledBits(int32* /*bytesPerRow*/, int32* /*scale*/) { return nullptr; }

  // The window the views belong to; null for off-screen targets.
  virtual BWindow* Window() const { return nullptr; }
  // Where the target's (0, 0) lies on the screen.
  virtual BPoint ScreenOrigin() const { return BPoint(0, 0); }
  // A part of the target (target coordinates) needs drawing again.
  virtual void Invalidate(BRect) {}
  // Drawing done so far is to be shown (Flush) and finished (Sync).
  virtual void Flush() {}
  virtual void Sync() {}
};

// A bitmap's larger copy: `scale` times as wide and high, rows of
// `bytesPerRow` bytes. `current`: it shows what the bitmap's own pixels
// show. `handedOut`: Bits() has given the pixels out since, and
// `handedOutCopy` holds them as they were then, so that a reader who
// changed nothing keeps the copy current.
struct ScaledCopy {
  std::vector<uint8> bits;
  int32 scale = 1;
  int32 bytesPerRow = 0;
  bool current = false;
  bool handedOut = false;
  std::vector<uint8> handedOutCopy;
};

// The drawing engine's way into a bitmap. A bitmap that views draw into on
// a high-density screen keeps a copy of its pixels at the screen's scale,
// drawn by the views at that size, and the copy is what the engine shows
// when it draws the bitmap at that scale. Whoever is handed the bitmap's
// own pixels through Bits() may change them; the copy stays in use only
// while they still are as they were handed out, and is otherwise enlarged
// again from them before the views draw on.
class BitmapAccess {
public:
  // The bitmap's own pixels, which the engine reads and draws into without
  // handing them out.
  static uint8* OwnBits(const BBitmap* bitmap);
  // Starts the copy at `scale` (above 1, 32-bit bitmaps only), made from
  // the bitmap's own pixels when the views first draw; once started it
  // keeps its scale, and it goes with the bitmap.
  static void KeepScaledCopy(BBitmap* bitmap, int32 scale);
  // The copy brought up to date for the views to draw into, with its rows
  // and scale; null when the bitmap keeps none.
  static uint8* ScaledBitsForDrawing(BBitmap* bitmap, int32* bytesPerRow, int32* scale);
  // The copy for showing the bitmap at `scale`, with its rows: null unless
  // the copy is at that scale and shows what the bitmap's pixels show.
  static const uint8* ScaledBitsToShow(const BBitmap* bitmap, int32 scale, int32* bytesPerRow);

private:
  friend class ::BBitmap;
  // Drops the copy's claim to be current when the pixels handed out were
  // changed since. Expects the copies' lock.
  static void Settle(ScaledCopy& copy, const BBitmap* bitmap);
};

// The glue between BBitmap and its child views: attaching fails for a view
// that already has a parent or a target.
bool AttachViewToBitmap(BView* view, BBitmap* bitmap);
void DetachViewFromBitmap(BView* view);

// The pointer as the display (or a test) last reported it: screen position
// and buttons. Each window's thread reports the pointer events it handles,
// in whatever order the threads run; a move stamped (`when`, the time the
// display took it) earlier than the news already reported is older news and
// changes nothing. A press or release (`button` true) is always taken: the
// window handling it has its gadgets read the pointer as that event left it,
// even when another window got to later moves first. A `when` of 0 is always
// taken.
void SetMouseState(BPoint screenWhere, uint32 buttons, bigtime_t when = 0, bool button = false);
void GetMouseState(BPoint* screenWhere, uint32* buttons);

// A test's script of the pointer: while installed, BView::GetMouse asks it
// first; it answers true with the position (in the asking view's
// coordinates) and buttons to report, or false to let the display answer.
typedef bool (*MouseScriptHook)(const BView* view, BPoint* where, uint32* buttons);
void SetMouseScript(MouseScriptHook hook);

}  // namespace interface_private

#endif
