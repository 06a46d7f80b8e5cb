// The cap, join and dash pickers of the option controls. Each is a plain
// gadget holding pop-up choosers; the owning option control reads and sets
// its value and gives it the message it sends when the user picks an entry.
#ifndef QV_OPTION_PICKERS_H
#define QV_OPTION_PICKERS_H

#include "QVControl.h"
#include "QVSketcher.h"

class QVCycle;
class QVDash;

// The start and end caps of an open stroke, side by side.
class QVOptionControlVectorCaps : public QVControl {
public:
	QVOptionControlVectorCaps();
	~QVOptionControlVectorCaps() override;

	void MessageReceived(BMessage* message) override;

	qv_cap_mode GetCap1() const;
	qv_cap_mode GetCap2() const;
	// A value not offered changes nothing; nothing is sent.
	void SetCap1(int32 cap);
	void SetCap2(int32 cap);

	QVCycle* StartChooser() const { return fCap1; }
	QVCycle* EndChooser() const { return fCap2; }

	// The offered caps in the choosers' order.
	static const qv_cap_mode kCaps[9];

private:
	QVCycle* fCap1;
	QVCycle* fCap2;
};

// The join between segments; the chooser's position is the join value.
class QVOptionControlVectorJoin : public QVControl {
public:
	QVOptionControlVectorJoin();
	~QVOptionControlVectorJoin() override;

	void MessageReceived(BMessage* message) override;

	qv_join_mode GetJoin() const;
	// A value outside 0 to 3 changes nothing.
	void SetJoin(int32 join);

	QVCycle* Chooser() const { return fJoin; }

private:
	QVCycle* fJoin;
};

// One of the predefined dash patterns, or none.
class QVOptionControlDash : public QVControl {
public:
	QVOptionControlDash();
	~QVOptionControlDash() override;

	void MessageReceived(BMessage* message) override;

	// The shared table entry at the chooser's position; null for "None".
	QVDash* GetDash() const;
	// Selects the predefined pattern equal to `dash` (null: "None"); a
	// pattern equal to none of them changes nothing.
	void SetDash(QVDash* dash);

	QVCycle* Chooser() const { return fDash; }

private:
	QVCycle* fDash;
};

#endif
