// Every command of the editor invoked as a person invokes it, on a document
// holding every kind of object: each item of the document window's menus
// and each button of the panels must change the document, change what the
// windows show, open a window, or be disabled at that moment. A change of
// the document is undone with Ctrl+Z, which must give back the document as
// it was; a window the command opened is closed again.
#ifndef EDITOR_SWEEP_JOURNEY_H
#define EDITOR_SWEEP_JOURNEY_H

#include "EditorJourney.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Clipboard.h"
#include "Entry.h"
#include "EventInjector.h"
#include "MenuBar.h"
#include "PixelProbe.h"
#include "QVBitmap.h"
#include "QVEnvelopManager.h"
#include "QVMessage.h"
#include "QVToolState.h"


// How the sweep treats the items it does not simply check.
struct SweepExceptions {
	// Left alone (an item, or every item of a menu), with the reason.
	std::map<std::string, const char*> skipped;
	// What they do is out of the sweep's sight, with the reason; they
	// are chosen all the same.
	std::map<std::string, const char*> unseen;
	// Changes of the document that Ctrl+Z gives back only in part, by
	// design, with the reason; they are not undone.
	std::map<std::string, const char*> notUndone;
	// Changes that Ctrl+Z is known not to give back whole yet: they are
	// undone, but the document is not compared.
	std::set<std::string> undoneInPart;
	// Known to do nothing yet while enabled: they must still do
	// nothing, so that a mended one leaves the list.
	std::set<std::string> idle;
	// Commands chosen before an item, so that it has something to do (the
	// frame it goes to not being the current one already).
	std::map<std::string, std::vector<std::vector<std::string>>> before;
};


class SweepJourney : public EditorJourney {
protected:
	// Whether a person sees the gadget: neither it nor a container of it
	// hidden or folded, and of some size.
	static bool Visible(QVControl* gadget)
	{
		for (QVBase* walk = gadget; walk != nullptr; walk = walk->Parent()) {
			auto* control = dynamic_cast<QVControl*>(walk);
			if (control != nullptr && (control->IsHidden() || control->IsFolded()))
				return false;
		}
		const QVRect<int32> frame = gadget->Frame();
		return frame.right > frame.left && frame.bottom > frame.top;
	}

	// What a person can see of the program at one moment.
	struct Seen {
		std::vector<uint8_t> archive;		// the layer tree, without selection
		std::vector<uint8_t> selected;		// the same with the selected flags
		int32 undo = 0;
		int32 redo = 0;
		int32 tool = -1;
		uint32 clipboard = 0;				// the clipboard's commits
		std::string area;					// the bitmap selection's place
		std::string marks;					// the document window's menu marks
		std::vector<BWindow*> windows;		// shown, back to front
		std::vector<std::string> frames;	// their titles, frames and focus
		std::vector<std::unique_ptr<BBitmap>> pictures;
	};

	void SetUp() override
	{
		EditorJourney::SetUp();
		fWindow = RichDocument();
		ASSERT_NE(nullptr, fWindow);
	}

	// The sample document of three layers, with on its top layer an
	// ellipse, a text, a brush stroke and a 3D object besides its
	// rectangle, in two frames; the middle layer is current and the
	// rectangle tool chosen.
	BWindow* RichDocument()
	{
		Journey& user = *fJourney;
		BWindow* window = SampleDocument();
		BView* canvas = window != nullptr
			? user.View(window, "DocumentView") : nullptr;
		if (canvas == nullptr)
			return nullptr;
		EXPECT_TRUE(ClickLayerRow(0, 100));
		EXPECT_TRUE(ChooseTool(QV_TOOL_ELLIPSE));
		EXPECT_TRUE(Draw(canvas, 0.05, 0.25));
		EXPECT_TRUE(ChooseTool(QV_TOOL_BRUSH));
		EXPECT_TRUE(Draw(canvas, 0.12, 0.22));
		const BRect bounds = user.Read(window, [&] { return canvas->Bounds(); });
		EXPECT_TRUE(ChooseTool(QV_TOOL_TEXT));
		EXPECT_TRUE(user.Click(canvas,
			BPoint(bounds.Width() * 0.1, bounds.Height() * 0.95)));
		EXPECT_TRUE(user.Type("Sweep\n"));
		// A 3D object comes as a file dropped from the file manager.
		const int32 objects = Objects();
		BMessage drop(B_SIMPLE_DATA);
		entry_ref ref;
		EXPECT_EQ(B_OK, get_ref_for_path(
			SWEEP_TEST_DATA "/cube.lwo", &ref));
		drop.AddRef("refs", &ref);
		EventInjector injector(window);
		const BPoint where = user.Read(window, [&] {
			return canvas->ConvertToParent(
				BPoint(bounds.Width() * 0.85, bounds.Height() * 0.1));
		});
		EXPECT_EQ(B_OK, injector.Drop(drop, where));
		EXPECT_TRUE(user.WaitFor([&] { return Objects() == objects + 1; },
			"the dropped object"));
		EXPECT_TRUE(ChooseTool(QV_TOOL_RECTANGLE));
		EXPECT_TRUE(ClickLayerRow(1, 100));
		// Two frames, so that there is a frame to go to.
		EXPECT_TRUE(user.ChooseMenu(window, {"Animation", "Insert Frame"}));
		return window;
	}

	Seen Look()
	{
		Journey& user = *fJourney;
		Seen seen;
		seen.archive = DocumentArchive();
		seen.selected = user.Read(fWindow, [&] {
			QVLayerDocument* document = DocumentAt(0);
			return document != nullptr
				? tree_archive(document->ViewerLayer(), true)
				: std::vector<uint8_t>();
		});
		user.Read(fWindow, [&] {
			QVLayerDocument* document = DocumentAt(0);
			QVUndoManager* undo = document != nullptr
				? document->UndoManager() : nullptr;
			if (undo != nullptr && undo->Lock()) {
				seen.undo = undo->UndoStackSize();
				seen.redo = undo->RedoStackSize();
				undo->Unlock();
			}
			seen.marks = Marks(MenuBarOf(fWindow));
			// Its outline is drawn on a pulse of its own, so it is read
			// rather than looked for in the pictures.
			QVBitmap* mask = document != nullptr
				? document->ViewerLayer()->GetSelection() : nullptr;
			if (mask != nullptr) {
				const QVRect<int32> frame = mask->Frame();
				const QVPoint<int32> offset = mask->Offset();
				seen.area = std::to_string(frame.left + offset.x) + ","
					+ std::to_string(frame.top + offset.y) + ","
					+ std::to_string(frame.right + offset.x) + ","
					+ std::to_string(frame.bottom + offset.y);
			}
			return true;
		});
		seen.tool = qv_toolstate->ToolSelected();
		seen.clipboard = be_clipboard->SystemCount();
		seen.windows = user.Stacking();
		for (BWindow* window : seen.windows) {
			const BRect frame = user.ScreenFrame(window);
			seen.frames.push_back(user.Read(window, [&] {
				return std::string(window->Title()) + " ("
					+ std::to_string(int(frame.left)) + ","
					+ std::to_string(int(frame.top)) + ")-("
					+ std::to_string(int(frame.right)) + ","
					+ std::to_string(int(frame.bottom)) + ")"
					+ (window->IsActive() ? " active" : "");
			}));
			seen.pictures.push_back(user.Shown(window));
		}
		return seen;
	}

	// The layer tree's archive followed by the animation's (its frame
	// count, current frame and every frame's duration and export flag),
	// which the frame commands and the Animation panel's fields change.
	std::vector<uint8_t> DocumentArchive()
	{
		std::vector<uint8_t> archive = TreeArchive(fWindow);
		const std::vector<uint8_t> frames = fJourney->Read(fWindow, [&] {
			QVLayerDocument* document = DocumentAt(0);
			QVEnvelopManager* manager = document != nullptr
				? document->ViewerLayer()->EnvelopManager() : nullptr;
			std::vector<uint8_t> bytes;
			if (manager == nullptr)
				return bytes;
			QVMessage animation(uint32(0));
			manager->Archive(&animation);
			bytes.resize(size_t(animation.FlattenedSize()));
			int32 size = int32(bytes.size());
			animation.Flatten(bytes.data(), &size);
			return bytes;
		});
		archive.insert(archive.end(), frames.begin(), frames.end());
		return archive;
	}

	// The window's menu bar, the first found among its views.
	static BMenuBar* MenuBarOf(BWindow* window)
	{
		std::function<BMenuBar*(BView*)> find = [&](BView* view) -> BMenuBar* {
			if (auto* bar = dynamic_cast<BMenuBar*>(view))
				return bar;
			for (int32 i = 0; i < view->CountChildren(); i++) {
				if (BMenuBar* bar = find(view->ChildAt(i)))
					return bar;
			}
			return nullptr;
		};
		for (int32 i = 0; i < window->CountChildren(); i++) {
			if (BMenuBar* bar = find(window->ChildAt(i)))
				return bar;
		}
		return nullptr;
	}

	// The marks of a menu's items, depth first, as a string of 0 and 1.
	static std::string Marks(BMenu* menu)
	{
		std::string marks;
		for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
			BMenuItem* item = menu->ItemAt(i);
			marks += item->IsMarked() ? '1' : '0';
			marks += Marks(item->Submenu());
		}
		return marks;
	}

	// What the person sees changed, empty for nothing.
	static std::string Changes(const Seen& before, const Seen& after)
	{
		std::string changes;
		auto note = [&](bool changed, const char* what) {
			if (changed)
				changes += (changes.empty() ? "" : ", ") + std::string(what);
		};
		note(before.archive != after.archive, "the document");
		note(before.archive == after.archive && before.selected != after.selected,
			"the selection");
		note(before.undo != after.undo || before.redo != after.redo,
			"the undo steps");
		note(before.tool != after.tool, "the tool");
		note(before.clipboard != after.clipboard, "the clipboard");
		note(before.area != after.area, "the bitmap selection");
		note(before.marks != after.marks, "the menu's marks");
		note(before.frames != after.frames, "the windows");
		bool pictures = false;
		for (size_t i = 0; i < before.windows.size(); i++) {
			for (size_t j = 0; j < after.windows.size(); j++) {
				if (before.windows[i] == after.windows[j]
					&& before.pictures[i] != nullptr
					&& after.pictures[j] != nullptr
					&& PixelProbe::CountDifferences(before.pictures[i].get(),
						after.pictures[j].get()) > 0)
					pictures = true;
			}
		}
		note(pictures, "what a window shows");
		return changes;
	}

	// Closes the windows shown now that were not before, as a person
	// does.
	void CloseNewWindows(const Seen& before, const std::string& name)
	{
		Journey& user = *fJourney;
		for (BWindow* window : user.Stacking()) {
			if (std::find(before.windows.begin(), before.windows.end(), window)
					!= before.windows.end())
				continue;
			const std::string title = user.Read(window,
				[&] { return std::string(window->Title()); });
			SCOPED_TRACE("closing \"" + title + "\" that " + name + " opened");
			// A panel of the Window menu stays shown, as it does for a
			// person who opened it.
			bool panel = false;
			for (uint32 code : {'vxtp', 'vxLp', 'vxFp', 'vxOp', 'vxAp', 'vxTp'})
				panel = panel || Dispatcher()->GetPanelPointer(code) == window;
			if (panel)
				continue;
			if (dynamic_cast<QVAppDocumentWindow*>(window) != nullptr) {
				ASSERT_TRUE(user.ChooseMenu(window, {"View", "Close View"}));
			} else {
				// Escape cancels a dialog; an alert of one button takes
				// Enter; any other window has its close box.
				auto shown = [&] {
					const std::vector<BWindow*> windows = user.Stacking();
					return std::find(windows.begin(), windows.end(), window)
						!= windows.end();
				};
				ASSERT_TRUE(user.Press(B_ESCAPE));
				// A layer's properties, effect or filter panel takes back
				// what it pushed to the layer on a thread of its own and
				// closes when that thread ends; an Enter pressed meanwhile
				// would reach the window behind once it closed.
				if (shown() && dynamic_cast<QVGenericPanel*>(window) != nullptr) {
					ASSERT_TRUE(user.WaitFor([&] { return !shown(); },
						"\"" + title + "\" closed by Escape"));
				}
				if (shown()) {
					ASSERT_TRUE(user.Press(B_ENTER));
				}
				if (shown()) {
					BMessenger(window).SendMessage(B_QUIT_REQUESTED);
					ASSERT_TRUE(user.Settle());
				}
			}
			// Waited for by the window, as several may have the same title.
			ASSERT_TRUE(user.WaitFor([&] {
				const std::vector<BWindow*> windows = user.Stacking();
				return std::find(windows.begin(), windows.end(), window)
					== windows.end();
			}, "\"" + title + "\" closed"));
		}
	}

	// Each item of the menu bar under the menu titled `title`, as label
	// paths, in the menu's order; items with a submenu are walked into.
	std::vector<std::vector<std::string>> Items(const std::string& title)
	{
		std::vector<std::vector<std::string>> items;
		fJourney->Read(fWindow, [&] {
			BMenuBar* bar = MenuBarOf(fWindow);
			for (int32 i = 0; bar != nullptr && i < bar->CountItems(); i++) {
				BMenuItem* item = bar->ItemAt(i);
				if (title == item->Label())
					Walk(item->Submenu(), {title}, &items);
			}
			return true;
		});
		return items;
	}

	static void Walk(BMenu* menu, const std::vector<std::string>& path,
		std::vector<std::vector<std::string>>* items)
	{
		for (int32 i = 0; menu != nullptr && i < menu->CountItems(); i++) {
			BMenuItem* item = menu->ItemAt(i);
			if (item->Label() == nullptr || *item->Label() == '\0')
				continue;	// a separator
			std::vector<std::string> itemPath = path;
			itemPath.push_back(item->Label());
			if (item->Submenu() != nullptr)
				Walk(item->Submenu(), itemPath, items);
			else
				items->push_back(itemPath);
		}
	}

	// The titles of the document window's menu bar.
	std::vector<std::string> Titles()
	{
		return fJourney->Read(fWindow, [&] {
			std::vector<std::string> titles;
			BMenuBar* bar = MenuBarOf(fWindow);
			for (int32 i = 0; bar != nullptr && i < bar->CountItems(); i++)
				titles.push_back(bar->ItemAt(i)->Label());
			return titles;
		});
	}

	static std::string NameOf(const std::vector<std::string>& path)
	{
		std::string name;
		for (const std::string& part : path)
			name += (name.empty() ? "" : " > ") + part;
		return name;
	}

	// Whether the item is enabled as its menu shows it once opened.
	bool ItemEnabled(const std::vector<std::string>& path)
	{
		Journey& user = *fJourney;
		const std::vector<std::string> parent(path.begin(), path.end() - 1);
		EXPECT_TRUE(user.OpenMenu(fWindow, parent));
		BMenuItem* item = user.MenuItem(fWindow, path);
		bool enabled = user.Read(fWindow, [&] {
			if (item == nullptr || !item->IsEnabled())
				return false;
			// Within a disabled submenu the item cannot be reached.
			for (BMenu* menu = item->Menu(); menu != nullptr;
					menu = menu->Supermenu()) {
				if (menu->Superitem() != nullptr && !menu->Superitem()->IsEnabled())
					return false;
			}
			return true;
		});
		EXPECT_TRUE(user.CloseMenus());
		return enabled;
	}

	// Invokes the item and checks that it did something; a change of the
	// document is undone and a window it opened closed. Returns what
	// changed, empty when nothing did (the failure is then reported by the
	// caller, which knows the items that do nothing yet).
	// `bringBack` shows again a window the command hid. `fromTheMenu`
	// undoes and redoes with the Edit menu's newest step, as a person does
	// whose focus is in a text field of a panel (which keeps Ctrl+Z for
	// its text), rather than with the keys.
	std::string Invoke(const std::string& name,
		const std::function<::testing::AssertionResult()>& act,
		const std::function<void(BWindow*)>& bringBack, bool undone = true,
		bool compared = true, bool fromTheMenu = false)
	{
		Journey& user = *fJourney;
		const Seen before = Look();
		::testing::AssertionResult done = act();
		EXPECT_TRUE(done) << name;
		if (!done)
			return "a failure";
		// An alert holds its window's looper until it is answered, so the
		// windows opened are closed before anything else is looked at.
		bool opened = false;
		for (BWindow* window : user.Stacking()) {
			opened = opened || std::find(before.windows.begin(),
				before.windows.end(), window) == before.windows.end();
		}
		CloseNewWindows(before, name);
		const Seen after = Look();
		std::string changes = Changes(before, after);
		if (opened)
			changes = "a window opened" + (changes.empty() ? "" : ", " + changes);
		for (BWindow* window : before.windows) {
			const std::vector<BWindow*> shown = user.Stacking();
			if (std::find(shown.begin(), shown.end(), window) == shown.end()) {
				bringBack(window);
				break;
			}
		}
		if (after.archive != before.archive && undone) {
			// Undo gives back the document as it was, Redo as the command
			// left it, and a second Undo takes the sweep back to the start.
			auto step = [&](const char* menu, uint32 held) {
				if (!fromTheMenu)
					return user.Press('z', held);
				return user.ChooseMenu(fWindow,
					{"Edit", menu, NewestStep(fWindow, menu)});
			};
			const uint32 redo = Journey::kCtrl | Journey::kShift;
			EXPECT_TRUE(step("Undo", Journey::kCtrl)) << name;
			EXPECT_TRUE(!compared || DocumentArchive() == before.archive)
				<< name << ": Ctrl+Z gives another document than before";
			if (compared) {
				EXPECT_TRUE(step("Redo", redo)) << name;
				EXPECT_TRUE(DocumentArchive() == after.archive)
					<< name << ": Ctrl+Shift+Z gives another document than "
					"the command left";
				EXPECT_TRUE(step("Undo", Journey::kCtrl)) << name;
				EXPECT_TRUE(DocumentArchive() == before.archive)
					<< name << ": Ctrl+Z after Ctrl+Shift+Z gives another "
					"document than before";
			}
		}
		return changes;
	}

	// Selects what a command needs; kArea is the rectangle, kImageArea the
	// image, with a bitmap selection drawn over part of the image. A bitmap selection left by an earlier
	// command is taken away first.
	void Prepare(Selected selected)
	{
		Journey& user = *fJourney;
		const bool area = user.Read(fWindow, [] {
			QVBitmap* mask = DocumentAt(0)->ViewerLayer()->GetSelection();
			return mask != nullptr;
		});
		if (area) {
			ASSERT_TRUE(user.ChooseMenu(fWindow, {"Selection", "Deselect Area"}));
		}
		const bool withArea = selected == kArea || selected == kImageArea;
		SelectIn(fWindow, selected == kArea ? kRectangle
			: selected == kImageArea ? kImage : selected);
		if (!withArea)
			return;
		BView* canvas = user.View(fWindow, "DocumentView");
		ASSERT_NE(nullptr, canvas);
		ASSERT_TRUE(ChooseTool(QV_TOOL_RECT_SELECTION));
		ASSERT_TRUE(Draw(canvas, 0.3, 0.5));
		ASSERT_TRUE(ChooseTool(QV_TOOL_RECTANGLE));
	}

	// The label of the marked item of the item's menu when that menu is a
	// choice of one (its items radio buttons), empty otherwise.
	std::string MarkedChoice(const std::vector<std::string>& path)
	{
		BMenuItem* item = fJourney->MenuItem(fWindow, path);
		return fJourney->Read(fWindow, [&] {
			BMenu* menu = item != nullptr ? item->Menu() : nullptr;
			if (menu == nullptr || !menu->IsRadioMode())
				return std::string();
			BMenuItem* marked = menu->FindMarked();
			return marked != nullptr ? std::string(marked->Label())
				: std::string();
		});
	}

	// Sweeps the items of the menus titled `titles`; the selection is made
	// as `selectionFor` says before each item. `part` names the submenu
	// that `only` keeps to, or leaves to another sweep.
	void SweepMenus(const std::vector<std::string>& titles,
		const SweepExceptions& exceptions,
		const std::function<Selected(const std::vector<std::string>&)>& selectionFor,
		const std::string& part = "", bool only = false)
	{
		const auto& skipped = exceptions.skipped;
		const auto& idle = exceptions.idle;
		for (const std::string& title : titles) {
			const std::vector<std::vector<std::string>> items = Items(title);
			EXPECT_FALSE(items.empty()) << "no menu " << title;
			for (const std::vector<std::string>& path : items) {
				bool skip = false;
				for (size_t depth = 1; depth <= path.size() && !skip; depth++) {
					skip = skipped.count(NameOf(std::vector<std::string>(
						path.begin(), path.begin() + depth))) > 0;
				}
				const std::string name = NameOf(path);
				if (!part.empty())
					skip = skip || (name.compare(0, part.size(), part) == 0) != only;
				if (skip)
					continue;
				SCOPED_TRACE(name);
				Prepare(selectionFor(path));
				if (HasFatalFailure())
					return;
				const auto first = exceptions.before.find(name);
				if (first != exceptions.before.end()) {
					for (const std::vector<std::string>& command : first->second)
						ASSERT_TRUE(fJourney->ChooseMenu(fWindow, command));
				}
				if (!ItemEnabled(path))
					continue;
				// Choosing the choice already made changes nothing; another
				// choice is taken back by choosing the one made before, when
				// undo does not.
				const std::string choice = MarkedChoice(path);
				auto choose = [&] { return fJourney->ChooseMenu(fWindow, path); };
				// A window the item hid (a panel's toggle) is shown again by
				// the same item.
				auto again = [&](BWindow* window) {
					EXPECT_TRUE(choose()) << name << " again";
					const std::vector<BWindow*> shown = fJourney->Stacking();
					EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(),
						window)) << name << " hid a window it does not show again";
				};
				const std::string changes = Invoke(name, choose, again,
					exceptions.notUndone.count(name) == 0,
					exceptions.undoneInPart.count(name) == 0);
				if (HasFatalFailure())
					return;
				if (!choice.empty() && choice != path.back()) {
					std::vector<std::string> before = path;
					before.back() = choice;
					EXPECT_TRUE(fJourney->OpenMenu(fWindow,
						std::vector<std::string>(path.begin(), path.end() - 1)));
					EXPECT_TRUE(fJourney->CloseMenus());
					if (MarkedChoice(path) != choice) {
						EXPECT_TRUE(fJourney->ChooseMenu(fWindow, before));
					}
				}
				if (exceptions.unseen.count(name) > 0 || choice == path.back())
					continue;
				if (changes.empty() && idle.count(name) == 0)
					ADD_FAILURE() << name << " does nothing while enabled";
				if (!changes.empty() && idle.count(name) > 0)
					ADD_FAILURE() << name << " now does something (" << changes
						<< "): take it from the list of items known to do nothing";
			}
		}
	}

	BWindow* fWindow = nullptr;
};

#endif
