// Alerts: the modal window with its icon, text and buttons, the two ways of
// waiting for it, and the answerer tests install.
#include "Alert.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <strings.h>

#include "AppDefs.h"
#include "Application.h"
#include "Button.h"
#include "ControlLook.h"
#include "Display.h"
#include "Invoker.h"
#include "Message.h"
#include "ModalWait.h"
#include "OS.h"
#include "OwnerWindow.h"
#include "TextView.h"
#include "View.h"
#include "Window.h"

using interface_private::Shade;

namespace {

// Guards only the pointer below. Both readers copy the shared_ptr under this lock and call the
// answerer after letting it go, so an answerer may itself raise an alert or call SetAnswerer
// without a deadlock, and one replaced during a call lives until that call returns.
std::mutex sAnswererLock;
std::shared_ptr<BAlert::Answerer> sAnswerer;

const uint32 kButtonPressed = 'ALTB';
const float kIconStrip = 30;
const float kMargin = 10;

// The icon of an alert kind, drawn into a 32-pixel square at `at`.
void DrawAlertIcon(BView* view, alert_type type, BPoint at) {
  // A BRect includes its right and bottom edges, so adding 31 spans 32 pixels.
  BRect box(at.x, at.y, at.x + 31, at.y + 31);
  BFont bold(be_bold_font);
  bold.SetSize(20);
  view->SetFont(&bold);
  // Centres the sign on the icon by its measured width, with the baseline 24 pixels below the top;
  // `dy` lowers it further, by 3 in the triangle.
  auto mark = [&](const char* text, rgb_color color, float dy) {
    view->SetHighColor(color);
    float width = view->StringWidth(text);
    view->DrawString(text, BPoint(at.x + 16 - width / 2, at.y + 24 + dy));
  };
  switch (type) {
    case B_INFO_ALERT:
      view->SetHighColor(40, 80, 200);
      view->FillEllipse(box);
      mark("i", rgb_color{255, 255, 255, 255}, 0);
      break;
    case B_IDEA_ALERT:
      view->SetHighColor(255, 220, 60);
      view->FillEllipse(BRect(box.left + 4, box.top, box.right - 4, box.bottom - 8));
      view->SetHighColor(120, 120, 120);
      view->FillRect(BRect(box.left + 11, box.bottom - 8, box.right - 11, box.bottom));
      view->SetHighColor(160, 120, 0);
      view->StrokeEllipse(BRect(box.left + 4, box.top, box.right - 4, box.bottom - 8));
      break;
    case B_WARNING_ALERT: {
      BPoint top(at.x + 16, at.y), left(at.x, at.y + 30), right(at.x + 31, at.y + 30);
      view->SetHighColor(255, 204, 0);
      view->FillTriangle(top, left, right);
      view->SetHighColor(80, 60, 0);
      view->StrokeTriangle(top, left, right);
      mark("!", rgb_color{0, 0, 0, 255}, 3);
      break;
    }
    case B_STOP_ALERT:
      view->SetHighColor(210, 30, 30);
      view->FillEllipse(box);
      view->SetHighColor(120, 0, 0);
      view->StrokeEllipse(box);
      mark("!", rgb_color{255, 255, 255, 255}, 0);
      break;
    case B_EMPTY_ALERT:
    default:
      break;
  }
  view->SetFont(be_plain_font);
}

// The alert's content: the icon strip down the left, the text and the
// buttons as children.
class AlertView : public BView {
public:
  AlertView(BRect frame, alert_type type)
      : BView(frame, "alert", B_FOLLOW_ALL, B_WILL_DRAW), fType(type) {
    SetViewColor(ui_panel_color());
  }
  void Draw(BRect) override {
    if (fType == B_EMPTY_ALERT) return;
    SetHighColor(Shade(ViewColor(), -25));
    FillRect(BRect(0, 0, kIconStrip - 1, Bounds().bottom));
    // The icon starts at x = 30 - 14 = 16 and ends at 47, so it straddles the strip's right edge;
    // the text begins at 60, clear of it.
    DrawAlertIcon(this, fType, BPoint(kIconStrip - 14, kMargin + 2));
  }

private:
  alert_type fType;
};

}  // namespace

// What the alert's window and the thread waiting for it share.
struct BAlert::Shared {
  // Guards the fields below. The window and a waiting Go each hold a shared_ptr to this struct, so
  // it outlives whichever of them ends first.
  std::mutex lock;
  std::condition_variable answered;
  bool done = false;
  int32 answer = 0;
  // Set only by Go(invoker); the first answer moves it out, so it is invoked at most once.
  std::unique_ptr<BInvoker> invoker;
  // Points at a local of Go, so it may be used only with the lock held; Go clears it under the
  // lock before returning.
  ModalWait* waiter = nullptr;  // the thread in Go, while it waits
};

// The modal window: buttons post their index here; Escape and the
// shortcuts pick their buttons; Enter reaches the default (last) button
// through the window's own rule. Escape picks only a button that leaves
// things as they were: the one given Escape as its shortcut, else the one
// labelled "Cancel", else the only button; an alert whose buttons all act
// (Yes / No, Replace / Keep) takes no answer from Escape.
class BAlert::Window : public BWindow {
public:
  Window(BRect frame, const BAlert& alert, std::shared_ptr<Shared> shared)
      : BWindow(frame, alert.Title(), B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL,
                B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE |
                    B_ASYNCHRONOUS_CONTROLS),
        fShared(std::move(shared)),
        fCount(alert.CountButtons()) {
    // Shortcut() gives 0 past the last button, so all three slots get a value. They are copied
    // because the alert is deleted while the window is still up.
    for (int32 i = 0; i < 3; i++) fShortcuts[i] = alert.Shortcut(i);
    fEscapeIndex = SafeIndex(alert);
    Build(alert);
  }

  // After a Pick this second Answer finds `done` set and changes nothing. For an unanswered Yes /
  // No alert fEscapeIndex is -1, so the answer becomes 0.
  ~Window() override {
    // Closed without an answer (the program quitting): the safe button,
    // else the first.
    Answer(std::max<int32>(fEscapeIndex, 0));
  }

  void DispatchMessage(BMessage* message, BHandler* handler) override {
    if (message->what == B_KEY_DOWN) {
      const char* bytes = nullptr;
      int32 modifierBits = 0;
      message->FindInt32("modifiers", &modifierBits);
      // Only a single-byte key without Command or Control can pick a button. Longer UTF-8
      // characters and keys that match no button go on to the window's usual dispatch, which is
      // how Enter gets to the default button.
      if (message->FindString("bytes", &bytes) == B_OK && bytes != nullptr && bytes[0] != 0 &&
          bytes[1] == 0 && (modifierBits & (B_COMMAND_KEY | B_CONTROL_KEY)) == 0) {
        int32 index = IndexForKey(bytes[0]);
        if (index >= 0) {
          Pick(index);
          return;
        }
      }
    }
    BWindow::DispatchMessage(message, handler);
  }

  void MessageReceived(BMessage* message) override {
    int32 index = 0;
    if (message->what == kButtonPressed && message->FindInt32("index", &index) == B_OK) {
      Pick(index);
      return;
    }
    BWindow::MessageReceived(message);
  }

private:
  // The button Escape picks, -1 for none.
  static int32 SafeIndex(const BAlert& alert) {
    int32 count = alert.CountButtons();
    // Two passes, so that an Escape shortcut on any button wins over a "Cancel" label on an
    // earlier one. The label is compared without regard to case.
    for (int32 i = 0; i < count; i++)
      if (alert.Shortcut(i) == B_ESCAPE) return i;
    for (int32 i = 0; i < count; i++)
      if (strcasecmp(alert.ButtonLabel(i), "Cancel") == 0) return i;
    return count == 1 ? 0 : -1;
  }

  int32 IndexForKey(char key) const {
    // Shortcuts come before the Escape rule, and a stored 0 means none. The match is exact: 'y'
    // does not answer to 'Y'.
    for (int32 i = 0; i < fCount; i++)
      if (fShortcuts[i] != 0 && fShortcuts[i] == key) return i;
    if (key == B_ESCAPE) return fEscapeIndex;
    return -1;
  }

  // The answer must be given before Quit: if the window went first, its destructor would answer
  // with the safe button instead of the one picked.
  void Pick(int32 index) {
    Answer(index);
    Quit();
  }

  // Hands the answer over once.
  void Answer(int32 index) {
    std::unique_ptr<BInvoker> invoker;
    {
      // The first answer wins. The waiter is woken inside the lock, since Go could otherwise
      // return and take the object with it; the invoker is only moved out here and invoked after
      // the lock is released, so delivery never holds up a thread that needs the lock.
      std::lock_guard<std::mutex> guard(fShared->lock);
      if (fShared->done) return;
      fShared->done = true;
      fShared->answer = index;
      invoker = std::move(fShared->invoker);
      if (fShared->waiter != nullptr) fShared->waiter->Wake();
    }
    fShared->answered.notify_all();
    if (invoker) {
      // Works on a copy, or on an empty message if the invoker has none. Any old "which" is
      // removed first, so that the receiver finds just this index.
      BMessage message(invoker->Message() != nullptr ? *invoker->Message() : BMessage());
      message.RemoveName("which");
      message.AddInt32("which", index);
      invoker->Invoke(&message);
    }
  }

  void Build(const BAlert& alert) {
    BRect bounds = Bounds();
    auto* view = new AlertView(bounds, alert.Type());
    AddChild(view);
    // ShowWindow measures the text from the same left edge (10 without an icon, else 60); change
    // both together, or the window's height no longer fits the text.
    float left = alert.Type() == B_EMPTY_ALERT ? kMargin : kIconStrip + 30;
    float textWidth = bounds.Width() - left - kMargin;
    auto* text = new BTextView(BRect(left, kMargin, left + textWidth, kMargin + 20), "_text_",
                               BRect(0, 0, textWidth, 20), B_FOLLOW_NONE, B_WILL_DRAW);
    text->SetViewColor(ui_panel_color());
    text->MakeEditable(false);
    text->MakeSelectable(false);
    text->SetText(alert.Text());
    text->ResizeTo(textWidth, std::max(20.0f, text->TextHeight(0, text->CountLines() - 1)));
    view->AddChild(text);

    float widths[3];
    float height;
    ButtonSizes(alert, widths, &height);
    float x = bounds.right - kMargin - 3;
    float y = bounds.bottom - kMargin - 3 - height;
    // Lays the buttons out from the right, last one first. In a window 340 wide with 75-wide
    // buttons, the last spans 251 to 326 and the one before it ends at 326 - 85 = 241.
    for (int32 i = fCount - 1; i >= 0; i--) {
      BMessage* message = new BMessage(kButtonPressed);
      message->AddInt32("index", i);
      auto* button = new BButton(BRect(x - widths[i], y, x, y + height), "_button_",
                                 alert.ButtonLabel(i), message);
      view->AddChild(button);
      if (i == fCount - 1) button->MakeDefault(true);
      x -= widths[i] + kMargin;
    }
  }

public:
  // The buttons' widths as the width mode asks, and their height.
  static void ButtonSizes(const BAlert& alert, float widths[3], float* height) {
    // Static because ShowWindow needs the sizes before there is a window. Entries of `widths` past
    // the button count stay unset. For labels 30 and 90 pixels wide, the usual mode gives 75 and
    // 110, B_WIDTH_FROM_WIDEST 110 for both, and B_WIDTH_FROM_LABEL 50 and 110.
    font_height fh;
    be_plain_font->GetHeight(&fh);
    *height = std::ceil(fh.ascent + fh.descent) + 12;
    float widest = 0;
    for (int32 i = 0; i < alert.CountButtons(); i++) {
      float label = std::ceil(be_plain_font->StringWidth(alert.ButtonLabel(i))) + 20;
      widths[i] = alert.ButtonWidth() == B_WIDTH_FROM_LABEL ? label : std::max(75.0f, label);
      widest = std::max(widest, widths[i]);
    }
    if (alert.ButtonWidth() == B_WIDTH_FROM_WIDEST)
      for (int32 i = 0; i < alert.CountButtons(); i++) widths[i] = widest;
  }

private:
  std::shared_ptr<Shared> fShared;
  int32 fCount;
  char fShortcuts[3];
  int32 fEscapeIndex = -1;
};

BAlert::BAlert(const char* title, const char* text, const char* button0,
	const char* button1, const char* button2, button_width width, alert_type type)
	: fTitle(title != nullptr ? title : ""), fText(text != nullptr ? text : ""),
	  fShortcuts{0, 0, 0}, fButtonCount(0), fWidth(width), fType(type)
{
	// The first null ends the list: a label given after a null one is dropped, which keeps the
	// indices without gaps.
	for (const char* label : {button0, button1, button2}) {
		if (label == nullptr)
			break;
		fButtons[fButtonCount++] = label;
	}
	// An alert always has a button to close it with.
	if (fButtonCount == 0)
		fButtons[fButtonCount++] = "OK";
}

BAlert::~BAlert() = default;

bool BAlert::AnswerWithoutWindow(int32* answer)
{
	std::shared_ptr<Answerer> answerer;
	{
		std::lock_guard<std::mutex> lock(sAnswererLock);
		answerer = sAnswerer;
	}
	if (answerer && *answerer) {
		int32 scripted = (*answerer)(*this);
		// Tested before the range check, which would turn this negative value into an answer of 0,
		// as it does with other indices that name no button.
		if (scripted == kShowWindow)
			return false;
		*answer = scripted >= 0 && scripted < fButtonCount ? scripted : 0;
		return true;
	}
	if (!Display::Current()->IsHeadless())
		return false;
	fprintf(stderr, "%s%s%s\n", fTitle.c_str(), fTitle.empty() ? "" : ": ", fText.c_str());
	*answer = 0;
	return true;
}

bool BAlert::AnswerElsewhere(const BAlert& alert, int32* answer)
{
	std::shared_ptr<Answerer> answerer;
	{
		std::lock_guard<std::mutex> lock(sAnswererLock);
		answerer = sAnswerer;
	}
	if (answerer && *answerer) {
		// Unlike AnswerWithoutWindow, this passes the index on unchecked, because the caller's own
		// window may have other buttons than `alert`.
		int32 scripted = (*answerer)(alert);
		if (scripted == kShowWindow)
			return false;
		*answer = scripted;
		return true;
	}
	if (!Display::Current()->IsHeadless())
		return false;
	fprintf(stderr, "%s%s%s\n", alert.fTitle.c_str(), alert.fTitle.empty() ? "" : ": ",
		alert.fText.c_str());
	*answer = 0;
	return true;
}

void BAlert::ShowWindow(std::shared_ptr<Shared> shared)
{
	float widths[3];
	float buttonHeight;
	Window::ButtonSizes(*this, widths, &buttonHeight);
	float buttons = 0;
	for (int32 i = 0; i < fButtonCount; i++)
		buttons += widths[i] + kMargin;
	float left = fType == B_EMPTY_ALERT ? kMargin : kIconStrip + 30;
	// At least 340 wide, more if the buttons need it: three of 110 take 3 * 120 + 16 = 376.
	float width = std::max(340.0f, buttons + kMargin + 6);
	// The text's height decides the window's.
	BTextView measure(BRect(0, 0, width - left - kMargin, 20), "measure",
		BRect(0, 0, width - left - kMargin, 20), B_FOLLOW_NONE, 0);
	measure.SetText(fText.c_str());
	float textHeight = measure.TextHeight(0, measure.CountLines() - 1);
	// The floor of 48 leaves room for the icon, which reaches down to 12 + 32 = 44, when the text
	// is short; an alert without an icon needs no floor.
	float height = std::max(kMargin + textHeight, fType == B_EMPTY_ALERT ? 0.0f : 48.0f)
		+ kMargin + buttonHeight + kMargin + 6;
	BRect screen = Display::Current()->ScreenFrame();
	float x = std::floor(screen.left + (screen.Width() - width) / 2);
	// Without an owner window, a third of the free height goes above the alert and two thirds
	// below.
	float y = std::floor(screen.top + (screen.Height() - height) / 3);
	BRect owner;
	if (alert_owner_frame(&owner)) {
		// Centred on its window, kept on the screen.
		x = std::floor(owner.left + (owner.Width() - width) / 2);
		y = std::floor(owner.top + (owner.Height() - height) / 2);
		// The outer max is applied last, so an alert larger than the screen keeps its left and top
		// edges visible and runs off the other side.
		x = std::max(screen.left, std::min(x, screen.right + 1 - width));
		y = std::max(screen.top, std::min(y, screen.bottom + 1 - height));
	}
	auto* window = new Window(BRect(x, y, x + width - 1, y + height - 1), *this, shared);
	// Once shown, the window runs in its own thread and may be answered and gone at any moment, so
	// the pointer is not used again.
	window->Show();
}

int32 BAlert::Go()
{
	int32 answer = 0;
	if (AnswerWithoutWindow(&answer)) {
		// Every path through Go deletes the alert, so it must come from `new` and must not be
		// touched by the caller afterwards.
		delete this;
		return answer;
	}
	auto shared = std::make_shared<Shared>();
	ShowWindow(shared);
	delete this;
	// A window calling keeps drawing while it waits; its own messages wait
	// until the alert is answered.
	auto* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
	ModalWait waiting;
	// The answer may already have come by now; `done` is then set and the loop is skipped.
	std::unique_lock<std::mutex> lock(shared->lock);
	shared->waiter = &waiting;
	while (!shared->done) {
		waiting.Begin();
		if (caller != nullptr) {
			// The lock is released while drawing so that the alert can deliver its answer
			// meanwhile. The notify for such an answer finds nobody waiting, so the 50 ms limit
			// brings the loop back to check `done`, and also to draw again.
			lock.unlock();
			caller->UpdateIfNeeded();
			lock.lock();
			shared->answered.wait_for(lock, std::chrono::milliseconds(50));
		} else {
			// No time limit is needed here: the lock is held from the check of `done` until the
			// wait begins, so no notify can slip in between.
			shared->answered.wait(lock);
		}
	}
	shared->waiter = nullptr;
	return shared->answer;
}

status_t BAlert::Go(BInvoker* invoker)
{
	int32 answer = 0;
	if (AnswerWithoutWindow(&answer)) {
		// Here the message is sent before Go returns, in the caller's thread. The invoker is
		// deleted as it would be after an answer from the window.
		if (invoker != nullptr) {
			BMessage message(invoker->Message() != nullptr ? *invoker->Message() : BMessage());
			message.RemoveName("which");
			message.AddInt32("which", answer);
			invoker->Invoke(&message);
			delete invoker;
		}
		delete this;
		return B_OK;
	}
	auto shared = std::make_shared<Shared>();
	// Takes ownership of the invoker. This must precede ShowWindow, as the window can be answered
	// as soon as it is up.
	shared->invoker.reset(invoker);
	ShowWindow(shared);
	delete this;
	return B_OK;
}

void BAlert::SetShortcut(int32 index, char key)
{
	// An index without a button is ignored, and key 0 takes a shortcut away. Shortcuts must be set
	// before Go, because the window copies them when it is made.
	if (index >= 0 && index < fButtonCount)
		fShortcuts[index] = key;
}

char BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fShortcuts[index] : 0;
}

const char* BAlert::Title() const { return fTitle.c_str(); }
const char* BAlert::Text() const { return fText.c_str(); }

const char* BAlert::ButtonLabel(int32 index) const
{
	if (index < 0 || index >= fButtonCount)
		return nullptr;
	return fButtons[index].c_str();
}

int32 BAlert::CountButtons() const { return fButtonCount; }
alert_type BAlert::Type() const { return fType; }
button_width BAlert::ButtonWidth() const { return fWidth; }

void BAlert::SetAnswerer(Answerer answerer)
{
	std::lock_guard<std::mutex> lock(sAnswererLock);
	// An empty function is stored as no answerer at all, which sends later alerts back to the
	// check for a headless display.
	if (answerer)
		sAnswerer = std::make_shared<Answerer>(std::move(answerer));
	else
		sAnswerer.reset();
}
