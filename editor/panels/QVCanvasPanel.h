// The canvas size window: the current document's canvas gets a new width
// and height, placed around the old one by an anchor picked on a wind rose
// of nine buttons, with a background colour and a small preview. OK sends
// the window's template ('Cnvs') with "Left", "Right", "Top", "Bottom"
// (int32, inclusive edges) and "color" ('QVRC', a qv_color's 8 bytes).
#ifndef QV_CANVAS_PANEL_H
#define QV_CANVAS_PANEL_H

#include "Message.h"
#include "QVColor.h"
#include "QVControl.h"
#include "QVPanelMaker.h"
#include "QVWindow.h"

class QVCanvasPanel;
class QVColorField;
class QVLabel;
class QVSpinBox;

// The new frame of a canvas of old frame `old` (inclusive edges) resized
// to `size` with the anchor `direction` (0 to 8, row by row over a 3 by 3
// grid; 4 is the centre). Halves are truncated toward zero.
QVRect<int32> qv_canvas_new_frame(QVRect<int32> old, QVPoint<int32> size,
	int32 direction);

// The 64 by 48 preview of the old (white) and the new (light blue) canvas.
class QVCanvasPreview : public QVControl {
public:
	QVCanvasPreview();
	~QVCanvasPreview() override;

	void RenderSetup(bool refresh) override;
	void Draw(QVRect<int32> update) override;
	const char* GadgetType() override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

	void SetDirection(int32 direction);
	void SetOriginalFrame(QVRect<int32> frame);
	void SetSize(QVPoint<int32> size);

	int32 Direction() const { return fDirection; }
	QVPoint<int32> OriginalSize() const { return fOriginalSize; }
	QVRect<int32> OriginalFrame() const { return fOriginalFrame; }
	QVPoint<int32> Size() const { return fSize; }
	// The canvases scaled into the preview, starting at 0, 0.
	QVRect<int32> ScaledOriginal() const { return fScaledOriginal; }
	QVRect<int32> ScaledNew() const { return fScaledNew; }
	// Where a scaled rectangle lands in the area starting at `origin`.
	QVRect<int32> Placed(QVRect<int32> scaled, QVPoint<int32> origin) const;

private:
	void _Redraw();

	int32 fDirection;
	QVPoint<int32> fOriginalSize;
	QVRect<int32> fOriginalFrame;
	QVPoint<int32> fSize;
	QVRect<int32> fScaledOriginal;
	QVRect<int32> fScaledNew;
};

// One of the nine anchor buttons; pressed while the low four bits of its
// frame state are not 0.
class QVCanvasWindroseButton : public QVControl {
public:
	explicit QVCanvasWindroseButton(int32 direction);
	~QVCanvasWindroseButton() override;

	void Draw(QVRect<int32> update) override;
	bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks)
		override;
	void MouseUp(QVPoint<int32> point) override;
	bool MouseMoved(QVPoint<int32> point, int32 transit, const BMessage* drag)
		override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;
	void FillDataMessage(BMessage* message) override;

	void SetValue(bool pressed);
	bool Value();
	int32 Direction() const { return fDirection; }

private:
	void _SetState(qv_frame_state state);

	int32 fDirection;
	bool fInside;
};

// A colour sample of the preview's legend.
class QVColoredSquare : public QVControl {
public:
	explicit QVColoredSquare(qv_color color);
	~QVColoredSquare() override;

	void Draw(QVRect<int32> update) override;
	QVPoint<int32> MinSize() override;
	QVPoint<int32> MaxSize() override;

private:
	qv_color fColor;
};

class QVCanvasPanelWindow : public QVWindow, public QVCanvasSizeWindow {
public:
	QVCanvasPanelWindow();
	~QVCanvasPanelWindow() override;

	void SetTarget(BHandler* target);
	void SetMessage(BMessage* message);
	void SetMessage(uint32 what);
	// Both lock the window themselves: the dispatcher calls them from its
	// own thread.
	void SetFrame(QVRect<int32> frame) override;
	void SetColor(qv_color color) override;
	// Builds the request and sends it to the target.
	void Invoke();
	// The request Invoke would send (without a target too).
	BMessage Request();

	QVCanvasPanel* Panel() const { return fPanel; }

private:
	BHandler* fTarget;
	QVCanvasPanel* fPanel;
	BMessage fTemplate;
};

class QVCanvasPanel : public QVControl {
public:
	explicit QVCanvasPanel(QVCanvasPanelWindow* window);
	~QVCanvasPanel() override;

	void MessageReceived(BMessage* message) override;

	QVCanvasWindroseButton* Button(int32 direction) const
		{ return fButtons[direction]; }
	QVCanvasPreview* Preview() const { return fPreview; }
	QVSpinBox* WidthField() const { return fWidth; }
	QVSpinBox* HeightField() const { return fHeight; }
	QVLabel* CurrentLabel() const { return fCurrent; }
	QVColorField* ColorField() const { return fColor; }

private:
	QVCanvasWindroseButton* fButtons[9];
	QVCanvasPreview* fPreview;
	QVSpinBox* fWidth;
	QVSpinBox* fHeight;
	QVCanvasPanelWindow* fWindow;
	QVLabel* fCurrent;
	QVColorField* fColor;
};

#endif
