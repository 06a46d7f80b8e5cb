// The option control panel base, its snapshot and the placeholders.
#include "QVOptionControlView.h"

#include "Looper.h"
#include "Message.h"
#include "OS.h"
#include "QVFiller.h"
#include "QVGenericPanel.h"
#include "QVMessage.h"
#include "QVStatusText.h"
#include "QVTabGroup.h"
#include "Window.h"


// Duplicates option messages and keeps the snapshot through which other threads see a panel's
// options. A gadget change arrives as code 3 in MessageReceived, which has RefreshSnapshot build a
// new message through the virtual BuildOptionMessage and then posts 'insp' to the window.
// GetOptionMessage hands out a copy with its own paints, made under fSnapshotLock, which guards
// the swap as well. Subclass constructors call RefreshSnapshot once their gadgets exist.
QVMessage*
qv_copy_option_message(const QVMessage& source)
{
	QVMessage* copy = new QVMessage(source);
	const char* const kPaints[] = {"Stroke", "Fill", "Stroke_bez",
		"Fill_bez"};
	for (const char* item : kPaints) {
		void* pointer = nullptr;
		for (int32 i = 0; copy->FindPointer(item, i, &pointer); i++) {
			if (pointer != nullptr) {
				// The copied message still holds the source's pointers; without new paints,
				// freeing one message would leave the other with dangling ones.
				copy->ReplacePointer(item, i,
					new qv_filler(static_cast<qv_filler*>(pointer)));
			}
		}
	}
	return copy;
}


QVOptionControlView::QVOptionControlView()
	:
	QVControl(nullptr, 0),
	fTabGroup(new QVTabGroup(nullptr, 0))
{
	SetOrientation(1);
}


QVOptionControlView::~QVOptionControlView()
{
	DropTabGroup();
	std::lock_guard<std::mutex> lock(fSnapshotLock);
	if (fSnapshot != nullptr)
		FreeOptionMessage(fSnapshot.release());
}


void
QVOptionControlView::DropTabGroup()
{
	if (fTabGroup != nullptr && fTabGroup->Parent() == nullptr) {
		delete fTabGroup;
		fTabGroup = nullptr;
	}
}


QVOptionControlView*
QVOptionControlView::Of(QVOptionControl* control)
{
	return dynamic_cast<QVOptionControlView*>(control);
}


QVMessage*
QVOptionControlView::BuildOptionMessage()
{
	return QVOptionControl::GetOptionMessage();
}


bool
QVOptionControlView::_InWindowThread()
{
	BWindow* window = Window();
	// Without a window the gadgets may be read directly; otherwise only the thread now holding the
	// window's lock passes.
	return window == nullptr || window->LockingThread() == find_thread(nullptr);
}


void
QVOptionControlView::RefreshSnapshot()
{
	// Built before the lock is taken, so readers wait only for the swap.
	QVMessage* fresh = BuildOptionMessage();
	std::lock_guard<std::mutex> lock(fSnapshotLock);
	if (fSnapshot != nullptr)
		FreeOptionMessage(fSnapshot.release());
	fSnapshot.reset(fresh);
}


QVMessage*
QVOptionControlView::GetOptionMessage()
{
	// The window's own thread may read the gadgets; refreshing there also
	// catches the changes made inside a paint that reach only the window.
	if (_InWindowThread())
		RefreshSnapshot();
	// RefreshSnapshot has let go of the mutex by now, which it must, as std::mutex cannot be
	// locked twice by one thread. Copying under the lock keeps a refresh from freeing the source
	// midway.
	std::lock_guard<std::mutex> lock(fSnapshotLock);
	if (fSnapshot == nullptr)
		return QVOptionControl::GetOptionMessage();
	return qv_copy_option_message(*fSnapshot);
}


void
QVOptionControlView::SetTitle(const char* name)
{
	if (name == nullptr)
		return;
	QVOptionControl::SetTitle(name);
	if (QVGenericPanel* panel = dynamic_cast<QVGenericPanel*>(Window()))
		panel->SetTitle(Title());
}


void
QVOptionControlView::RenderSetup(bool refresh)
{
	QVControl::RenderSetup(refresh);
	if (QVGenericPanel* panel = dynamic_cast<QVGenericPanel*>(Window()))
		panel->SetTitle(Title());
}


void
QVOptionControlView::PostChange()
{
	if (BWindow* window = Window())
		window->PostMessage(uint32(3), this, nullptr);
}


void
QVOptionControlView::MessageReceived(BMessage* message)
{
	if (message->what == 3) {
		RefreshSnapshot();
		BWindow* window = Window();
		if (window != nullptr && window->Lock()) {
			window->PostMessage(uint32('insp'));
			window->Unlock();
		}
		return;
	}
	QVControl::MessageReceived(message);
}


QVOptionControlNotImplemented::QVOptionControlNotImplemented(const char* name)
{
	SetTitle(name != nullptr ? name : "");
	QVStatusText* text = new QVStatusText(nullptr, 0);
	text->SetLabel("\nNo inspector\n", false);
	AddChild(text, nullptr);
	// This class has no BuildOptionMessage of its own, so the snapshot is the base message without
	// fields.
	RefreshSnapshot();
}


QVOptionControlBad::QVOptionControlBad()
{
	SetTitle("\nBad tool value\n ");
	RefreshSnapshot();
}
