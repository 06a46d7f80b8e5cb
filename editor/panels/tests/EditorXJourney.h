// The editor driven through a virtual X server with a window manager, for
// journeys whose result the window manager decides (stacking, focus, the
// desktop's clipboard): the session started before the program, a new
// document from the New Document dialog, and the quit's question answered
// as a user answers it.
#ifndef EDITOR_X_JOURNEY_H
#define EDITOR_X_JOURNEY_H

#include "EditorJourney.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "XSession.h"

class EditorXJourney : public OnXSession<EditorJourney> {
protected:
	void TearDown() override
	{
		if (!fJourney)
			return;
		// On the X server the quit's "Save changes?" is a window that waits
		// for the user, and a step that failed may have left a menu or a
		// question open, which would keep the quit from ever ending: the
		// program is ended as a user ends it, within the journey's limits.
		QVLayerDocument* document = DocumentAt(0);
		if (qv_dispatcher != nullptr
			&& (HasFailure() || (document != nullptr && document->IsModified()))) {
			const ::testing::AssertionResult ended = EndProgram();
			if (!ended) {
				// The program's thread stays in its question: waiting for it
				// would hold the run until the test's time-out.
				ADD_FAILURE() << ended.message();
				std::fflush(nullptr);
				std::_Exit(1);
			}
		}
		EditorJourney::TearDown();
	}

	// Ends the program as a user does, from whatever the journey left
	// open: Escape closes the open menus and a question or dialog that
	// takes it, Ctrl+Q quits, and each question about a changed document
	// is answered "Don't Save". Every wait ends on an event within the
	// journey's limit; the failure says what did not come.
	::testing::AssertionResult EndProgram()
	{
		Journey& user = *fJourney;
		::testing::AssertionResult closed = user.CloseWhatIsOpen();
		if (!closed)
			return closed;
		::testing::AssertionResult pressed = user.Press('q', Journey::kCtrl);
		if (!pressed)
			return pressed;
		fQuitAtEnd = false;
		for (;;) {
			BWindow* question = nullptr;
			::testing::AssertionResult waited = user.WaitFor([&] {
				if (qv_dispatcher == nullptr)
					return true;
				for (BWindow* window : user.ShownWindows()) {
					bool modal = false;
					ReadWindow(window, [&] { modal = Journey::IsModal(window); });
					if (modal)
						question = window;
				}
				return question != nullptr;
			}, "the program's quit or a question before it");
			if (!waited)
				return waited;
			if (qv_dispatcher == nullptr)
				break;
			::testing::AssertionResult answered = ClickGadget(question,
				[](QVControl* gadget) { return Labelled(gadget, "Don't Save"); },
				"Don't Save button");
			if (!answered)
				return answered;
		}
		StopApplication();
		return ::testing::AssertionSuccess();
	}

	// A new document through the New Document dialog: its window.
	BWindow* NewDocument() { return CreateInDialog(1); }

	// Where the window stands among the program's shown windows, back to
	// front; -1 when it is not shown.
	int32 Place(BWindow* window)
	{
		const std::vector<BWindow*> order = fJourney->Stacking();
		auto at = std::find(order.begin(), order.end(), window);
		return at == order.end() ? -1 : int32(at - order.begin());
	}

	// Waits until `front` stands in front of `back` and has the keys: the
	// window manager restacks and focuses in its own time.
	::testing::AssertionResult InFrontWithTheKeys(BWindow* front, BWindow* back,
		const std::string& what)
	{
		Journey& user = *fJourney;
		if (user.WaitFor([&] {
				return user.Focused() == front && Place(back) >= 0
					&& Place(front) > Place(back);
			}, what))
			return ::testing::AssertionSuccess();
		return ::testing::AssertionFailure() << what << ": at " << Place(front)
			<< " against " << Place(back) << ", the keys "
			<< (user.Focused() == front ? "in it" : "elsewhere");
	}
};

#endif
