// The cap, join and dash pickers. Their choosers send code 1 to the picker,
// which invokes its own message; choosers moved from code send nothing.
#include "QVOptionPickers.h"

#include "Message.h"
#include "QVCycle.h"
#include "QVDash.h"

namespace {

// Lets the user pick the two line caps, the join and the dash from fixed lists. Each picker
// translates between a chooser's position and the value that callers get and set, so labels and
// values must stay in the same order. make_chooser builds the choosers for all three, and the
// getters replace a position outside the list by a default.
const int32 kChooserChanged = 1;

QVCycle*
make_chooser(QVControl* picker, const char* const* labels, int32 count,
	int32 start)
{
	QVCycle* cycle = new QVCycle(nullptr, 0);
	for (int32 i = 0; i < count; i++)
		cycle->AddLabel(labels[i]);
	cycle->SetCurrentSelection(start);
	cycle->SetMessage(uint32(kChooserChanged));
	cycle->SetTarget(picker, nullptr);
	picker->AddChild(cycle, nullptr);
	return cycle;
}

void
no_border(QVControl* picker)
{
	picker->SetBorder(QVRect<int32>(0, 0, 0, 0));
}

}	// namespace


// Position i belongs to label i in the constructor below, so a new cap needs an entry in both, and
// the 9 in the constructor, cap_at and select_cap has to grow along.
const qv_cap_mode QVOptionControlVectorCaps::kCaps[9] = {QV_BUTT_CAP,
	QV_ROUND_CAP, QV_SQUARE_CAP, QV_ARROW1_CAP, QV_ARROW2_CAP, QV_ARROW3_CAP,
	QV_CIRCLE_CAP, QV_DIAMOND_CAP, QV_NAIL_CAP};


QVOptionControlVectorCaps::QVOptionControlVectorCaps()
	:
	QVControl(nullptr, 0)
{
	static const char* const kLabels[] = {"Butt", "Round", "Square",
		"Arrow1", "Arrow2", "Arrow3", "Circle", "Diamond", "Nail"};
	no_border(this);
	fCap1 = make_chooser(this, kLabels, 9, 0);
	fCap2 = make_chooser(this, kLabels, 9, 0);
}


QVOptionControlVectorCaps::~QVOptionControlVectorCaps() = default;


static qv_cap_mode
cap_at(const QVCycle* cycle)
{
	int32 index = cycle->CurrentSelection();
	if (index < 0 || index >= 9)
		index = 0;
	return QVOptionControlVectorCaps::kCaps[index];
}


static void
select_cap(QVCycle* cycle, int32 cap)
{
	// A cap that is not in the table leaves the chooser as it was.
	for (int32 i = 0; i < 9; i++) {
		if (QVOptionControlVectorCaps::kCaps[i] == cap) {
			cycle->SetCurrentSelection(i);
			return;
		}
	}
}


qv_cap_mode
QVOptionControlVectorCaps::GetCap1() const
{
	return cap_at(fCap1);
}


qv_cap_mode
QVOptionControlVectorCaps::GetCap2() const
{
	return cap_at(fCap2);
}


void
QVOptionControlVectorCaps::SetCap1(int32 cap)
{
	select_cap(fCap1, cap);
}


void
QVOptionControlVectorCaps::SetCap2(int32 cap)
{
	select_cap(fCap2, cap);
}


void
QVOptionControlVectorCaps::MessageReceived(BMessage* message)
{
	if (message->what == kChooserChanged)
		Invoke(nullptr);
	else
		QVControl::MessageReceived(message);
}


QVOptionControlVectorJoin::QVOptionControlVectorJoin()
	:
	QVControl(nullptr, 0)
{
	static const char* const kLabels[] = {"None", "Miter", "Round", "Bevel"};
	no_border(this);
	fJoin = make_chooser(this, kLabels, 4, 3);
}


QVOptionControlVectorJoin::~QVOptionControlVectorJoin() = default;


qv_join_mode
QVOptionControlVectorJoin::GetJoin() const
{
	const int32 index = fJoin->CurrentSelection();
	// The position itself is cast to the mode, without a table, so the label order has to follow
	// the values of qv_join_mode. Outside 0 to 3 the result is 3, the constructor's start
	// position.
	return qv_join_mode(index >= 0 && index <= 3 ? index : 3);
}


void
QVOptionControlVectorJoin::SetJoin(int32 join)
{
	if (join >= 0 && join <= 3)
		fJoin->SetCurrentSelection(join);
}


void
QVOptionControlVectorJoin::MessageReceived(BMessage* message)
{
	if (message->what == kChooserChanged)
		Invoke(nullptr);
	else
		QVControl::MessageReceived(message);
}


QVOptionControlDash::QVOptionControlDash()
	:
	QVControl(nullptr, 0)
{
	static const char* const kLabels[] = {"None", "Dash1", "Dash2", "Dash3",
		"Dash4", "Dash5", "Dash6"};
	// The predefined dashes are shared by the pickers; a filled entry 1 shows that they have been
	// set up already.
	if (TabDash[1] == nullptr)
		QVDash::InitPredefDash();
	no_border(this);
	fDash = make_chooser(this, kLabels, 7, 0);
}


QVOptionControlDash::~QVOptionControlDash() = default;


QVDash*
QVOptionControlDash::GetDash() const
{
	const int32 index = fDash->CurrentSelection();
	// Position 0 is "None" and gives null. The other pointers lead into the shared table, so the
	// caller must not free them.
	return index > 0 && index < 7 ? TabDash[index] : nullptr;
}


void
QVOptionControlDash::SetDash(QVDash* dash)
{
	if (dash == nullptr) {
		fDash->SetCurrentSelection(0);
		return;
	}
	for (int32 i = 1; i < 7; i++) {
		// Compares the dashes themselves, not their addresses, so an equal dash held elsewhere
		// still finds its entry. One that matches no entry leaves the selection unchanged.
		if (TabDash[i] != nullptr && *TabDash[i] == *dash) {
			fDash->SetCurrentSelection(i);
			return;
		}
	}
}


void
QVOptionControlDash::MessageReceived(BMessage* message)
{
	if (message->what == kChooserChanged)
		Invoke(nullptr);
	else
		QVControl::MessageReceived(message);
}
