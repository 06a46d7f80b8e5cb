// The Alignment panel and its icons.
#include "QVAlignmentPanel.h"

#include "Message.h"
#include "QVControl.h"
#include "QVDocumentWindow.h"
#include "QVPanelButtons.h"
#include "QVTitleGroup.h"
#include "Window.h"

namespace {

// The icons are square, so pixel (x, y) lives at byte y * 24 + x; the constructor also hands this
// side to each button as its width and height.
const int32 kSide = 24;

// One stroke of an icon: an outlined box 'R', a filled box 'F' or a
// diagonal 'D' from (x0, y0) to (x1, y1).
struct Stroke {
	char kind;
	int x0, y0, x1, y1;
};

struct Icon24 {
	unsigned char bytes[kSide * kSide];
};

constexpr unsigned char kBlack = 0;
constexpr unsigned char kWhite = 63;
constexpr unsigned char kClear = 255;

// Runs at compile time, because kIcons is constexpr. An index outside the 576 bytes therefore
// stops the build, but an x beyond 23 on an upper row would land in the next row unnoticed, so
// strokes must keep both coordinates within 0 to 23.
template <int N>
constexpr Icon24
make_icon(const Stroke (&strokes)[N])
{
	Icon24 icon{};
	for (int i = 0; i < kSide * kSide; i++)
		icon.bytes[i] = kClear;
	// The bevel ring, left out when the button draws.
	for (int i = 0; i < kSide; i++) {
		// The order of the four writes settles the corners. At i = 0 the top right (byte 23) and
		// bottom left (byte 552) turn black, at i = 23 they turn white again, and the bottom right
		// ends black.
		icon.bytes[i] = kWhite;
		icon.bytes[i * kSide] = kWhite;
		icon.bytes[(kSide - 1) * kSide + i] = kBlack;
		icon.bytes[i * kSide + kSide - 1] = kBlack;
	}
	for (const Stroke& s : strokes) {
		if (s.kind == 'D') {
			// The loop watches x alone and y just follows, so a diagonal has to span as many rows
			// as columns. {'D', 20, 3, 16, 7} steps left and down through five pixels and stops
			// when x reaches 15.
			const int dx = s.x1 > s.x0 ? 1 : -1;
			const int dy = s.y1 > s.y0 ? 1 : -1;
			for (int x = s.x0, y = s.y0; x != s.x1 + dx; x += dx, y += dy)
				icon.bytes[y * kSide + x] = kBlack;
			continue;
		}
		// Both ends are inclusive and must be in ascending order, or nothing is drawn: {'F', 3, 3,
		// 4, 20} gives a bar 2 wide and 18 high. An 'R' leaves its inside as it was.
		for (int y = s.y0; y <= s.y1; y++) {
			for (int x = s.x0; x <= s.x1; x++) {
				const bool edge = x == s.x0 || x == s.x1 || y == s.y0
					|| y == s.y1;
				if (s.kind == 'F' || edge)
					icon.bytes[y * kSide + x] = kBlack;
			}
		}
	}
	return icon;
}

constexpr Stroke kLeft[] = {{'F', 3, 3, 4, 20}, {'R', 6, 4, 18, 7},
	{'R', 6, 9, 14, 12}, {'R', 6, 14, 20, 18}};
constexpr Stroke kRight[] = {{'F', 19, 3, 20, 20}, {'R', 5, 4, 17, 7},
	{'R', 9, 9, 17, 12}, {'R', 3, 14, 17, 18}};
constexpr Stroke kTop[] = {{'F', 3, 3, 20, 4}, {'R', 4, 6, 7, 18},
	{'R', 9, 6, 12, 13}, {'R', 14, 6, 18, 20}};
constexpr Stroke kBottom[] = {{'F', 3, 19, 20, 20}, {'R', 4, 5, 7, 17},
	{'R', 9, 10, 12, 17}, {'R', 14, 3, 18, 17}};
constexpr Stroke kCenterH[] = {{'F', 11, 2, 12, 21}, {'R', 5, 4, 18, 7},
	{'R', 8, 9, 15, 12}, {'R', 3, 14, 20, 18}};
constexpr Stroke kCenterV[] = {{'F', 2, 11, 21, 12}, {'R', 4, 5, 7, 18},
	{'R', 9, 8, 12, 15}, {'R', 14, 3, 18, 20}};
constexpr Stroke kCenterAll[] = {{'F', 11, 2, 12, 21}, {'F', 2, 11, 21, 12},
	{'R', 4, 4, 19, 19}, {'R', 8, 8, 15, 15}};
constexpr Stroke kEnlargeH[] = {{'R', 3, 4, 20, 7}, {'R', 3, 9, 20, 12},
	{'F', 3, 9, 11, 12}, {'R', 3, 14, 20, 18}, {'F', 3, 14, 15, 18}};
constexpr Stroke kEnlargeV[] = {{'R', 4, 3, 7, 20}, {'R', 9, 3, 12, 20},
	{'F', 9, 3, 12, 11}, {'R', 14, 3, 18, 20}, {'F', 14, 3, 18, 15}};
constexpr Stroke kEnlargeAll[] = {{'R', 8, 8, 15, 15}, {'D', 3, 3, 7, 7},
	{'D', 20, 3, 16, 7}, {'D', 3, 20, 7, 16}, {'D', 20, 20, 16, 16},
	{'F', 3, 3, 5, 3}, {'F', 3, 3, 3, 5}, {'F', 18, 3, 20, 3},
	{'F', 20, 3, 20, 5}, {'F', 3, 20, 5, 20}, {'F', 3, 18, 3, 20},
	{'F', 18, 20, 20, 20}, {'F', 20, 18, 20, 20}};
constexpr Stroke kPackH[] = {{'R', 3, 8, 9, 15}, {'R', 9, 6, 14, 17},
	{'R', 14, 9, 20, 14}};
constexpr Stroke kPackV[] = {{'R', 6, 3, 17, 9}, {'R', 4, 9, 19, 14},
	{'R', 8, 14, 15, 20}};

// In the panel's button order.
constexpr Icon24 kIcons[12] = {make_icon(kLeft), make_icon(kRight),
	make_icon(kTop), make_icon(kBottom), make_icon(kCenterH),
	make_icon(kCenterV), make_icon(kCenterAll), make_icon(kEnlargeH),
	make_icon(kEnlargeV), make_icon(kEnlargeAll), make_icon(kPackH),
	make_icon(kPackV)};

} // namespace


const unsigned char*
qv_align_icon(int32 index)
{
	// The bytes have static storage, so the caller must not free them, and an index outside 0 to
	// 11 yields null.
	return index >= 0 && index < 12 ? kIcons[index].bytes : nullptr;
}


// The row order must match kIcons and the group ranges in the constructor, since one index picks
// icon, help and value. The values are bits: Center All is 16 + 32 = 48 and Enlarge All is 64 +
// 128 = 192.
const QVAlignmentPanelWindow::Action QVAlignmentPanelWindow::kActions[12] = {
	{"Align Left", 1}, {"Align Right", 2}, {"Align Top", 4},
	{"Align Bottom", 8}, {"Center Horizontal", 16}, {"Center Vertical", 32},
	{"Center All", 48}, {"Enlarge Horizontal", 64},
	{"Enlarge Vertical", 128}, {"Enlarge All", 192},
	{"Pack Horizontal", 256}, {"Pack Vertical", 512}};


QVAlignmentPanelWindow::QVAlignmentPanelWindow(int32 offset,
	qv_panel_position edge)
	:
	QVGenericPanel(offset, edge, "Alignment", B_FLOATING_APP_WINDOW_FEEL,
		false, false, false, 255, true),
	fButtons(nullptr, 12)
{
	QVControl* content = new QVControl(nullptr, 0);
	content->SetOrientation(1);
	// The ranges 0-3, 4-6, 7-9 and 10-11 cover the twelve actions without gap or overlap.
	const struct {
		const char* title;
		int32 first;
		int32 count;
	} groups[] = {{"Alignment", 0, 4}, {"Center", 4, 3}, {"Enlarge", 7, 3},
		{"Pack", 10, 2}};
	for (const auto& row : groups) {
		QVTitleGroup* group = new QVTitleGroup(nullptr, 0);
		group->SetOrientation(0);
		group->SetLabel(row.title, false);
		for (int32 i = row.first; i < row.first + row.count; i++) {
			QVBmpButton* button = new QVBmpButton(kSide, kSide,
				qv_align_icon(i), 0, nullptr, 0);
			button->SetBubbleHelp(kActions[i].help);
			BMessage message('Alig');
			message.AddInt32("align", kActions[i].align);
			button->SetMessage(&message);
			// The cast gives null if the dispatcher is not a BHandler.
			button->SetTarget(dynamic_cast<BHandler*>(qv_dispatcher),
				nullptr);
			fButtons.AddItem(button);
			group->AddChild(button, nullptr);
		}
		content->AddChild(group, nullptr);
	}
	SetContentControl(content);
	PanelLoadSettings("Alignment");
}


QVAlignmentPanelWindow::~QVAlignmentPanelWindow()
{
	// Must use the same name as PanelLoadSettings in the constructor, or the saved settings are
	// not found again.
	PanelSaveSettings("Alignment");
	fButtons.MakeEmpty();
}


void
QVAlignmentPanelWindow::MessageReceived(BMessage* message)
{
	if (message->what != 'qvsn') {
		QVGenericPanel::MessageReceived(message);
		return;
	}
	// The start value 0 disables the buttons when the notice has no "Count".
	int32 count = 0;
	message->FindInt32("Count", &count);
	for (int32 i = 0; i < fButtons.CountItems(); i++)
		fButtons.ItemAt(i)->SetEnabled(count > 1, true);
}
