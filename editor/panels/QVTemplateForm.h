// The form that the New Document dialog and the template editor share: the
// name, width, height and size rows, a separator and the background choice
// (Transparent, White or Custom with a colour field), and the helpers that
// read and set it.
#ifndef QV_TEMPLATE_FORM_H
#define QV_TEMPLATE_FORM_H

#include "QVColor.h"
#include "SupportDefs.h"

class BHandler;
class QVColorField;
class QVControl;
class QVCycle;
class QVRadioItem;
class QVSpinBox;
class QVStatusText;
class QVString;

struct QVTemplateForm {
	QVString* name = nullptr;
	QVCycle* templates = nullptr;	// only in the New Document dialog
	QVSpinBox* width = nullptr;
	QVSpinBox* height = nullptr;
	QVStatusText* size = nullptr;
	QVColorField* colorField = nullptr;
	QVRadioItem* transparent = nullptr;
	QVRadioItem* white = nullptr;
	QVRadioItem* custom = nullptr;
	float lastSize = -1;

	// The left column; with `withTemplates` a "Template" row holds a
	// pop-up. Every gadget message goes to `target`.
	QVControl* Build(BHandler* target, bool withTemplates);

	// Width and height, truncated toward zero and held to 1..65536.
	int32 Width() const;
	int32 Height() const;
	// Transparent, White or the colour field's colour, by the radio items.
	qv_color Background() const;
	// Selects the radio item of the colour (Custom puts it in the field).
	void SetBackground(qv_color color);
	// Shows width x height x 4 / 1024 with one decimal when it changed.
	void UpdateSize();
};

// The size text of a width and a height: "%.1f" of their KB.
float qv_template_kilobytes(float width, float height);

// The largest size the forms accept.
const int32 kTemplateMaxSide = 65536;

// Whole spin box values within 1..65536 (NaN gives 1).
int32 qv_template_side(float value);

#endif
