// BView: a rectangle of a window or bitmap that draws itself. This is the
// drawing side of the view: its place in the view tree, its frame and
// bounds, the hooks the event loop calls, the drawing state (colours, pen,
// drawing mode, font, origin, clipping) kept on a stack, and the drawing
// operations, which go to the drawing target the view tree is attached to
// (a bitmap accepting views, or a window's backing store).
#ifndef PLATFORM_VIEW_H
#define PLATFORM_VIEW_H

#include <memory>
#include <vector>

#include "DrawingTarget.h"
#include "Font.h"
#include "GraphicsDefs.h"
#include "Handler.h"
#include "InterfaceDefs.h"
#include "Point.h"
#include "Rect.h"
#include "Region.h"
#include "SupportDefs.h"

class BBitmap;
class BMessage;
class BPolygon;
class BScrollBar;
class BWindow;

// How BeginRectTracking moves its rectangle.
enum {
  B_TRACK_WHOLE_RECT = 0,
  B_TRACK_RECT_CORNER = 1
};

class BView : public BHandler {
public:
  BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
  ~BView() override;

  // Hooks.
  virtual void AttachedToWindow();
  virtual void AllAttached();
  virtual void DetachedFromWindow();
  virtual void AllDetached();
  virtual void Draw(BRect updateRect);
  virtual void MouseDown(BPoint where);
  virtual void MouseUp(BPoint where);
  virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
  virtual void KeyDown(const char* bytes, int32 numBytes);
  virtual void KeyUp(const char* bytes, int32 numBytes);
  virtual void Pulse();
  virtual void FrameMoved(BPoint newPosition);
  virtual void FrameResized(float newWidth, float newHeight);
  // Sets the view's focus flag and, in a window, tells the window (which
  // tells the previous focus to let go).
  virtual void MakeFocus(bool focus = true);
  virtual void WindowActivated(bool active);
  void MessageReceived(BMessage* message) override;

  // The view tree. A child is added at the end, or before `sibling`.
  void AddChild(BView* child, BView* sibling = nullptr);
  bool RemoveChild(BView* child);
  // Leaves the parent, the bitmap or (for a top-level view) the window.
  bool RemoveSelf();
  int32 CountChildren() const;
  BView* ChildAt(int32 index) const;
  BView* NextSibling() const;
  BView* PreviousSibling() const;
  BView* Parent() const;
  BView* FindView(const char* name) const;
  // The window the tree is in; null in a bitmap or outside any target.
  BWindow* Window() const;
  bool IsFocus() const;

  // Geometry. The frame is in the parent's coordinates, the bounds in the
  // view's own (their left-top is where the view is scrolled to).
  BRect Frame() const;
  BRect Bounds() const;
  void MoveBy(float dx, float dy);
  void MoveTo(BPoint where);
  void MoveTo(float x, float y);
  void ResizeBy(float dx, float dy);
  void ResizeTo(float width, float height);
  void ScrollBy(float dx, float dy);
  void ScrollTo(float x, float y);
  // Every scroll ends here; scroll bars targeting the view follow it.
  virtual void ScrollTo(BPoint where);
  // The scroll bar of that orientation targeting this view among its
  // siblings, or NULL. Defined in ScrollBar.cpp.
  BScrollBar* ScrollBar(orientation direction) const;
  uint32 ResizingMode() const;
  void SetResizingMode(uint32 mode);
  uint32 Flags() const;
  void SetFlags(uint32 flags);
  void Hide();
  void Show();
  bool IsHidden() const;

  void ConvertToParent(BPoint* point) const;
  BPoint ConvertToParent(BPoint point) const;
  void ConvertFromParent(BPoint* point) const;
  BPoint ConvertFromParent(BPoint point) const;
  void ConvertToParent(BRect* rect) const;
  BRect ConvertToParent(BRect rect) const;
  void ConvertFromParent(BRect* rect) const;
  BRect ConvertFromParent(BRect rect) const;
  // The screen is the target's origin on the screen (the window's for now).
  void ConvertToScreen(BPoint* point) const;
  BPoint ConvertToScreen(BPoint point) const;
  void ConvertFromScreen(BPoint* point) const;
  BPoint ConvertFromScreen(BPoint point) const;
  void ConvertToScreen(BRect* rect) const;
  BRect ConvertToScreen(BRect rect) const;
  void ConvertFromScreen(BRect* rect) const;
  BRect ConvertFromScreen(BRect rect) const;

  // The pointer in view coordinates and the buttons held.
  void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);

  // A rectangle tracked while a button is held: the caller polls the
  // pointer and ends it. B_TRACK_RECT_CORNER moves the right-bottom corner,
  // B_TRACK_WHOLE_RECT the whole rectangle. IsTrackingRect answers whether
  // one is being tracked and where it started.
  void BeginRectTracking(BRect startRect, uint32 style = B_TRACK_WHOLE_RECT);
  void EndRectTracking();
  bool IsTrackingRect(BRect* rect = NULL) const;

  // Drags a copy of `message` from this view while a mouse button is down in
  // its window, shown as the outline of `dragRect` or as `image` (the view
  // takes the image and deletes it when the drag ends). Released over a
  // window of this application, the copy arrives there as a dropped message;
  // replies to it go to `replyTo`, or to this view when that is NULL.
  // Defined in View_Drag.cpp.
  void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = NULL);
  void DragMessage(BMessage* message, BBitmap* image, BPoint offset, BHandler* replyTo = NULL);
  void DragMessage(BMessage* message, BBitmap* image, drawing_mode dragMode, BPoint offset,
                   BHandler* replyTo = NULL);

  // Drawing state. The view colour is what the view is erased with before
  // it draws; B_TRANSPARENT_32_BIT means it is not erased.
  void SetViewColor(rgb_color color);
  void SetViewColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
  rgb_color ViewColor() const;
  void SetHighColor(rgb_color color);
  void SetHighColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
  rgb_color HighColor() const;
  void SetLowColor(rgb_color color);
  void SetLowColor(uchar red, uchar green, uchar blue, uchar alpha = 255);
  rgb_color LowColor() const;
  void SetPenSize(float size);
  float PenSize() const;
  void SetDrawingMode(drawing_mode mode);
  drawing_mode DrawingMode() const;
  void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
  void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
  void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
  void GetFont(BFont* font) const;
  void SetFontSize(float size);
  float StringWidth(const char* string) const;
  float StringWidth(const char* string, int32 length) const;
  void GetFontHeight(font_height* height) const;
  // Moves the drawing coordinates' (0, 0) to `origin`, relative to the
  // origin of the state below.
  void SetOrigin(BPoint origin);
  void SetOrigin(float x, float y);
  BPoint Origin() const;
  void PushState();
  void PopState();
  // Limits drawing to the region (view coordinates) within what the states
  // below allow; null lifts this state's limit.
  void ConstrainClippingRegion(BRegion* region);
  void GetClippingRegion(BRegion* region) const;

  void MovePenTo(BPoint point);
  void MovePenTo(float x, float y);
  void MovePenBy(float dx, float dy);
  BPoint PenLocation() const;

  // Shapes, in view coordinates, rectangles inclusive.
  void StrokeLine(BPoint toPoint, ::pattern p = B_SOLID_HIGH);
  void StrokeLine(BPoint start, BPoint end, ::pattern p = B_SOLID_HIGH);
  void StrokeRect(BRect rect, ::pattern p = B_SOLID_HIGH);
  void FillRect(BRect rect, ::pattern p = B_SOLID_HIGH);
  void InvertRect(BRect rect);
  void StrokeRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
  void FillRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
  void StrokeEllipse(BPoint center, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
  void StrokeEllipse(BRect rect, ::pattern p = B_SOLID_HIGH);
  void FillEllipse(BPoint center, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
  void FillEllipse(BRect rect, ::pattern p = B_SOLID_HIGH);
  // Angles in degrees, counter-clockwise from the positive x axis.
  void StrokeArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle,
                 ::pattern p = B_SOLID_HIGH);
  void StrokeArc(BRect rect, float startAngle, float arcAngle, ::pattern p = B_SOLID_HIGH);
  void FillArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle,
               ::pattern p = B_SOLID_HIGH);
  void FillArc(BRect rect, float startAngle, float arcAngle, ::pattern p = B_SOLID_HIGH);
  void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern p = B_SOLID_HIGH);
  void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, BRect bounds, ::pattern p = B_SOLID_HIGH);
  void FillTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern p = B_SOLID_HIGH);
  void FillTriangle(BPoint p1, BPoint p2, BPoint p3, BRect bounds, ::pattern p = B_SOLID_HIGH);
  void StrokePolygon(const BPolygon* polygon, bool closed = true, ::pattern p = B_SOLID_HIGH);
  void StrokePolygon(const BPoint* points, int32 count, bool closed = true,
                     ::pattern p = B_SOLID_HIGH);
  void FillPolygon(const BPolygon* polygon, ::pattern p = B_SOLID_HIGH);
  void FillPolygon(const BPoint* points, int32 count, ::pattern p = B_SOLID_HIGH);
  void FillRegion(BRegion* region, ::pattern p = B_SOLID_HIGH);

  // Text in the high colour with its baseline starting at the pen (or at
  // `where`); the pen moves to the end of the text.
  void DrawString(const char* string, escapement_delta* delta = nullptr);
  void DrawString(const char* string, BPoint where, escapement_delta* delta = nullptr);
  void DrawString(const char* string, int32 length, escapement_delta* delta = nullptr);
  void DrawString(const char* string, int32 length, BPoint where,
                  escapement_delta* delta = nullptr);

  // Bitmaps: a part scaled into a rectangle, the whole into a rectangle, at
  // a point, or at the pen. The Async forms do the same.
  void DrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
  void DrawBitmap(const BBitmap* bitmap, BRect destination);
  void DrawBitmap(const BBitmap* bitmap, BPoint where);
  void DrawBitmap(const BBitmap* bitmap);
  void DrawBitmapAsync(const BBitmap* bitmap, BRect source, BRect destination);
  void DrawBitmapAsync(const BBitmap* bitmap, BRect destination);
  void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
  void DrawBitmapAsync(const BBitmap* bitmap);
  // Copies the view's own pixels (scaled when the sizes differ).
  void CopyBits(BRect source, BRect destination);

  void Invalidate();
  void Invalidate(BRect rect);
  void Flush() const;
  void Sync() const;

  // Internal: attaching a top view to what it draws into (a window's
  // backing store, or the bitmap it is added to), and drawing the tree
  // (erase with the view colour, Draw, then the children) over a rectangle
  // of the target.
  void _AttachToTarget(interface_private::DrawingTarget* target);
  void _AttachToBitmap(BBitmap* bitmap);
  void _DetachFromTarget();
  interface_private::DrawingTarget* _Target() const { return fTarget; }
  BBitmap* _Bitmap() const { return fBitmap; }
  void _DrawTree(BRect targetRect);

private:
  struct State;

  void Attach(interface_private::DrawingTarget* target, BBitmap* bitmap);
  void Detach();
  void ResizeChildren(float dx, float dy);
  // Asks for a redraw of the place the view takes in its parent (nothing
  // while it is hidden or off-window).
  void InvalidateFrame();
  // Offset from view (bounds) coordinates to target coordinates.
  BPoint TargetOffset() const;
  // Offset from drawing coordinates (origin applied) to target coordinates.
  BPoint DrawingOffset() const;
  BPoint TotalOrigin() const;
  // The region of the target this view may draw into now; false when none.
  bool TargetClip(BRegion* clip) const;
  // Tells the watcher of drawn texts (DrawnText.h) where a string went.
  void ReportDrawnText(const char* string, int32 length, BPoint where, float advance) const;
  template <typename F>
  void Paint(const ::pattern& p, F function);
  void StrokeShape(const BRect& box, bool fill, bool outline, int kind, float start, float span,
                   float rx, float ry, const ::pattern& p);
  void PolygonShape(const BPoint* points, int32 count, bool closed, bool fill, const ::pattern& p);

  BRect fFrame;
  BPoint fScroll;
  BRect fTrackedRect;
  uint32 fTrackingStyle = 0;
  bool fTrackingRect = false;
  uint32 fResizingMode;
  uint32 fFlags;
  int32 fHidden;
  bool fFocus;
  rgb_color fViewColor;
  BView* fParent;
  std::vector<BView*> fChildren;
  interface_private::DrawingTarget* fTarget;
  BBitmap* fBitmap;
  std::unique_ptr<interface_private::DrawingTarget> fOwnedTarget;
  std::vector<State> fStates;
  // While _DrawTree runs Draw: the part of the target being updated, which
  // drawing does not leave.
  bool fUpdating;
  BRect fUpdateRect;
};

#endif
