// The editor driven through a virtual X server with a window manager, for
// journeys whose result the window manager decides (stacking, focus, the
// desktop's clipboard): the session started before the program, a new
// document from the New Document dialog, and the quit's question answered
// as a user answers it.
#ifndef EDITOR_X_JOURNEY_H
#define EDITOR_X_JOURNEY_H

#include "EditorJourney.h"

#include <algorithm>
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
		// for the user: answered as a user does.
		QVLayerDocument* document = DocumentAt(0);
		if (document != nullptr && document->IsModified()) {
			EXPECT_TRUE(fJourney->Press('q', Journey::kCtrl));
			fQuitAtEnd = false;
			BWindow* alert = fJourney->ModalWindow();
			EXPECT_NE(nullptr, alert);
			if (alert != nullptr) {
				EXPECT_TRUE(ClickGadget(alert, [](QVControl* gadget) {
					return Labelled(gadget, "Don't Save");
				}, "Don't Save button"));
			}
			EXPECT_TRUE(fJourney->WaitFor(
				[] { return qv_dispatcher == nullptr; }, "the program's quit"));
			StopApplication();
		}
		EditorJourney::TearDown();
	}

	// A new document through the New Document dialog: its window.
	BWindow* NewDocument()
	{
		BWindow* dialog = fJourney->Window("New Document");
		if (dialog == nullptr)
			return nullptr;
		EXPECT_TRUE(ClickGadget(dialog,
			[](QVControl* gadget) { return Labelled(gadget, "Create"); },
			"Create button"));
		return fJourney->Window(Untitled(1));
	}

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
