// The option control factory and its stand-in controls. A stand-in answers
// the option message of a new control of its kind; an option message of its
// kind loaded into it replaces those settings, so that, as with the real
// controls, what an edited object leaves in it is what the next object of
// the tool gets.
#include "QVOptionControlFactory.h"

#include <atomic>
#include <memory>

#include "QVFiller.h"
#include "QVMessage.h"

namespace {

std::atomic<QVOptionControlMaker> sMaker{nullptr};

const char* const kPaintItems[] = {"Stroke", "Fill", "Stroke_bez",
	"Fill_bez"};

// A fill description of one kind: the kind's coefficient 1, the others 0;
// QV_FILL_NONE gives a switched-off paint.
qv_filler*
new_paint(int32 kind)
{
	qv_filler* filler = new qv_filler();
	filler->color_coef = kind == QV_FILL_COLOR ? 1.0f : 0.0f;
	filler->gradient_coef = kind == QV_FILL_GRADIENT ? 1.0f : 0.0f;
	filler->pattern_coef = kind == QV_FILL_PATTERN ? 1.0f : 0.0f;
	filler->brush_coef = kind == QV_FILL_BRUSH ? 1.0f : 0.0f;
	filler->usable = kind != QV_FILL_NONE;
	return filler;
}

struct KindInfo {
	QVOptionControlKind kind;
	const char* title;
	int32 what;		// -1: the message has no "what"
};

const KindInfo kKinds[] = {
	{QVOptionControlKind::kMarqueeSelection, "Selection", -1},
	{QVOptionControlKind::kBitmap, "Bitmap", 3000},
	{QVOptionControlKind::k3D, "3D", 2000},
	{QVOptionControlKind::kBitmapBrush, "Bitmap brush tool", 1000},
	{QVOptionControlKind::kVectorLine, "Line tool", 0},
	{QVOptionControlKind::kVectorBezier, "Bezier Tool", 1},
	{QVOptionControlKind::kVectorRectangle, "Rectangle Tool", 2},
	{QVOptionControlKind::kVectorCircle, "Circle Tool", 3},
	{QVOptionControlKind::kVectorPolyLine, "Polyline tool", 4},
	{QVOptionControlKind::kVectorArc, "Arc Tool", 5},
	{QVOptionControlKind::kVectorText, "Text Tool", 6},
	{QVOptionControlKind::kVectorFreeHand, "Freehand Tool", 7},
	{QVOptionControlKind::kVectorRoundRect, "Vector round rectangle", 8},
};

const KindInfo*
info_of(QVOptionControlKind kind)
{
	for (const KindInfo& info : kKinds) {
		if (info.kind == kind)
			return &info;
	}
	return nullptr;
}

// The option message of a new control of the kind, its fields in the
// controls' order.
void
add_defaults(QVMessage* message, const KindInfo& info)
{
	const int32 what = info.what;
	switch (info.kind) {
		case QVOptionControlKind::kMarqueeSelection:
			message->AddInt32("feather", 0);
			message->AddBool("antialias", true);
			return;
		case QVOptionControlKind::kBitmap:
			message->AddInt32("what", what);
			message->AddBool("_interpolation", true);
			return;
		case QVOptionControlKind::k3D:
			message->AddInt32("what", what);
			message->AddFloat("_x_env", 0.0f);
			message->AddFloat("_y_env", 0.0f);
			message->AddFloat("_z_env", 0.0f);
			return;
		case QVOptionControlKind::kBitmapBrush:
			message->AddInt32("what", what);
			message->AddPointer("Stroke", new_paint(QV_FILL_BRUSH));
			return;
		case QVOptionControlKind::kVectorText:
			// The font stays the text's own until the font list gives one.
			message->AddBool("Direction", true);
			message->AddInt32("what", what);
			message->AddPointer("Stroke", new_paint(QV_FILL_NONE));
			message->AddPointer("Fill", new_paint(QV_FILL_COLOR));
			message->AddFloat("Width", 1.0f);
			message->AddFloat("FontSize1", 30.0f);
			message->AddFloat("FontSize2", 30.0f);
			message->AddFloat("Spacing", 0.0f);
			message->AddFloat("Shearing", 0.0f);
			message->AddBool("FlipH", false);
			message->AddBool("FlipV", false);
			message->AddPointer("Dash", nullptr);
			return;
		default:
			break;
	}
	// The vector shapes: black stroke, no fill, width 1, butt caps, bevel
	// joins, radii 4 and no dash.
	message->AddInt32("what", what);
	message->AddPointer("Stroke", new_paint(QV_FILL_COLOR));
	if (info.kind != QVOptionControlKind::kVectorLine)
		message->AddPointer("Fill", new_paint(QV_FILL_NONE));
	message->AddFloat("Width", 1.0f);
	switch (info.kind) {
		case QVOptionControlKind::kVectorLine:
		case QVOptionControlKind::kVectorBezier:
		case QVOptionControlKind::kVectorArc:
		case QVOptionControlKind::kVectorFreeHand:
			message->AddInt32("Cap1", 4);
			message->AddInt32("Cap2", 4);
			break;
		case QVOptionControlKind::kVectorRectangle:
			message->AddInt32("Join", 3);
			break;
		case QVOptionControlKind::kVectorPolyLine:
			message->AddInt32("Cap1", 4);
			message->AddInt32("Cap2", 4);
			message->AddInt32("Join", 3);
			break;
		case QVOptionControlKind::kVectorRoundRect:
			message->AddFloat("Rx", 4.0f);
			message->AddFloat("Ry", 4.0f);
			break;
		default:
			break;
	}
	message->AddPointer("Dash", nullptr);
}

// A copy of an option message whose paints are new copies of the source's.
QVMessage*
copy_option_message(const QVMessage& source, uint32 what)
{
	QVMessage* copy = new QVMessage(source);
	copy->what = what;
	for (const char* item : kPaintItems) {
		void* pointer = nullptr;
		for (int32 i = 0; copy->FindPointer(item, i, &pointer); i++) {
			copy->ReplacePointer(item, i,
				new qv_filler(static_cast<qv_filler*>(pointer)));
		}
	}
	return copy;
}

class StandInControl : public QVOptionControl {
public:
	StandInControl(const KindInfo* info, const char* title)
		:
		fInfo(info)
	{
		SetTitle(info != nullptr ? info->title : title);
		SetValid(info != nullptr);
	}

	~StandInControl() override
	{
		if (fLoaded != nullptr)
			QVOptionControl::FreeOptionMessage(fLoaded.release());
	}

	QVMessage* GetOptionMessage() override
	{
		if (fInfo == nullptr)
			return QVOptionControl::GetOptionMessage();
		if (fLoaded != nullptr)
			return copy_option_message(*fLoaded, 'opti');
		QVMessage* message = QVOptionControl::GetOptionMessage();
		add_defaults(message, *fInfo);
		return message;
	}

	void SetOptionMessage(QVMessage* message) override
	{
		// The selection settings are typed in, never loaded; the other kinds
		// take a message of their own kind only.
		int32 what = -1;
		if (fInfo == nullptr || fInfo->what < 0 || message == nullptr
			|| !message->FindInt32("what", &what) || what != fInfo->what) {
			return;
		}
		// The message replaces the settings held so far; its paints are
		// copied, since the caller keeps and frees them.
		QVMessage* copy = copy_option_message(*message, 'opti');
		if (fLoaded != nullptr)
			QVOptionControl::FreeOptionMessage(fLoaded.release());
		fLoaded.reset(copy);
	}

private:
	const KindInfo* fInfo;
	std::unique_ptr<QVMessage> fLoaded;
};

}	// namespace


QVOptionControl*
QVOptionControlFactory::Make(QVOptionControlKind kind, const char* title)
{
	if (QVOptionControlMaker maker = sMaker.load())
		return maker(kind, title);
	return MakeStandIn(kind, title);
}


void
QVOptionControlFactory::SetMaker(QVOptionControlMaker maker)
{
	sMaker.store(maker);
}


QVOptionControl*
QVOptionControlFactory::MakeStandIn(QVOptionControlKind kind,
	const char* title)
{
	return new StandInControl(info_of(kind), title);
}
