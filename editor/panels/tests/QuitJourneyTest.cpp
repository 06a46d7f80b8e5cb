// Quitting with a changed document, as a person does it: Ctrl+Q asks
// "Save changes to ...?" with the buttons a window's close gives; Cancel
// leaves the program, the document, its window and the panels as they were,
// and Don't Save then quits.
#include "EditorJourney.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "QVAlert.h"


class QuitJourneyTest : public EditorJourney {
protected:
	// The shown alert's text, with its wrapping undone, and its buttons.
	std::string AlertText(BWindow* window)
	{
		auto* alert = dynamic_cast<QVAlert*>(window);
		std::string text = alert != nullptr
			? fJourney->Read(window, [&] { return std::string(alert->Text()); })
			: std::string();
		std::replace(text.begin(), text.end(), '\n', ' ');
		return text;
	}

	std::vector<std::string> AlertButtons(BWindow* window)
	{
		auto* alert = dynamic_cast<QVAlert*>(window);
		std::vector<std::string> labels;
		if (alert == nullptr)
			return labels;
		fJourney->Read(window, [&] {
			for (int32 i = 0; i < 4; i++) {
				if (QVButton* button = alert->Button(i))
					labels.push_back(button->Label());
			}
			return true;
		});
		return labels;
	}

	// The shown windows, in no particular order: the alert going away
	// brings another window to the front.
	std::vector<BWindow*> Shown()
	{
		std::vector<BWindow*> shown = fJourney->Stacking();
		std::sort(shown.begin(), shown.end());
		return shown;
	}

	// Answers the shown alert by clicking its button.
	::testing::AssertionResult Answer(BWindow* alert, const char* button)
	{
		return ClickGadget(alert,
			[button](QVControl* gadget) { return Labelled(gadget, button); },
			button);
	}
};


TEST_F(QuitJourneyTest, CancelKeepsEverythingAndDontSaveThenQuits)
{
	Journey& user = *fJourney;
	BWindow* window = nullptr;
	BView* canvas = Canvas(&window);
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.2, 0.5));
	ASSERT_EQ(1, Objects());
	QVLayerDocument* document = DocumentAt(0);
	ASSERT_TRUE(document->IsModified());

	// The layer's properties panel, a window the Layers panel closes when
	// the program quits.
	const std::vector<BWindow*> before = user.Stacking();
	ASSERT_TRUE(user.ChooseMenu(window, {"Layer", "Properties\xE2\x80\xA6"}));
	BWindow* properties = nullptr;
	for (BWindow* shown : user.Stacking()) {
		if (std::find(before.begin(), before.end(), shown) == before.end())
			properties = shown;
	}
	ASSERT_NE(nullptr, properties);
	const std::string propertiesTitle = user.Read(properties,
		[&] { return std::string(properties->Title()); });
	const std::vector<BWindow*> shownBefore = Shown();

	const std::string question = "Save changes to \"" + std::string(
		document->Name()) + "\"?";
	ASSERT_TRUE(user.Press('q', Journey::kCtrl));
	BWindow* alert = user.ModalWindow();
	ASSERT_NE(nullptr, alert);
	EXPECT_EQ(question, AlertText(alert));
	EXPECT_EQ((std::vector<std::string>{"Don't Save", "Cancel", "Save"}),
		AlertButtons(alert));
	ASSERT_TRUE(Answer(alert, "Cancel"));

	// Nothing has heard of a quit: the program, the document with its
	// change, its window, the panels and the properties panel are there.
	QVAppDispatcher* dispatcher = Dispatcher();
	ASSERT_NE(nullptr, dispatcher);
	EXPECT_FALSE(dispatcher->IsQuitting());
	ASSERT_EQ(1, CountDocuments());
	EXPECT_EQ(document, DocumentAt(0));
	EXPECT_TRUE(document->IsModified());
	EXPECT_EQ(1, Objects());
	EXPECT_EQ(shownBefore, Shown());
	EXPECT_EQ(propertiesTitle, user.Read(properties,
		[&] { return std::string(properties->Title()); }));
	for (uint32 code : {'vxtp', 'vxLp', 'vxFp', 'vxOp'})
		EXPECT_NE(nullptr, dispatcher->GetPanelPointer(code));
	auto* editor = dynamic_cast<QVAppDocumentWindow*>(window);
	ASSERT_NE(nullptr, editor);
	EXPECT_FALSE(editor->IsPreparingToQuit());

	// The program goes on as before.
	// (The properties panel covers the middle of the small window.)
	ASSERT_TRUE(Draw(canvas, 0.02, 0.15));
	EXPECT_EQ(2, Objects());

	// Asked again, Don't Save: the program quits without saving.
	ASSERT_TRUE(user.Press('q', Journey::kCtrl));
	alert = user.ModalWindow();
	ASSERT_NE(nullptr, alert);
	EXPECT_EQ(question, AlertText(alert));
	fQuitAtEnd = false;
	ASSERT_TRUE(Answer(alert, "Don't Save"));
	ASSERT_TRUE(user.WaitFor([] { return qv_dispatcher == nullptr; },
		"the program's quit"));
	StopApplication();
	EXPECT_EQ(nullptr, qv_toolstate);
	EXPECT_EQ(nullptr, qv_pref_settings);
}


// Quitting with two changed documents asks about each in turn. Each question
// stands over the window of the document it names, brought to the front: it
// used to come up over whichever window was in front, so that a user read
// "Save changes to ..." over another document.
TEST_F(QuitJourneyTest, EachQuestionStandsOverTheDocumentItNames)
{
	Journey& user = *fJourney;
	BWindow* first = nullptr;
	BView* canvas = Canvas(&first);
	ASSERT_NE(nullptr, canvas);
	ASSERT_TRUE(Draw(canvas, 0.2, 0.5));

	BWindow* second = AnotherDocument(2);
	ASSERT_NE(nullptr, second);
	BView* secondCanvas = user.View(second, "DocumentView");
	ASSERT_NE(nullptr, secondCanvas);
	ASSERT_TRUE(Draw(secondCanvas, 0.2, 0.5));
	// The windows apart, so that a question over one is not over the other.
	user.Read(first, [&] { first->MoveTo(20, 60); return true; });
	user.Read(second, [&] { second->MoveTo(600, 400); return true; });
	ASSERT_TRUE(user.Settle());

	// The documents' names, read while their windows stand: a window is
	// gone once its question is answered.
	std::vector<std::pair<BWindow*, std::string>> names;
	for (BWindow* window : {first, second}) {
		const std::string title = user.Read(window,
			[&] { return std::string(window->Title()); });
		names.emplace_back(window, title.substr(0, title.find(" : ")));
	}

	ASSERT_TRUE(user.Press('q', Journey::kCtrl));
	std::vector<std::string> asked;
	for (int32 round = 0; round < 2; round++) {
		BWindow* alert = user.ModalWindow();
		ASSERT_NE(nullptr, alert) << "question " << round + 1;
		const std::string text = AlertText(alert);
		BWindow* named = nullptr;
		for (const auto& [window, name] : names) {
			if (text == "Save changes to \"" + name + "\"?")
				named = window;
		}
		ASSERT_NE(nullptr, named) << text;
		asked.push_back(text);

		const BRect over = user.ScreenFrame(named);
		const BRect question = user.ScreenFrame(alert);
		const float dx = (question.left + question.right) / 2
			- (over.left + over.right) / 2;
		const float dy = (question.top + question.bottom) / 2
			- (over.top + over.bottom) / 2;
		EXPECT_LE(std::abs(dx), 2.0f) << text;
		EXPECT_LE(std::abs(dy), 2.0f) << text;
		// Under the question, the document it names is in front.
		std::vector<BWindow*> stacking = user.Stacking();
		stacking.erase(std::remove(stacking.begin(), stacking.end(), alert),
			stacking.end());
		BWindow* front = nullptr;
		for (BWindow* window : stacking) {
			if (window == first || window == second)
				front = window;
		}
		EXPECT_EQ(named, front) << text;

		if (round == 1)
			fQuitAtEnd = false;
		ASSERT_TRUE(Answer(alert, "Don't Save"));
	}
	EXPECT_NE(asked[0], asked[1]);
	ASSERT_TRUE(user.WaitFor([] { return qv_dispatcher == nullptr; },
		"the program's quit"));
	StopApplication();
}
