// The session's transfer status window: the current step, the counts of a
// listing, a bar for a multi-file operation ("%d/%d") and a bar for the file
// in progress with its name, bytes, rate and remaining time. The engine and
// the session operations report into it from their threads; the pulse of
// the multi-file bar recomputes the rate once a second.
#ifndef DROVI_STATUS_WINDOW_H
#define DROVI_STATUS_WINDOW_H

#include <string>

#include "Locker.h"
#include "Messenger.h"
#include "SupportDefs.h"
#include "Window.h"

class BCheckBox;
class BStringView;
class BView;
class Indicator;
class TTabView;

class StatusWindow : public BWindow {
public:
	static const size_t kTextSize = 256;
	// The clock of the rate, in whole seconds; tests give their own.
	typedef int64 (*Clock)();

	explicit StatusWindow(BWindow* owner);
	~StatusWindow() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void FrameResized(float width, float height) override;

	void SetTypeOperation(const char* text);
	void SetNameFichier(const char* name);
	void LoadFD(int files, int directories);
	void SetNbFile(int n, int total);
	void SetMax(int64 size);
	// count more bytes of the file in progress were moved; called by the
	// transfer threads after every block, draws nothing.
	void SetNbOctet(int64 count);
	void Update();
	// An indicator's pulse (the window's thread, once a second): the bar of
	// several files drives the refresh while it shows, the bar of the file
	// in progress otherwise, so that a single file shows its progress too.
	void IndicatorPulsed(class Indicator* indicator);
	// The caller holds the window's lock.
	void Reset();
	void SetEtatLog(bool shown);
	void SetEnabledSHControl(bool enabled);

	void SetClock(Clock clock);

	// What the window shows, for the engine and the session: the step line,
	// the count line, the size of the file in progress and its bytes moved.
	std::string Operation();
	std::string CountText();
	int64 Max();
	int64 BytesDone();
	Indicator* FileIndicator() const { return fileIndicator; }
	Indicator* TotalIndicator() const { return totalIndicator; }
	BCheckBox* LogCheckBox() const { return logCheckBox; }
	BCheckBox* ControlCheckBox() const { return controlCheckBox; }
	BStringView* OperationView() const { return operationView; }
	BStringView* FetchedView() const { return fetchedView; }

private:
	// Sizes the two check boxes to their labels and puts them side by side
	// at the bottom right, "Control window" left of "Log window".
	void PlaceCheckBoxes();
	int64 Now() const;
	// The two bars are held (Indicator::SetHeld): the per-file calls only
	// change what they show, and this redraws them at most once a frame,
	// or at once when `now` is true (the pulse, Reset). A change made less
	// than a frame after the last drawing is drawn by the next call or
	// the next pulse. The caller holds the window's lock.
	void DrawBars(bool now);

	BLocker byteLock;
	BStringView* operationView;
	BWindow* owner;
	BMessenger ownerMessenger;
	TTabView* tabView;
	int64 fileSize;
	bool fileNameGiven;
	BStringView* fetchedView;
	Indicator* fileIndicator;
	Indicator* totalIndicator;
	// The counters below are written by the transfer threads: every access
	// holds byteLock.
	int64 startTime;
	int64 now;
	int64 rate;
	int32 updating;
	int64 bytesDone;
	int64 bytesAtLastUpdate;
	BView* plainView;
	BCheckBox* logCheckBox;
	BCheckBox* controlCheckBox;
	char rateText[kTextSize];
	char fileNameText[kTextSize];
	char totalText[kTextSize];
	char countText[kTextSize];
	Clock fClock;
	bigtime_t barsDrawn = 0;
};

#endif
