// The vector object's settings: the attributes record, the option message of
// each kind and the messages 'gOPT' (report) and 'sOPT' (apply).
#include "QVRasterLayer.h"

#include <cstring>

#include "QVFiller.h"
#include "QVGradient.h"
#include "QVGradientContainer.h"
#include "QVMessage.h"
#include "QVOptionControl.h"
#include "QVToolServices.h"
#include "QVVectorEntity.h"
#include "QVVectorText.h"

namespace {

// One paint (stroke or fill) of a record.
struct Paint {
	// Each member points into one attributes record, so reading or writing through a Paint works
	// on the record itself. The record has to outlive the Paint, and one pair of helpers can serve
	// stroke and fill alike.
	qv_color* color;
	char* path;
	double* alpha;
	bool* locked;
	QVGradientContainer** gradient;
	int16* kind;
};

Paint
stroke_of(attributes* record)
{
	return Paint{&record->stroke_color, record->stroke_pattern_name,
		&record->stroke_pattern_alpha, &record->stroke_pattern_lock,
		&record->stroke_gradient, &record->stroke_color_flag};
}

Paint
fill_of(attributes* record)
{
	return Paint{&record->fill_color, record->fill_pattern_name,
		&record->fill_pattern_alpha, &record->fill_pattern_lock,
		&record->fill_gradient, &record->fill_color_flag};
}

// Spreads the record's single kind over the filler's coefficients: a gradient paint gives color 0,
// gradient 1, pattern 0, brush 0. Color, pattern and gradient are stored whatever the kind, so
// settings not in use survive the trip through the message. The new filler is not deleted here;
// the message carries its address to the reader.
void
add_paint(QVMessage* message, const char* name, const Paint& paint)
{
	qv_filler* filler = new qv_filler();
	const int16 kind = *paint.kind;
	filler->color_coef = kind == QV_PAINT_COLOR ? 1.0f : 0.0f;
	filler->gradient_coef = kind == QV_PAINT_GRADIENT ? 1.0f : 0.0f;
	filler->pattern_coef = kind == QV_PAINT_PATTERN ? 1.0f : 0.0f;
	filler->brush_coef = 0.0f;
	if (kind == QV_PAINT_OFF || kind == QV_PAINT_NONE)
		filler->usable = false;
	// Told apart from a switched-off paint, so that it comes back as it went.
	filler->absent = kind == QV_PAINT_NONE;
	filler->SetColor(*paint.color);
	qv_pattern pattern;
	pattern.SetPathName(paint.path);
	pattern.SetPatternAlpha(float(*paint.alpha));
	pattern.SetLockedPosition(*paint.locked);
	filler->SetPattern(&pattern);
	filler->SetGradient(*paint.gradient);
	message->AddPointer(name, filler);
}

// The reverse of add_paint. A missing or null item returns before anything is written, which lets
// a partial message keep the record's own paint. The gradient pointer stored here is later entered
// in fGradients by _SetShapeAttributes when the record goes to a shape.
void
read_paint(QVMessage* message, const char* name, const Paint& paint)
{
	void* pointer = nullptr;
	if (!message->FindPointer(name, &pointer) || pointer == nullptr)
		return;
	qv_filler* filler = static_cast<qv_filler*>(pointer);
	*paint.color = filler->GetColor();
	char path[qv_pattern::kPathSize];
	filler->GetPatternPointer()->GetPathName(path);
	QVCopyName(paint.path, path, 1024);
	*paint.alpha = filler->GetPatternPointer()->GetPatternAlpha();
	*paint.locked = filler->GetPatternPointer()->GetLockedPosition();
	*paint.gradient = filler->GetGradientCopyPointer();
	// The tests run in order and a later match wins. A coefficient counts only at exactly 1, so a
	// filler with color 0.5 and pattern 0.5 keeps the record's former kind.
	if (filler->color_coef == 1.0f)
		*paint.kind = QV_PAINT_COLOR;
	if (filler->gradient_coef == 1.0f)
		*paint.kind = QV_PAINT_GRADIENT;
	if (filler->pattern_coef == 1.0f)
		*paint.kind = QV_PAINT_PATTERN;
	// The record has no kind for a brush, so such a paint is read as none.
	if (filler->brush_coef == 1.0f)
		*paint.kind = QV_PAINT_NONE;
	// Has to come last: an unusable filler overrides whatever kind the coefficients chose.
	if (!filler->usable)
		*paint.kind = filler->absent ? QV_PAINT_NONE : QV_PAINT_OFF;
}

// Messages carry floats while the record holds doubles, hence the detour through a local. A
// missing item leaves the field alone.
void
read_float(QVMessage* message, const char* name, double* field)
{
	float value;
	if (message->FindFloat(name, &value))
		*field = value;
}

// Unlike read_paint, this takes over a null pointer too: a null "Dash" item clears the dash, while
// a missing one keeps it.
void
read_dash(QVMessage* message, const char* name, QVDash** field)
{
	void* pointer = nullptr;
	if (message->FindPointer(name, &pointer))
		*field = static_cast<QVDash*>(pointer);
}

// The gradient is reached through its container, so it is deleted first.
void
delete_container(QVGradientContainer* container)
{
	if (container == nullptr)
		return;
	delete container->GetGradient();
	delete container;
}

}	// namespace


// Expects an array of two records, not one. Both are filled because the text-on-curve kind uses
// the second, and because the gradient bookkeeping compares the pointers of both; zeroing makes
// these null until a shape fills them in.
void
qv_init_attributes(attributes* record)
{
	for (int32 i = 0; i < 2; i++) {
		attributes& each = record[i];
		// Must precede the defaults below, which it would otherwise wipe out.
		memset(static_cast<void*>(&each), 0, sizeof(each));
		each.stroke_pattern_alpha = 255.0;
		each.fill_pattern_alpha = 255.0;
		each.stroke_color_flag = QV_PAINT_NONE;
		each.fill_color_flag = QV_PAINT_NONE;
		each.direction = true;
	}
}


void
QVRasterLayer::GetAttributesFromPanel(attributes* record)
{
	// The drawing tools' options come from the tool set. Without a tool set,
	// or when its tool has no options, the record stays as it is.
	QVToolServices* tools = QVToolServices::Current();
	if (tools == nullptr || record == nullptr)
		return;
	QVMessage* message = tools->GetOptionMessage();
	// Also changes nothing when the tool's message is for another kind of object than fKind.
	ExtractAttributes(message, record);
	QVOptionControl::FreeOptionMessage(message);
}


void
QVRasterLayer::FillWithAttributes(QVMessage* message, attributes* record)
{
	if (message == nullptr || record == nullptr)
		return;
	// The caller's message is reused as the answer, so whatever it held goes first.
	message->MakeEmpty();
	// This is an item named "what", separate from the message's own what code. It is written
	// before the range check, so an unknown kind yields a message holding nothing but its number.
	message->AddInt32("what", fKind);
	if (fKind < 0 || fKind > QV_VECTOR_TEXT_BEZIER)
		return;
	// QV_VECTOR_TEXT_BEZIER uses both records: record[1] supplies the plain items and record[0]
	// those ending in "_bez". With widths of 5 in record[0] and 2 in record[1], "Width" is 2 and
	// "Width_bez" is 5. For other kinds both names refer to record[0].
	attributes* paints = fKind == QV_VECTOR_TEXT_BEZIER ? record + 1 : record;
	attributes& main = record[0];
	add_paint(message, "Stroke", stroke_of(paints));
	if (fKind != QV_VECTOR_LINE)
		add_paint(message, "Fill", fill_of(paints));
	message->AddFloat("Width", float(paints->width));
	switch (fKind) {
		case QV_VECTOR_LINE:
		case QV_VECTOR_BEZIER:
		case QV_VECTOR_ARC:
		case QV_VECTOR_FREEHAND:
			message->AddInt32("Cap1", main.first_cap);
			message->AddInt32("Cap2", main.last_cap);
			break;
		case QV_VECTOR_RECTANGLE:
			message->AddInt32("Join", main.join);
			break;
		case QV_VECTOR_POLYLINE:
			message->AddInt32("Cap1", main.first_cap);
			message->AddInt32("Cap2", main.last_cap);
			message->AddInt32("Join", main.join);
			break;
		case QV_VECTOR_ROUNDRECT:
			message->AddFloat("Rx", float(main.rx));
			message->AddFloat("Ry", float(main.ry));
			break;
		default:
			break;
	}
	// Added even when null, so that the reader can tell "no dash" from an item that was left out.
	message->AddPointer("Dash", paints->dash);
	if (fKind == QV_VECTOR_TEXT || fKind == QV_VECTOR_TEXT_BEZIER) {
		message->AddBool("FlipH", main.flip_h);
		message->AddBool("FlipV", main.flip_v);
		message->AddString("FontPathName", main.font);
		message->AddFloat("FontSize1", float(main.size_h));
		message->AddFloat("FontSize2", float(main.size_v));
	}
	if (fKind == QV_VECTOR_TEXT) {
		message->AddFloat("Spacing", float(main.spacing));
		message->AddFloat("Shearing", float(main.shearing));
		message->AddBool("Direction", main.direction);
	}
	if (fKind == QV_VECTOR_TEXT_BEZIER) {
		add_paint(message, "Stroke_bez", stroke_of(&main));
		add_paint(message, "Fill_bez", fill_of(&main));
		message->AddFloat("Width_bez", float(main.width));
		message->AddInt32("Cap1_bez", main.first_cap);
		message->AddInt32("Cap2_bez", main.last_cap);
		message->AddPointer("Dash_bez", main.dash);
	}
}


void
QVRasterLayer::ExtractAttributes(QVMessage* message, attributes* record)
{
	int32 kind = -1;
	// The kind must match before any field is touched, since it decides which items are read and
	// which of the two records they go to.
	if (message == nullptr || record == nullptr
		|| !message->FindInt32("what", &kind) || kind != fKind || kind < 0
		|| kind > QV_VECTOR_TEXT_BEZIER) {
		return;
	}
	attributes& main = record[0];
	attributes* paints = kind == QV_VECTOR_TEXT_BEZIER ? record + 1 : record;
	read_paint(message, "Stroke", stroke_of(paints));
	// A line's message has no "Fill" item, so the flag is set here instead of keeping an old
	// value.
	if (kind == QV_VECTOR_LINE)
		main.fill_color_flag = QV_PAINT_NONE;
	else
		read_paint(message, "Fill", fill_of(paints));
	read_float(message, "Width", &paints->width);
	read_dash(message, "Dash", &paints->dash);
	// No item carries a miter limit. Likewise, the cases below put constants into the caps and
	// joins their kind has no items for, replacing what the record held.
	main.miter_limit = 2.0;
	switch (kind) {
		case QV_VECTOR_LINE:
		case QV_VECTOR_BEZIER:
		case QV_VECTOR_ARC:
		case QV_VECTOR_FREEHAND:
			message->FindInt32("Cap1", &main.first_cap);
			message->FindInt32("Cap2", &main.last_cap);
			main.join = 3;
			break;
		case QV_VECTOR_RECTANGLE:
			message->FindInt32("Join", &main.join);
			main.first_cap = main.last_cap = 4;
			break;
		case QV_VECTOR_ELLIPSE:
			main.first_cap = main.last_cap = 4;
			main.join = 3;
			break;
		case QV_VECTOR_POLYLINE:
			message->FindInt32("Cap1", &main.first_cap);
			message->FindInt32("Cap2", &main.last_cap);
			message->FindInt32("Join", &main.join);
			break;
		case QV_VECTOR_TEXT:
			main.first_cap = main.last_cap = 4;
			main.join = 3;
			break;
		case QV_VECTOR_ROUNDRECT:
			read_float(message, "Rx", &main.rx);
			read_float(message, "Ry", &main.ry);
			main.first_cap = main.last_cap = 4;
			main.join = 3;
			break;
		// Caps, join, font, flips and sizes go to record[0] for this kind; record[1] receives
		// paints, width and dash only.
		case QV_VECTOR_TEXT_BEZIER:
			message->FindInt32("Cap1_bez", &main.first_cap);
			message->FindInt32("Cap2_bez", &main.last_cap);
			main.join = 3;
			break;
	}
	if (kind == QV_VECTOR_TEXT || kind == QV_VECTOR_TEXT_BEZIER) {
		message->FindBool("FlipH", &main.flip_h);
		message->FindBool("FlipV", &main.flip_v);
		const char* font = nullptr;
		// Cut to the record's 1,023 characters, always terminated.
		if (message->FindString("FontPathName", &font))
			QVCopyName(main.font, font, sizeof(main.font));
		read_float(message, "FontSize1", &main.size_h);
		read_float(message, "FontSize2", &main.size_v);
	}
	if (kind == QV_VECTOR_TEXT) {
		read_float(message, "Spacing", &main.spacing);
		read_float(message, "Shearing", &main.shearing);
		message->FindBool("Direction", &main.direction);
	}
	if (kind == QV_VECTOR_TEXT_BEZIER) {
		read_paint(message, "Stroke_bez", stroke_of(&main));
		read_paint(message, "Fill_bez", fill_of(&main));
		read_float(message, "Width_bez", &main.width);
		read_dash(message, "Dash_bez", &main.dash);
	}
}


void
QVRasterLayer::_SetShapeAttributes(attributes* record)
{
	if (fEntity == nullptr)
		return;
	attributes* both = record;
	// Containers are listed before the shape gets them, so that each one can be found and freed
	// later. The IndexOf test matters because an unchanged gradient comes back with the same
	// pointer: listed twice, it would be deleted twice.
	const QVGradientContainer* handed[4] = {both[0].stroke_gradient,
		both[0].fill_gradient, both[1].stroke_gradient, both[1].fill_gradient};
	for (const QVGradientContainer* container : handed) {
		if (container != nullptr && fGradients.IndexOf(
				const_cast<QVGradientContainer*>(container)) < 0) {
			fGradients.AddItem(const_cast<QVGradientContainer*>(container));
		}
	}
	// The shape must hold the new record before the release below. In the other order the new
	// gradients would look unused and be deleted.
	fEntity->setAttributes(record);
	_ReleaseUnusedGradients();
}


void
QVRasterLayer::_ReleaseUnusedGradients()
{
	// The shape borrows the gradients it is given: this object keeps the
	// copies it handed over and releases those the shape no longer uses.
	attributes now[2];
	// Without an entity the record keeps its null pointers, so every container in the list is
	// released.
	qv_init_attributes(now);
	if (fEntity != nullptr)
		fEntity->getAttributes(now);
	// Runs backwards because removing an item shifts those after it. With A, B, C listed and only
	// B in use, C goes at index 2, B stays, and A goes at index 0.
	for (int32 i = fGradients.CountItems() - 1; i >= 0; i--) {
		QVGradientContainer* container = fGradients.ItemAt(i);
		if (container == now[0].stroke_gradient
			|| container == now[0].fill_gradient
			|| container == now[1].stroke_gradient
			|| container == now[1].fill_gradient) {
			continue;
		}
		fGradients.RemoveItem(i);
		delete_container(container);
	}
}


// Frees every container without asking the shape, which must not use its gradients afterwards.
void
QVRasterLayer::_FreeGradients()
{
	while (fGradients.CountItems() > 0)
		delete_container(fGradients.RemoveItem(fGradients.CountItems() - 1));
}


void
QVRasterLayer::MessageReceived(QVMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		// The report is written into the request itself; the sender reads the answer from the
		// message it sent.
		case 'gOPT':
		{
			if (fEntity == nullptr)
				return;
			attributes record[2];
			qv_init_attributes(record);
			fEntity->getAttributes(record);
			FillWithAttributes(message, record);
			return;
		}
		case 'sOPT':
		{
			int32 kind = -1;
			if (fEntity == nullptr || !message->FindInt32("what", &kind)
				|| kind != fKind) {
				// An option message of another kind changes nothing.
				return;
			}
			attributes record[2];
			qv_init_attributes(record);
			// Loads the current values first, so that the message only has to override some of
			// them.
			fEntity->getAttributes(record);
			if (fKind == QV_VECTOR_TEXT) {
				QVVectorText* text = dynamic_cast<QVVectorText*>(fEntity);
				if (text != nullptr)
					text->setWriteMode(false);
			}
			// Items the message lacks keep the shape's values.
			ExtractAttributes(message, record);
			_SetShapeAttributes(record);
			cur_sketcher.SetBuffer(&fBitmap);
			ResetBoundingBox(true);
			// Sent last, when the shape already has its new attributes.
			BroadcastMessage('lUTN');
			return;
		}
		default:
			QVObjectLayer::MessageReceived(message);
	}
}
