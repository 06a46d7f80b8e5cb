// The option controls as the Tool Inspector shows them: gadget panels that
// hold one set of options (a tool's settings for its next object, or those
// of the object the inspector edits) and hand them out as option messages.
//
// The gadgets change in the inspector window's thread, while the document
// windows and the inspector's update thread ask for option messages from
// their own threads. So each control keeps a snapshot of its option message,
// rebuilt in the window thread whenever a gadget reports a change or the
// control is loaded; other threads copy the snapshot and never read the
// gadgets.
#ifndef QV_OPTION_CONTROL_VIEW_H
#define QV_OPTION_CONTROL_VIEW_H

#include <memory>
#include <mutex>

#include "QVControl.h"
#include "QVOptionControl.h"

class QVMessage;
class QVTabGroup;

class QVOptionControlView : public QVControl, public QVOptionControl {
public:
	// Vertical, titled "Tool Inspector", not valid, with an empty tab group
	// that a kind places among its children when it uses tabs.
	QVOptionControlView();
	~QVOptionControlView() override;

	// A copy of the snapshot, or of the gadgets' values when the caller is
	// the window's thread (or the control sits in no window). The caller
	// frees it with FreeOptionMessage.
	QVMessage* GetOptionMessage() override;
	// The name followed by " Inspector"; the window shows it.
	void SetTitle(const char* name) override;
	void RenderSetup(bool refresh) override;
	// Code 3: an option changed; refreshes the snapshot and posts 'insp' to
	// the window. Any message refreshes the snapshot.
	void MessageReceived(BMessage* message) override;

	// Rebuilds the snapshot from the gadgets; window thread only.
	void RefreshSnapshot();
	QVTabGroup* TabGroup() const { return fTabGroup; }
	// Frees the tab group if no gadget tree took it.
	void DropTabGroup();

	// The gadget panel of an option control made by the panels' maker, or
	// null for another control.
	static QVOptionControlView* Of(QVOptionControl* control);

protected:
	// The option message of the gadgets' current values: the base's empty
	// 'opti' message with the kind's fields; window thread only.
	virtual QVMessage* BuildOptionMessage();
	// Posts code 3 to the control through its window, as the paint editors'
	// kind changes do.
	void PostChange();

private:
	bool _InWindowThread();

	QVTabGroup* fTabGroup;
	std::mutex fSnapshotLock;
	std::unique_ptr<QVMessage> fSnapshot;
};

// The placeholder for tools without options and for the inspector's empty
// state: a status text "No inspector", never valid.
class QVOptionControlNotImplemented : public QVOptionControlView {
public:
	explicit QVOptionControlNotImplemented(const char* name);
};

// A control named after a bad tool value; nothing makes one.
class QVOptionControlBad : public QVOptionControlView {
public:
	QVOptionControlBad();
};

// A copy of an option message with new copies of its paints.
QVMessage* qv_copy_option_message(const QVMessage& source);

#endif
