// BWindow: a looper with its own thread that owns a tree of views, a 32-bit
// backing store the views draw into, and a native side on the program's
// display. The display's input arrives as messages in the window's queue and
// DispatchMessage hands it to the views' hooks; invalidated areas are redrawn
// (views in tree order, each clipped to the dirty area) before the window
// waits for its next message.
#ifndef PLATFORM_WINDOW_H
#define PLATFORM_WINDOW_H

#include <memory>
#include <string>
#include <vector>

#include "GraphicsDefs.h"
#include "Looper.h"
#include "Point.h"
#include "Rect.h"
#include "Region.h"
#include "SupportDefs.h"

class BBitmap;
class BButton;
class BMessage;
class BView;
class DisplayDragImage;
class DisplayWindow;

namespace interface_private {
class DrawingTarget;
// Asks a floating window to raise itself over the window just activated.
constexpr uint32 kRaiseFloating = ('_' << 24) | ('R' << 16) | ('F' << 8) | 'L';
}

// The old single-argument window kinds, each a look with a feel.
enum window_type {
  B_UNTYPED_WINDOW = 0,
  B_TITLED_WINDOW = 1,
  B_MODAL_WINDOW = 3,
  B_DOCUMENT_WINDOW = 11,
  B_BORDERED_WINDOW = 20,
  B_FLOATING_WINDOW = 21
};

// How a window is framed.
enum window_look {
  B_BORDERED_WINDOW_LOOK = 20,
  B_NO_BORDER_WINDOW_LOOK = 19,
  B_TITLED_WINDOW_LOOK = 1,
  B_DOCUMENT_WINDOW_LOOK = 11,
  B_MODAL_WINDOW_LOOK = 3,
  B_FLOATING_WINDOW_LOOK = 7
};

// How a window behaves towards the other windows.
enum window_feel {
  B_NORMAL_WINDOW_FEEL = 0,
  B_MODAL_SUBSET_WINDOW_FEEL = 2,
  B_MODAL_APP_WINDOW_FEEL = 1,
  B_MODAL_ALL_WINDOW_FEEL = 3,
  B_FLOATING_SUBSET_WINDOW_FEEL = 5,
  B_FLOATING_APP_WINDOW_FEEL = 4,
  B_FLOATING_ALL_WINDOW_FEEL = 6
};

// Window flags.
enum {
  B_NOT_MOVABLE = 0x00000001,
  B_NOT_CLOSABLE = 0x00000020,
  B_NOT_ZOOMABLE = 0x00000040,
  B_NOT_MINIMIZABLE = 0x00004000,
  B_NOT_RESIZABLE = 0x00000002,
  B_NOT_H_RESIZABLE = 0x00000004,
  B_NOT_V_RESIZABLE = 0x00000008,
  B_AVOID_FRONT = 0x00000080,
  B_AVOID_FOCUS = 0x00002000,
  B_WILL_ACCEPT_FIRST_CLICK = 0x00000010,
  B_OUTLINE_RESIZE = 0x00001000,
  B_NO_WORKSPACE_ACTIVATION = 0x00000100,
  B_NOT_ANCHORED_ON_ACTIVATE = 0x00020000,
  B_ASYNCHRONOUS_CONTROLS = 0x00080000,
  B_QUIT_ON_WINDOW_CLOSE = 0x00100000
};

enum : uint32 {
  B_CURRENT_WORKSPACE = 0,
  B_ALL_WORKSPACES = 0xffffffff
};

// The "be:opcode" of an input-method message (B_INPUT_METHOD_EVENT).
enum {
  B_INPUT_METHOD_STARTED = 0,
  B_INPUT_METHOD_STOPPED = 1,
  B_INPUT_METHOD_CHANGED = 2,
  B_INPUT_METHOD_LOCATION_REQUEST = 3
};

class BWindow : public BLooper {
public:
  BWindow(BRect frame, const char* title, window_type type, uint32 flags,
          uint32 workspace = B_CURRENT_WORKSPACE);
  BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
          uint32 workspace = B_CURRENT_WORKSPACE);
  ~BWindow() override;

  BWindow(const BWindow&) = delete;
  BWindow& operator=(const BWindow&) = delete;

  // Quits and deletes the window; the caller holds its lock. From another
  // thread it returns once the window is gone.
  void Quit() override;
  bool QuitRequested() override;
  // Starts the window's thread (Show does it on the first show).
  thread_id Run() override;

  void DispatchMessage(BMessage* message, BHandler* handler) override;
  void MessageReceived(BMessage* message) override;

  // Hooks.
  virtual void WindowActivated(bool active);
  virtual void FrameMoved(BPoint newPosition);
  virtual void FrameResized(float newWidth, float newHeight);
  // A menu of one of the window's menu bars is about to open for the user
  // (before the menu is shown, so that it can be brought up to date), and
  // the menus closed again.
  virtual void MenusBeginning();
  virtual void MenusEnded();
  // The screen changed its size or colour space (B_SCREEN_CHANGED with the
  // rectangle "frame" and the int32 "mode").
  virtual void ScreenChanged(BRect frame, color_space mode);

  // Visibility: Show and Hide nest; a window starts hidden. The first Show
  // starts the window's thread.
  virtual void Show();
  virtual void Hide();
  bool IsHidden() const;

  // Geometry: the frame is the content area in screen coordinates, the
  // bounds the same size at (0, 0).
  BRect Frame() const;
  BRect Bounds() const;
  void MoveTo(BPoint point);
  void MoveTo(float x, float y);
  void MoveBy(float dx, float dy);
  void ResizeTo(float width, float height);
  void ResizeBy(float dx, float dy);
  void SetSizeLimits(float minWidth, float maxWidth, float minHeight, float maxHeight);
  void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
                     float* maxHeight) const;
  BPoint ConvertToScreen(BPoint point) const;
  BRect ConvertToScreen(BRect rect) const;
  BPoint ConvertFromScreen(BPoint point) const;
  BRect ConvertFromScreen(BRect rect) const;

  void SetTitle(const char* title);
  const char* Title() const;
  window_look Look() const { return fLook; }
  window_feel Feel() const { return fFeel; }
  // Changes how the window behaves towards the others; a shown window takes
  // its new place at once (a window that becomes floating comes to the
  // front). A window that leaves the subset feels drops its subset.
  // B_BAD_VALUE for an unknown feel.
  status_t SetFeel(window_feel feel);
  // Changes how the window is framed; a shown window is framed again at
  // once. B_BAD_VALUE for an unknown look.
  status_t SetLook(window_look look);
  uint32 Flags() const { return fFlags; }
  uint32 Workspaces() const { return fWorkspaces; }
  // The workspaces the window shows on, as a mask; B_CURRENT_WORKSPACE (0)
  // is the one the user looks at. There is one workspace: the mask is kept
  // as given and the window stays where it is on screen.
  void SetWorkspaces(uint32 workspaces);

  // Window shortcuts: `key` pressed with Command and exactly the other
  // modifiers of `modifiers` (Shift, Option, Control) posts a copy of
  // `message` (taken over) to `target`, the window itself when none. Keys are
  // characters (compared without case) or the arrow, Home and End keys.
  // Menu items with the same shortcut come first. A second shortcut of the
  // same key and modifiers replaces the first.
  void AddShortcut(uint32 key, uint32 modifiers, BMessage* message);
  void AddShortcut(uint32 key, uint32 modifiers, BMessage* message, BHandler* target);
  void RemoveShortcut(uint32 key, uint32 modifiers);
  bool HasShortcut(uint32 key, uint32 modifiers) const;

  // Every view with B_PULSE_NEEDED gets Pulse at this rate (microseconds;
  // 0 stops the pulse).
  void SetPulseRate(bigtime_t rate);
  bigtime_t PulseRate() const;

  // The views: the window owns those added to it and deletes them with
  // itself.
  void AddChild(BView* child, BView* before = NULL);
  bool RemoveChild(BView* child);
  int32 CountChildren() const;
  BView* ChildAt(int32 index) const;
  BView* FindView(const char* name) const;
  // The deepest visible view under a point in window coordinates.
  BView* FindView(BPoint point) const;

  // The view that takes the keys (NULL for none).
  BView* CurrentFocus() const;
  // The view the last button press went to while the buttons are down.
  BView* LastMouseDownView() const;

  // Redraws the invalidated areas now instead of after the current message.
  void UpdateIfNeeded();
  // Marks an area of the window (window coordinates) for redrawing.
  void Invalidate(BRect rect);
  void Flush() const;
  void Sync() const;

  void Activate(bool active = true);
  bool IsActive() const;
  // Minimises the window or brings it back from the window manager's task
  // bar; the user's own minimising arrives as B_MINIMIZE and calls this
  // hook too.
  virtual void Minimize(bool minimize);
  bool IsMinimized() const;
  // Zooming: the window grows to the largest frame its size limits allow
  // on the screen, or, when it has that frame already, goes back to where
  // it was before. Zoom() works the frame out and hands it to the hook,
  // which moves and resizes the window; a window that must keep its frame
  // overrides the hook. B_ZOOM (the user's zoom request) calls Zoom();
  // B_NOT_ZOOMABLE windows ignore both.
  void Zoom();
  virtual void Zoom(BPoint origin, float width, float height);

  // The windows a modal or floating subset window serves: a shown modal
  // subset window blocks mouse and keys to the windows of its subset (a
  // modal app window blocks every other window of the program), a floating
  // subset window floats over them. B_BAD_VALUE for a window of another
  // feel or no window.
  status_t AddToSubset(BWindow* window);
  status_t RemoveFromSubset(BWindow* window);

  // The button that Enter presses unless the focus is a view that takes
  // Enter itself (a multi-line text view, another button). NULL for none.
  void SetDefaultButton(BButton* button);
  BButton* DefaultButton() const;

  // --- The window's side of the seam with its views ---------------------
  // The backing store views draw into (B_RGB32, the bounds' size times
  // the display's scale in each direction).
  BBitmap* _BackingStore() const { return fBackingStore.get(); }
  // The device pixels per logical pixel of the backing store, the display's
  // scale when the window was made.
  int32 _BackingScale() const { return fBackingScale; }
  // A view (or NULL) becomes the focus; the previous focus is told to lose
  // it through MakeFocus(false). A view's MakeFocus(true) calls this with
  // itself; its MakeFocus(false) calls it with NULL only while it is still
  // the current focus. Views that only set their own focus flag are found
  // when the window next looks for its focus.
  void _SetFocus(BView* view);
  // A view leaves the window's tree: forget every reference to it.
  void _ViewRemoved(BView* view);
  // The native side (tests and the display use it).
  DisplayWindow* _DisplayWindow() const { return fDisplayWindow.get(); }
  // A view starts a drag: the window keeps a copy of `message` and `image`
  // (taken over) until the buttons are released, when the copy is dropped
  // on the window under the pointer. `offset` is the grab point within the
  // dragged image; replies to the drop go to `replyTo`. False, with the
  // image deleted, when no button is down in this window.
  bool _StartDrag(const BMessage& message, BBitmap* image, BPoint offset, BHandler* replyTo);
  // The message being dragged from this window, or NULL.
  const BMessage* _DragMessage() const { return fDragMessage.get(); }
  // What the display shows of the drag's image while it follows the
  // pointer, or NULL.
  const DisplayDragImage* _DragImage() const { return fDragShown.get(); }
  // A view and its children, added below a view already in this window,
  // become the window's handlers before they hear they are attached, so
  // that they can be message targets from AttachedToWindow on.
  void _AdoptViews(BView* view) { AddHandlers(view); }

private:
  void Init(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
            uint32 workspace);
  void ResizeBackingStore();
  void DeleteChildren();
  void ResizeChildren(float dx, float dy);
  void PulseHandled();
  void DoResize(float width, float height, bool fromDisplay);
  void DoMove(BPoint where, bool fromDisplay);
  void Update();
  void CreateTarget();
  void AttachView(BView* view);
  void AddHandlers(BView* view);
  // Brings the window's view bookkeeping up to date with what views did on
  // their own: deleted top-level views leave the list, views added below
  // attached views become handlers, and a view that took the focus by
  // itself becomes the focus.
  void SyncViews() const;
  bool InTree(const BView* view) const;
  void RemoveHandlers(BView* view);
  void DispatchMouse(BMessage* message);
  void DispatchKey(BMessage* message);
  void DispatchPulse();
  void DispatchDrop(BMessage* message);
  // The buttons went up at `screen`: drops the drag in progress, if any.
  void FinishDrag(BPoint screen);
  // The pointer moved to `screen` during a drag: the other window under it
  // (and the one it left) hear of the move with the dragged message.
  void TrackDrag(BPoint screen, int32 buttons);
  void DispatchActivation(bool active);
  // Whether a modal window shown over this one takes its mouse and keys.
  bool IsBlockedByModal() const;
  // This window came to the front: the shown floating windows that float
  // over it (its application's, its subsets', every program's) are raised
  // above it again, each by its own thread.
  void RaiseFloaters();
  // A modal window starts or stops blocking as it is shown or hidden; a
  // window that is `gone` also leaves every subset.
  void ModalShown(bool shown, bool gone = false);
  void StartPulse();
  void StopPulse();
  BView* ViewAt(BView* view, BPoint windowPoint) const;

  struct Pulser;
  struct Shortcut;
  // A key went down with Command: posts the message of the matching window
  // shortcut. True when there was one.
  bool RunShortcut(BMessage* message);

  std::string fTitle;
  window_look fLook;
  window_feel fFeel;
  uint32 fFlags;
  uint32 fWorkspaces;
  BRect fFrame;
  float fMinWidth, fMaxWidth, fMinHeight, fMaxHeight;
  int32 fShowLevel;
  bool fActive;
  bool fMinimized = false;
  bool fMinimizeFromDisplay = false;  // B_MINIMIZE is being handled
  // The frame before the last zoom, for zooming back; invalid when the
  // window was not zoomed.
  BRect fUnzoomedFrame;
  bool fRegistered;
  bool fUpdating;
  bool fChangingFocus;  // _SetFocus is telling the previous focus
  mutable std::vector<BView*> fChildren;
  mutable BView* fFocus;
  BView* fMouseView;     // where the buttons went down
  BView* fLastMouseMovedView;
  std::unique_ptr<BBitmap> fBackingStore;
  int32 fBackingScale = 1;
  // What the window's views draw into: the backing store.
  std::unique_ptr<interface_private::DrawingTarget> fTarget;
  BRegion fDirty;
  std::unique_ptr<DisplayWindow> fDisplayWindow;
  bigtime_t fPulseRate;
  std::unique_ptr<Pulser> fPulser;
  // The drag in progress (see _StartDrag); the reply path is kept as tokens
  // so that a handler deleted meanwhile is never touched.
  std::unique_ptr<BMessage> fDragMessage;
  std::unique_ptr<BBitmap> fDragImage;
  BPoint fDragOffset;
  int32 fDragReplyHandler = -1;
  int32 fDragReplyLooper = -1;
  int32 fDragOverWindow = -1;  // token of the other window under the drag
  std::unique_ptr<DisplayDragImage> fDragShown;  // the image on the display
  BButton* fDefaultButton = nullptr;
  std::vector<std::unique_ptr<Shortcut>> fShortcuts;
};

#endif
