// The editor's tool set, one for the application (`qv_toolstate`): the
// sixteen tools by number and their behaviour groups, the selected and the
// previously selected tool, the containers of the ten drawing tools and the
// option controls of the others, the tools' cursors, and the flag that lets
// the tool bar swap tools by modifier keys. It registers itself as the
// objects' tool services while it exists.
//
// No lock guards it: it is read and written from the tool bar, the document
// windows, the inspector and the tool bar's key poller, so every field that
// changes after construction is an atomic.
#ifndef QV_TOOL_STATE_H
#define QV_TOOL_STATE_H

#include <atomic>

#include "QVList.h"
#include "QVToolServices.h"
#include "SupportDefs.h"

class QVEnvelopManager;
class QVMessage;
class QVObjectLayer;
class QVOptionControl;
class QVToolContainer;

typedef int32 qv_tool_behavior;

enum : qv_tool_behavior {
	QV_BEHAVIOR_SELECTION = 0,
	QV_BEHAVIOR_DRAWING = 2,
	QV_BEHAVIOR_VIEW = 3,
	QV_BEHAVIOR_NONE = 5
};

enum : int32 {
	QV_TOOL_VECTOR_SELECTION = 0,
	QV_TOOL_RECT_SELECTION = 1,
	QV_TOOL_LASSO_SELECTION = 2,
	QV_TOOL_CIRCLE_SELECTION = 3,
	QV_TOOL_HAND = 4,
	QV_TOOL_ZOOM = 5,
	QV_TOOL_FREE_HAND = 6,
	QV_TOOL_BRUSH = 7,
	QV_TOOL_LINE = 8,
	QV_TOOL_POLYLINE = 9,
	QV_TOOL_BEZIER = 10,
	QV_TOOL_TEXT = 11,
	QV_TOOL_RECTANGLE = 12,
	QV_TOOL_ROUND_RECTANGLE = 13,
	QV_TOOL_ELLIPSE = 14,
	QV_TOOL_ARC = 15
};

class QVToolState : public QVToolServices {
public:
	// Vector selection selected (and previous), zooming in, swapping
	// authorised; builds the controls and containers.
	QVToolState();
	~QVToolState() override;

	QVToolState(const QVToolState&) = delete;
	QVToolState& operator=(const QVToolState&) = delete;

	bool LoadTools();
	bool LoadToolsBe();

	QVToolContainer* FindTool(int32 id);
	QVToolContainer* FindTool(const char* type);
	// The identifier of the container of that type name; -1 for none.
	int32 Type2ID(const char* type);

	int32 ToolSelected() const { return fSelected.load(); }
	qv_tool_behavior ToolBehavior();
	// The drawing tool's type name (the container's string), or null.
	const char* ToolSelectedType();
	// The selected tool becomes the previous one. With `notify` the tool
	// inspector is told, once there is one to tell.
	void SetSelectedTool(int32 id, bool notify);
	void SetPreviousSelectedTool(bool notify);

	// A new layer of the selected drawing tool, owned by the caller; null
	// for a null name or a tool without a container.
	QVObjectLayer* InstantiateLayerForTool(int32 number, const char* name);
	// A layer rebuilt from its archive by the container of that type name;
	// null for a null archive or a type no tool makes.
	QVObjectLayer* InstantiateLayerForType(const char* type,
		QVMessage* archive, QVEnvelopManager* envelopes);
	// The selected tool's option control (the tool set's or its
	// container's), or null.
	QVOptionControl* InstantiateInspectorForTool();
	// The option control for objects of that type, or null.
	QVOptionControl* InstantiateInspectorForTool(const char* type);
	// The selected tool's control's option message, or null.
	QVMessage* GetOptionMessage() override;

	int32 BehaviorCount() const { return 4; }
	int32 ToolCountForBehavior(qv_tool_behavior behavior);
	int32 ToolIDFor(qv_tool_behavior behavior, int32 index);
	// The tool's 23 x 23 icon in the on or off strip; null while there are
	// no icon strips (they come with the dispatcher), and for indexes that
	// name no tool.
	const void* IconFor(qv_tool_behavior behavior, int32 index, bool on);

	// The dispatcher's two icon strips: the pixels of sixteen 23 x 23
	// cells of 32-bit pixels one under the other (null: none). IconCell
	// answers a cell's first pixel, null without strips or for a cell
	// outside 0 to 15.
	void SetIconStrips(const void* off, const void* on);
	const void* IconCell(int32 cell, bool on) const;
	// The same strips drawn `scale` times larger, for a screen of that
	// scale (null: none). LargerIcon answers the larger drawing of a cell
	// IconFor or IconCell answered, null without larger strips.
	void SetLargerIconStrips(const void* off, const void* on, int32 scale);
	const void* LargerIcon(const void* cell, bool on) const;
	int32 LargerIconScale() const { return fLargerScale.load(); }

	// Who is told (with the tool's number) when a tool is selected with
	// `notify`: the tool inspector, once the shell installs it.
	typedef void (*SelectionNotifier)(int32 tool);
	static void SetSelectionNotifier(SelectionNotifier notifier);

	// True shows the platform's hand cursor, false the selected tool's.
	void SetCursor(bool platformCursor) override;
	// Shows the cursor again as the tool-cursor flag says.
	void ResetCursor();

	bool IsSwapAuthorized() const { return fSwapAuthorized.load(); }
	void SetSwapAuthorized(bool authorized) { fSwapAuthorized.store(authorized); }

	// The selected tool's cursor block (the tool set's static images), or
	// null when its group keeps the cursor as it is.
	const uint8* ToolCursor();
	bool ToolCursorShown() const { return fToolCursor.load(); }

	// True while the zoom tool zooms in; the tool bar's key poller clears
	// it while Shift is held and calls ResetCursor().
	std::atomic<bool> zoomIn;

private:
	void _Status(const char* text);

	std::atomic<int32> fSelected;
	std::atomic<int32> fPrevious;
	QVList<QVToolContainer*>* fTools;
	QVOptionControl* fTextOnCurveControl;
	QVOptionControl* fBitmapControl;
	QVOptionControl* f3DControl;
	QVOptionControl* fSelectionControls[4];
	QVOptionControl* fViewControls[2];
	std::atomic<bool> fToolCursor;
	std::atomic<bool> fSwapAuthorized;
	std::atomic<const void*> fOffStrip;
	std::atomic<const void*> fOnStrip;
	std::atomic<const void*> fLargerOffStrip;
	std::atomic<const void*> fLargerOnStrip;
	std::atomic<int32> fLargerScale;
};

// The application's tool set, made by the dispatcher; null before and
// after.
extern QVToolState* qv_toolstate;

#endif
