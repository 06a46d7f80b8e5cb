// QVToolKit: the drawing context of every gadget. It draws into the
// container view that hosts the gadget's tree (or into a view it was
// redirected to), with numbered pens and fonts from the toolkit's settings,
// under the lock of the view's window, clipped by a stack of regions that
// all gadgets of one container share.
#ifndef QVTOOLKIT_H
#define QVTOOLKIT_H

#include "OS.h"
#include "QVColor.h"
#include "QVGroup.h"
#include "QVPreferences.h"

class BBitmap;
class BFont;
class BHandler;
class BMessage;
class BView;
class BWindow;
class QVRaster;
class QVView;

// The style a text starts with. Face flags: 1 bold, 2 italic, 4 underline,
// 8 strikeout. A negative pen means the colour is used. A font object, when
// set, is used instead of the font number (not owned).
struct qv_text_style {
  int32 font;
  int32 face;
  int32 pen;
  qv_color color;
  BFont* fontObject;
};

enum { QV_FACE_BOLD = 1, QV_FACE_ITALIC = 2, QV_FACE_UNDERLINE = 4, QV_FACE_STRIKEOUT = 8 };

// The platform's truncation modes: 0 end, 1 beginning, 2 middle, 3 smart.
typedef int32 qv_truncate;
enum { QV_TRUNCATE_END = 0 };
// A text width without limit.
enum { QV_TEXT_NO_LIMIT = -1 };

// Index into the table of 8-byte bit patterns: 0 solid, 1 alternating.
typedef int32 qv_bitpattern;
enum { QV_PATTERN_SOLID = 0, QV_PATTERN_MIXED = 1 };

class QVToolKit : public QVGroup {
public:
  QVToolKit(const char* name, uint32 flags);
  // A stand-alone context that draws into `view` with the pens of `model`.
  QVToolKit(QVControl* model, QVView* view, const char* name, uint32 flags);
  ~QVToolKit() override;

  // Draws the gadget at once, under the window lock.
  virtual void RedrawSelf();
  // A view becomes the destination; NULL returns to the container.
  virtual void RedirectDestination(QVView* view);

  void RenderSetup(bool refresh) override;
  const char* GadgetType() override;
  void SetContainer(QVContainer* container) override;

  // The window of the destination, or NULL.
  BWindow* Window();
  void Sync();

  // The lock of the destination's window, taken with a 30-second time-out.
  // A destination drawn off-screen into a bitmap locks that bitmap.
  bool Lock();
  bool LockWithTimeout(bigtime_t timeout);
  void Unlock();

  // Pens, colours and fonts.
  void SetHighPen(qv_pen pen);
  void SetLowPen(qv_pen pen);
  void SetHighColor(qv_color color);
  void SetHighColor(uchar r, uchar g, uchar b, uchar a);
  void SetLowColor(qv_color color);
  void SetLowColor(uchar r, uchar g, uchar b, uchar a);
  qv_color HighColor() const;
  qv_color LowColor() const;
  qv_pen HighPen() const { return fHighPen; }
  qv_pen LowPen() const { return fLowPen; }
  qv_pen BackgroundPen() const { return fBackgroundPen; }
  qv_color BackgroundColor() const { return fBackgroundColor; }
  void SetBackgroundPen(qv_pen pen);
  void SetBackgroundColor(qv_color color);
  void SetBackgroundColor(uchar r, uchar g, uchar b, uchar a);
  void SetBackgroundFromParent();
  void SetFont(qv_font font);
  const BFont& Font() const;
  bool IsRedirected() const { return fRedirected; }
  QVView* Destination() const { return fDestination; }

  // Shapes in destination coordinates. All but HLine and VLine draw nothing
  // while the high pen is QV_PEN_NONE.
  void FillRect(const QVRect<int32>& r, QVPoint<int32> offset = QVPoint<int32>(-1, -1),
                QVRect<int32> bounds = QVRect<int32>(0, 0, 0, 0), qv_bitpattern bp = 0);
  void FillRect(const QVPoint<int32>& a, const QVPoint<int32>& b,
                QVPoint<int32> offset = QVPoint<int32>(-1, -1),
                QVRect<int32> bounds = QVRect<int32>(0, 0, 0, 0), qv_bitpattern bp = 0);
  void StrokeRect(const QVRect<int32>& r, qv_bitpattern bp = 0);
  void StrokeRect(const QVPoint<int32>& a, const QVPoint<int32>& b, qv_bitpattern bp = 0);
  void StrokeLine(const QVRect<int32>& r, qv_bitpattern bp = 0);
  void StrokeLine(const QVPoint<int32>& a, const QVPoint<int32>& b, qv_bitpattern bp = 0);
  void StrokeArc(QVPoint<int32> centre, int32 rx, int32 ry, int32 start, int32 arc,
                 qv_bitpattern bp = 0);
  void FillArc(QVPoint<int32> centre, int32 rx, int32 ry, int32 start, int32 arc,
               qv_bitpattern bp = 0);
  void StrokeArc(QVRect<int32> r, int32 start, int32 arc, qv_bitpattern bp = 0);
  void FillArc(QVRect<int32> r, int32 start, int32 arc, qv_bitpattern bp = 0);
  void StrokeEllipse(QVPoint<int32> centre, int32 rx, int32 ry, qv_bitpattern bp = 0);
  void FillEllipse(QVPoint<int32> centre, int32 rx, int32 ry, qv_bitpattern bp = 0);
  void StrokeEllipse(QVRect<int32> r, qv_bitpattern bp = 0);
  void FillEllipse(QVRect<int32> r, qv_bitpattern bp = 0);
  void StrokeTriangle(QVPoint<int32> a, QVPoint<int32> b, QVPoint<int32> c,
                      qv_bitpattern bp = 0);
  void FillTriangle(QVPoint<int32> a, QVPoint<int32> b, QVPoint<int32> c, qv_bitpattern bp = 0);
  void HLine(int32 x1, int32 y, int32 x2, qv_bitpattern bp = 0);
  void VLine(int32 x, int32 y1, int32 y2, qv_bitpattern bp = 0);
  // Inverts a dotted outline of `band`; drawing it twice restores the pixels.
  void DrawRubberBand(const QVRect<int32>& band, const QVRect<int32>& clip);

  // Text. Texts are UTF-8 and may hold newlines and, with `tags` on, inline
  // tags that switch faces, fonts, pens and colours for a stretch of text:
  // "<BOLD>" "</BOLD>", "<ITALIC>" "</ITALIC>", "<UNDERLINE>" "</UNDERLINE>",
  // "<STRIKEOUT>" "</STRIKEOUT>" (one shared face stack: any closing face tag
  // ends the last face opened), "<FONT=n>" "</FONT>" (n a font number),
  // "<PEN=hh>" "</PEN>" (hh a pen number in hexadecimal; no digits give pen
  // 0), "<COLOR=AARRGGBB>" "</COLOR>" (fewer digits give a smaller number).
  // Tags hold within one line; their stacks grow as deep as the text nests.
  // Text that comes from outside the program (mail subjects, file names,
  // server replies) must be drawn and measured with tags off, or it could
  // restyle itself. `width` limits each line (negative: no limit), cut with
  // `trunc`; each run gets what the runs before it left. A NULL style stands
  // for the gadget's current font and pen. Sizes are (width, height); `len`
  // counts characters, tags not included (negative: all). `ascent` (may be
  // NULL) receives 0.9 of the tallest ascent of the last line.
  QVPoint<int32> StringSize(const char* text, int32* ascent, qv_text_style* style,
                            int32 width = -1, qv_truncate trunc = 0, bool tags = true);
  QVPoint<int32> StringSize(const char* text, int32 len, int32* ascent, qv_text_style* style,
                            int32 width, qv_truncate trunc, bool tags);
  // Draws from the baseline start `at` of the first line; later lines
  // start at at.x, each lower by the largest font size drawn so far. The
  // last run's pen (or colour) and font stay set on the gadget and view.
  void DrawString(const char* text, QVPoint<int32> at, qv_text_style* style, int32 width = -1,
                  qv_truncate trunc = 0, bool tags = true);
  void DrawString(const char* text, int32 len, QVPoint<int32> at, qv_text_style* style,
                  int32 width, qv_truncate trunc, bool tags);
  // (width of `text` in font `font`, that font's size); no tags, no newlines;
  // the style is not used.
  QVPoint<int32> CharSize(const char* text, qv_font font, qv_text_style* style);
  // One line cut at the end to `width`, in one font and colour, without
  // tags, through the container's text buffer; the gadget's pens stay as
  // they are. A text too long for the buffer is cut at a character boundary
  // and shown with an ellipsis.
  void DrawStringFast(const char* text, QVPoint<int32>& at, BFont* font, qv_color* color,
                      int32 width);

  // Bitmaps and rasters.
  void DrawBitmap(const BBitmap* bitmap, const QVRect<int32>& src, const QVRect<int32>& dst);
  void DrawBitmap(const BBitmap* bitmap, const QVPoint<int32>& at);
  void DrawBitmap(const BBitmap* bitmap, const QVRect<int32>& dst);
  void DrawBitmapAsync(const BBitmap* bitmap, const QVPoint<int32>& at);
  void DrawRaster(const QVRaster* raster, const QVRect<int32>& src, const QVRect<int32>& dst);
  void DrawRaster(const QVRaster* raster, const QVPoint<int32>& at);
  void DrawRaster(const QVRaster* raster, const QVRect<int32>& dst);
  void DrawRasterAsync(const QVRaster* raster, const QVPoint<int32>& at);
  // Tiles `tile` over `area` (anchored at area's corner shifted by `offset`),
  // drawing only inside `clip`, into `view`.
  void DrawTiled(BBitmap* tile, const QVRect<int32>& area, const QVRect<int32>& clip,
                 const QVPoint<int32>& offset, BView* view);
  void CopyBits(const QVRect<int32>& src, const QVRect<int32>& dst);

  // Coordinates and mouse.
  QVPoint<int32> ConvertToScreen(QVPoint<int32> p);
  QVPoint<int32> ConvertFromScreen(QVPoint<int32> p);
  QVRect<int32> ConvertToContainer(QVRect<int32> r);
  QVPoint<int32> ConvertToContainer(QVPoint<int32> p);
  void GetMouse(QVPoint<int32>* where, uint32* buttons);

  // Drags with an outline or an image; the platform takes over the image.
  void DragMessage(BMessage* message, QVRect<int32> r, BHandler* reply);
  void DragMessage(BMessage* message, BBitmap* image, QVPoint<int32> offset, BHandler* reply);
  void DragMessage(BMessage* message, QVRaster* image, QVPoint<int32> offset, BHandler* reply);

  // The container's clip stack. Drawing code pushes, includes its area,
  // updates, draws and pops.
  void ClipPush(bool fresh);
  void ClipPop();
  void ClipUpdate();
  void ClipInclude(QVRect<int32> r);
  void ClipExclude(QVRect<int32> r);

protected:
  // The destination as a platform view, or NULL.
  BView* View() const;

private:
  // The looper that stands for the destination's window when the
  // destination has no window of its own: the container's looper.
  BLooper* FallbackLooper() const;
  bool CanLock() const;
  // Checks the window lock for a clip operation; false without a container.
  bool ClipCheck(const char* message) const;

  qv_pen fHighPen;
  qv_pen fLowPen;
  qv_pen fBackgroundPen;
  qv_color fBackgroundColor;
  QVView* fDestination;
  qv_font fFont;
  bool fRedirected;
};

#endif
