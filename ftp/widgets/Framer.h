// A splitter: two panes side by side (tab mode 4) or one above the other
// (tab mode 3) with a tab strip between them that the user drags. On a
// resize the first pane (lock mode 1) or the second (lock mode 2) keeps its
// size, or both keep their ratio (lock mode 5).
#ifndef DROVI_FRAMER_H
#define DROVI_FRAMER_H

#include "MouseThread.h"
#include "View.h"

class Framer : public BView {
public:
	Framer(BRect frame, const char* name, uint32 resizingMode, int tabMode, int lockMode);
	~Framer() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void FrameResized(float width, float height) override;

	void SetView1(BView* view);
	void SetView2(BView* view);
	BView* GetView1() const { return fView1; }
	BView* GetView2() const { return fView2; }
	BRect GetRect1() const;
	BRect GetRect2() const;
	void SetTabPosition(BPoint where);
	BPoint GetTabPosition() const { return fTabPosition; }
	void SetRatio(float ratio);
	float GetRatio() const { return fRatio; }
	void SetTabSize(int size);
	int32 GetTabSize() const { return fTabSize; }
	int32 GetTabMode() const { return fTabMode; }
	void SetLockMode(int mode);
	int32 GetLockMode() const { return fLockMode; }
	void SendMessageIfMoved(int code);
	uint32 GetMessW() const { return fMovedCode; }

	// The body of the drag thread: follows the mouse every 50 ms while the
	// primary button is held.
	static int32 MoveThread(void* framer);
	// Whether a drag thread is running.
	bool IsDragging() const { return fDrag.IsRunning(); }

private:
	void DrawTab();
	void RefreshRects();

	BView* fView1;
	BView* fView2;
	BRect fRect1;
	BRect fRect2;
	int32 fTabMode;
	int32 fTabSize;
	BPoint fTabPosition;
	float fRatio;
	int32 fLockMode;
	uint32 fMovedCode;
	BPoint fDragStart;
	MouseThread fDrag;
};

#endif
