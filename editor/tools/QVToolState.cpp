// The tool set: its tools, groups, controls, containers and cursors.
#include "QVToolState.h"

#include <cstdio>
#include <cstring>

#include "Application.h"
#include "Cursor.h"
#include "QVObjectLayer.h"
#include "QVOptionControlFactory.h"
#include "QVSplashScreen.h"
#include "QVToolContainers.h"
#include "QVToolCursors.h"

// Keeps the editor's tools and the number of the selected one, and works out from that number
// which layer, option control, icon and cursor to hand out. The constructor builds the controls
// and the ten containers, then registers the object as the current tool services. Selection and
// view tools are told apart by ranges of their numbers, while drawing tools are looked up in
// fTools by identifier or type name. A number or name without a container ends in null, -1 or the
// none group. Cursor changes reach the_app through ResetCursor, which follows the fToolCursor
// flag.
QVToolState* qv_toolstate = nullptr;

namespace {

const char* const selection_name[4] = {"Vector Selection",
	"Rectangle Bitmap Selection", "Lasso Selection",
	"Circle Bitmap Selection "};
// Indexed like fViewControls, by the tool's identifier minus QV_TOOL_HAND: 0 for the hand, 1 for
// the zoom tool.
const char* const viewer_name[2] = {"Hand", "Zoom"};

// Bytes of one 23 x 23 icon cell of 32-bit pixels.
const int32 kIconCellBytes = 23 * 23 * 4;

// One pointer for the whole program and not one for each tool set, as SetSelectionNotifier is
// static. Null means that nobody is told.
std::atomic<QVToolState::SelectionNotifier> sNotifier{nullptr};

}	// namespace


QVToolState::QVToolState()
	:
	zoomIn(true),
	fSelected(0),
	fPrevious(0),
	fTools(nullptr),
	fTextOnCurveControl(nullptr),
	fBitmapControl(nullptr),
	f3DControl(nullptr),
	fSelectionControls{},
	fViewControls{},
	// The tool's cursor is not in force until the view first asks for it.
	fToolCursor(false),
	fSwapAuthorized(true),
	fOffStrip(nullptr),
	fOnStrip(nullptr),
	fLargerOffStrip(nullptr),
	fLargerOnStrip(nullptr),
	fLargerScale(1)
{
	if (!LoadTools())
		fprintf(stderr, "The drawing tools could not be loaded.\n");
	// Registered last, so that whoever reaches the tool set through QVToolServices finds its
	// containers and controls built.
	QVToolServices::SetCurrent(this);
}


QVToolState::~QVToolState()
{
	// Unregistered before anything is freed, so that nobody is led to a tool set whose controls
	// are going away.
	QVToolServices::Release(this);
	delete fTextOnCurveControl;
	delete fBitmapControl;
	if (fTools != nullptr) {
		for (int32 i = 0; i < fTools->CountItems(); i++)
			delete fTools->ItemAt(i);
		delete fTools;
	}
	// Entries are null when the factory had no maker for them, which delete accepts.
	for (QVOptionControl* control : fSelectionControls)
		delete control;
	for (QVOptionControl* control : fViewControls)
		delete control;
	delete f3DControl;
}


bool
QVToolState::LoadTools()
{
	// The list must exist before LoadToolsBe, which appends the containers to it.
	fTools = new QVList<QVToolContainer*>(nullptr, 16);
	return LoadToolsBe();
}


void
QVToolState::_Status(const char* text)
{
	if (qv_splash_screen != nullptr)
		qv_splash_screen->SetStatus(text);
}


void
QVToolState::SetIconStrips(const void* off, const void* on)
{
	// Only the addresses are kept, so the pixels must stay in place until other strips or null
	// replace them.
	fOffStrip.store(off);
	fOnStrip.store(on);
}


void
QVToolState::SetLargerIconStrips(const void* off, const void* on, int32 scale)
{
	fLargerOffStrip.store(off);
	fLargerOnStrip.store(on);
	// The scale rises above 1 only with both strips given, so one strip alone counts as none:
	// scale 2 with a null `on` stores 1, and LargerIcon then answers null.
	fLargerScale.store(off != nullptr && on != nullptr && scale > 1 ? scale : 1);
}


const void*
QVToolState::LargerIcon(const void* cell, bool on) const
{
	// A cell is known only by its address, so `on` must be the value that IconFor or IconCell was
	// asked with.
	const auto* strip = static_cast<const uint8*>(on ? fOnStrip.load() : fOffStrip.load());
	const auto* larger = static_cast<const uint8*>(on ? fLargerOnStrip.load()
		: fLargerOffStrip.load());
	const int32 scale = fLargerScale.load();
	const auto* at = static_cast<const uint8*>(cell);
	// Refuses an address outside the sixteen cells or not at the start of one.
	if (strip == nullptr || larger == nullptr || at == nullptr || scale <= 1
		|| at < strip || at >= strip + 16 * kIconCellBytes
		|| (at - strip) % kIconCellBytes != 0)
		return nullptr;
	// Both sides grow, so a cell takes scale * scale times the bytes. Cell 3 starts at byte 6348;
	// at scale 2 its larger drawing starts at 3 * 2116 * 4 = 25392.
	return larger + (at - strip) / kIconCellBytes * kIconCellBytes * scale * scale;
}


const void*
QVToolState::IconCell(int32 cell, bool on) const
{
	const void* strip = on ? fOnStrip.load() : fOffStrip.load();
	if (strip == nullptr || cell < 0 || cell > 15)
		return nullptr;
	return static_cast<const uint8*>(strip) + cell * kIconCellBytes;
}


void
QVToolState::SetSelectionNotifier(SelectionNotifier notifier)
{
	sNotifier.store(notifier);
}


bool
QVToolState::LoadToolsBe()
{
	_Status("Building tools: [Selections]\u2026");
	// The array index is the tool's identifier, which InstantiateInspectorForTool relies on.
	fSelectionControls[0] = QVOptionControlFactory::Make(
		QVOptionControlKind::kNotImplemented, selection_name[0]);
	// Each bitmap selection tool gets its own control, so that the lasso's settings stay apart
	// from the rectangle's.
	for (int32 i = 1; i < 4; i++) {
		fSelectionControls[i] = QVOptionControlFactory::Make(
			QVOptionControlKind::kMarqueeSelection);
	}
	_Status("Building tools: [Viewer]\u2026");
	for (int32 i = 0; i < 2; i++) {
		fViewControls[i] = QVOptionControlFactory::Make(
			QVOptionControlKind::kNotImplemented, viewer_name[i]);
	}
	fTextOnCurveControl = nullptr;
	_Status("Building tools: [Bitmap]\u2026");
	fBitmapControl = QVOptionControlFactory::Make(QVOptionControlKind::kBitmap);
	_Status("Building tools: [3D]\u2026");
	f3DControl = QVOptionControlFactory::Make(QVOptionControlKind::k3D);

	_Status("Building tools: [FreeHand]\u2026");
	QVToolContainer* freeHand = new QVToolContainerVFreeHand();
	_Status("Building tools: [Brush]\u2026");
	QVToolContainer* brush = new QVToolContainerBBrush();
	_Status("Building tools: [Line]\u2026");
	QVToolContainer* line = new QVToolContainerVLine();
	_Status("Building tools: [PolyLine]\u2026");
	QVToolContainer* polyline = new QVToolContainerVPolyLine();
	_Status("Building tools: [Bezier]\u2026");
	QVToolContainer* bezier = new QVToolContainerVBezier();
	_Status("Building tools: [Text]\u2026");
	QVToolContainer* text = new QVToolContainerVText();
	_Status("Building tools: [Rectangle]\u2026");
	QVToolContainer* rectangle = new QVToolContainerVRectangle();
	_Status("Building tools: [RoundRectangle]\u2026");
	QVToolContainer* roundRectangle = new QVToolContainerVRoundRectangle();
	_Status("Building tools: [Ellipse]\u2026");
	QVToolContainer* ellipse = new QVToolContainerVCircle();
	_Status("Building tools: [Arc]\u2026");
	QVToolContainer* arc = new QVToolContainerVArc();
	_Status("Building tools: done.");

	// Identifiers are given by position, so this order must match the enum: freeHand gets 6, text
	// 11 and arc 15. ToolIDFor and IconFor count in this order too.
	QVToolContainer* const containers[] = {freeHand, brush, line, polyline,
		bezier, text, rectangle, roundRectangle, ellipse, arc};
	int32 id = QV_TOOL_FREE_HAND;
	for (QVToolContainer* container : containers) {
		container->SetID(id++);
		fTools->AddItem(container);
	}
	return true;
}


QVToolContainer*
QVToolState::FindTool(int32 id)
{
	if (fTools == nullptr)
		return nullptr;
	for (int32 i = 0; i < fTools->CountItems(); i++) {
		QVToolContainer* container = fTools->ItemAt(i);
		if (container->GetID() == id)
			return container;
	}
	return nullptr;
}


QVToolContainer*
QVToolState::FindTool(const char* type)
{
	if (type == nullptr || fTools == nullptr)
		return nullptr;
	for (int32 i = 0; i < fTools->CountItems(); i++) {
		QVToolContainer* container = fTools->ItemAt(i);
		// strcmp cannot take null, so a container without a type name is passed over. The match is
		// exact, case included.
		if (container->GetType() != nullptr
			&& strcmp(container->GetType(), type) == 0) {
			return container;
		}
	}
	return nullptr;
}


int32
QVToolState::Type2ID(const char* type)
{
	QVToolContainer* container = FindTool(type);
	return container != nullptr ? container->GetID() : -1;
}


qv_tool_behavior
QVToolState::ToolBehavior()
{
	// Read once, so that the range tests and the lookup judge the same tool even if another thread
	// selects a new one meanwhile.
	const int32 id = ToolSelected();
	if (id <= QV_TOOL_CIRCLE_SELECTION)
		return QV_BEHAVIOR_SELECTION;
	if (id <= QV_TOOL_ZOOM)
		return QV_BEHAVIOR_VIEW;
	QVToolContainer* container = FindTool(id);
	return container != nullptr ? container->GetBehavior() : QV_BEHAVIOR_NONE;
}


const char*
QVToolState::ToolSelectedType()
{
	const int32 id = ToolSelected();
	if (id <= QV_TOOL_ZOOM)
		return nullptr;
	QVToolContainer* container = FindTool(id);
	return container != nullptr ? container->GetType() : nullptr;
}


void
QVToolState::SetSelectedTool(int32 id, bool notify)
{
	// The old number is saved before it is overwritten. Selecting the selected tool again makes
	// both fields equal, and going back then changes nothing.
	fPrevious.store(fSelected.load());
	fSelected.store(id);
	// Copied once, so that the null test and the call use the same pointer even if the notifier is
	// replaced in between.
	SelectionNotifier notifier = sNotifier.load();
	if (notify && notifier != nullptr)
		notifier(id);
}


void
QVToolState::SetPreviousSelectedTool(bool notify)
{
	// fPrevious keeps its value, so this is one step back and not a swap: after selecting 5 and
	// then 12, the first call gives 5 and so does a second.
	fSelected.store(fPrevious.load());
	SelectionNotifier notifier = sNotifier.load();
	if (notify && notifier != nullptr)
		notifier(fSelected.load());
}


QVObjectLayer*
QVToolState::InstantiateLayerForTool(int32 number, const char* name)
{
	if (name == nullptr)
		return nullptr;
	QVToolContainer* container = FindTool(ToolSelected());
	return container != nullptr
		? container->GetNewObjectLayer(number, name) : nullptr;
}


QVObjectLayer*
QVToolState::InstantiateLayerForType(const char* type, QVMessage* archive,
	QVEnvelopManager* envelopes)
{
	if (archive == nullptr)
		return nullptr;
	// A null type needs no test here, as FindTool answers null for it.
	QVToolContainer* container = FindTool(type);
	return container != nullptr
		? container->GetNewObjectLayer(archive, envelopes) : nullptr;
}


QVOptionControl*
QVToolState::InstantiateInspectorForTool()
{
	const int32 id = ToolSelected();
	// Both bounds matter because id becomes an array index; a negative number goes on to FindTool,
	// which knows none.
	if (id >= 0 && id <= QV_TOOL_CIRCLE_SELECTION)
		return fSelectionControls[id];
	if (id == QV_TOOL_HAND || id == QV_TOOL_ZOOM)
		return fViewControls[id - QV_TOOL_HAND];
	QVToolContainer* container = FindTool(id);
	return container != nullptr ? container->GetCreationOptionControl()
		: nullptr;
}


QVOptionControl*
QVToolState::InstantiateInspectorForTool(const char* type)
{
	if (type == nullptr)
		return nullptr;
	// These three object types have no drawing tool, so their controls belong to the tool set and
	// are tried before the containers.
	if (strcmp(type, "Text on Bezier") == 0)
		return fTextOnCurveControl;
	if (strcmp(type, "Bitmap") == 0)
		return fBitmapControl;
	if (strcmp(type, "3D object") == 0)
		return f3DControl;
	QVToolContainer* container = FindTool(type);
	return container != nullptr ? container->GetCreationOptionControl()
		: nullptr;
}


QVMessage*
QVToolState::GetOptionMessage()
{
	QVOptionControl* control = InstantiateInspectorForTool();
	return control != nullptr ? control->GetOptionMessage() : nullptr;
}


int32
QVToolState::ToolCountForBehavior(qv_tool_behavior behavior)
{
	if (behavior == QV_BEHAVIOR_SELECTION)
		return 4;
	if (behavior == QV_BEHAVIOR_VIEW)
		return 2;
	int32 count = 0;
	for (int32 i = 0; fTools != nullptr && i < fTools->CountItems(); i++) {
		if (fTools->ItemAt(i)->GetBehavior() == behavior)
			count++;
	}
	return count;
}


int32
QVToolState::ToolIDFor(qv_tool_behavior behavior, int32 index)
{
	// An index out of range gives 0, which is also the vector selection's number, so callers
	// should stay below ToolCountForBehavior.
	if (behavior == QV_BEHAVIOR_SELECTION)
		return index >= 0 && index <= 3 ? index : 0;
	if (behavior == QV_BEHAVIOR_VIEW)
		return index >= 0 && index <= 1 ? index + QV_TOOL_HAND : 0;
	int32 seen = 0;
	for (int32 i = 0; fTools != nullptr && i < fTools->CountItems(); i++) {
		QVToolContainer* container = fTools->ItemAt(i);
		if (container->GetBehavior() != behavior)
			continue;
		// The value before the increment is compared, so it counts the earlier matches: drawing
		// index 0 is tool 6 and index 9 is tool 15.
		if (seen++ == index)
			return container->GetID();
	}
	return 0;
}


const void*
QVToolState::IconFor(qv_tool_behavior behavior, int32 index, bool on)
{
	if (behavior == QV_BEHAVIOR_SELECTION)
		return index >= 0 && index <= 3 ? IconCell(index, on) : nullptr;
	// The view tools use the last two cells, 14 and 15, although their identifiers are 4 and 5.
	if (behavior == QV_BEHAVIOR_VIEW)
		return index >= 0 && index <= 1 ? IconCell(14 + index, on) : nullptr;
	int32 seen = 0;
	for (int32 i = 0; fTools != nullptr && i < fTools->CountItems(); i++) {
		QVToolContainer* container = fTools->ItemAt(i);
		if (container->GetBehavior() != behavior)
			continue;
		if (seen++ == index)
			return container->GetIcon(on);
	}
	return nullptr;
}


const uint8*
QVToolState::ToolCursor()
{
	switch (ToolBehavior()) {
		case QV_BEHAVIOR_SELECTION:
			return qv_tool_cursor(QVToolCursor::kSelection);
		case QV_BEHAVIOR_DRAWING:
			return qv_tool_cursor(QVToolCursor::kCrosshair);
		case QV_BEHAVIOR_VIEW:
			if (ToolSelected() == QV_TOOL_HAND)
				return qv_tool_cursor(QVToolCursor::kHand);
			if (ToolSelected() == QV_TOOL_ZOOM) {
				return qv_tool_cursor(zoomIn.load() ? QVToolCursor::kPlus
					: QVToolCursor::kMinus);
			}
			// Reached when the tool changes between ToolBehavior and the two reads above; null
			// then leaves the cursor alone.
			return nullptr;
		default:
			return nullptr;
	}
}


void
QVToolState::SetCursor(bool platformCursor)
{
	// Stored even while there is no application, so that a later ResetCursor still follows the
	// choice.
	fToolCursor.store(!platformCursor);
	ResetCursor();
}


void
QVToolState::ResetCursor()
{
	if (the_app == nullptr)
		return;
	if (!fToolCursor.load()) {
		the_app->SetCursor(B_HAND_CURSOR);
		return;
	}
	if (const uint8* cursor = ToolCursor())
		the_app->SetCursor(cursor);
}
