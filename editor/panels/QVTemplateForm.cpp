// The shared form of the New Document dialog and the template editor.
#include "QVTemplateForm.h"

#include <cmath>
#include <cstdio>

#include "QVColorField.h"
#include "QVControl.h"
#include "QVCycle.h"
#include "QVLabel.h"
#include "QVRadioArea.h"
#include "QVRadioItem.h"
#include "QVSeparator.h"
#include "QVSpinBox.h"
#include "QVStatusText.h"
#include "QVString.h"
#include "QVPanelLayout.h"
#include "QVTemplate.h"
#include "QVTitleGroup.h"

namespace {

QVSpinBox*
side_box(uint32 what, BHandler* target)
{
	// The limits match those of qv_template_side(), and the message lets the target refresh the
	// size text when a side changes.
	QVSpinBox* box = new QVSpinBox(nullptr, 0);
	box->SetMinValue(1);
	box->SetMaxValue(kTemplateMaxSide);
	box->SetModulaValue(1);
	box->SetMessage(what);
	box->SetTarget(target, nullptr);
	return box;
}


QVRadioItem*
radio(const char* text)
{
	QVRadioItem* item = new QVRadioItem(nullptr, 0);
	item->SetLabel(text, false);
	return item;
}

} // namespace


float
qv_template_kilobytes(float width, float height)
{
	// Worked in float, since the area can pass the int32 range: 65536 by 65536 gives 16777216.
	return width * height * 4 / 1024;
}


int32
qv_template_side(float value)
{
	// Negated so that NaN, for which the comparison is false, ends here too; 0.5 and negative
	// values also give 1.
	if (!(value >= 1))
		return 1;
	// Has to come before the cast, because converting a float outside the int32 range is
	// undefined.
	if (value >= kTemplateMaxSide)
		return kTemplateMaxSide;
	return int32(value);
}


// Creates the gadgets that the other methods use directly, so it must run before them. The caller
// gets the column and puts it into its own layout.
QVControl*
QVTemplateForm::Build(BHandler* target, bool withTemplates)
{
	QVControl* column = new QVControl(nullptr, 0);
	column->SetOrientation(1);

	QVControl* grid = new QVControl(nullptr, 0);
	grid->SetOrientation(1);
	// Children fill the grid in threes: label, gadget, unit. Rows without a unit add an empty
	// control, or the next label would move up into their third column.
	grid->SetColumns(3);
	name = new QVString(nullptr, 0);
	grid->AddChild(qv_panel_label("Name", 2), nullptr);
	grid->AddChild(name, nullptr);
	grid->AddChild(new QVControl(nullptr, 0), nullptr);
	if (withTemplates) {
		templates = new QVCycle(nullptr, 0);
		templates->SetMessage('SELE');
		templates->SetTarget(target, nullptr);
		grid->AddChild(qv_panel_label("Template", 2), nullptr);
		grid->AddChild(templates, nullptr);
		grid->AddChild(new QVControl(nullptr, 0), nullptr);
	}
	width = side_box('WIDT', target);
	height = side_box('HEIG', target);
	size = new QVStatusText(nullptr, 0);
	grid->AddChild(qv_panel_label("Width", 2), nullptr);
	grid->AddChild(width, nullptr);
	grid->AddChild(qv_panel_label("pixels", 1), nullptr);
	grid->AddChild(qv_panel_label("Height", 2), nullptr);
	grid->AddChild(height, nullptr);
	grid->AddChild(qv_panel_label("pixels", 1), nullptr);
	grid->AddChild(qv_panel_label("Size", 2), nullptr);
	grid->AddChild(size, nullptr);
	grid->AddChild(qv_panel_label("KB", 1), nullptr);
	column->AddChild(grid, nullptr);
	column->AddChild(new QVSeparator(nullptr, 0), nullptr);

	QVControl* row = new QVControl(nullptr, 0);
	row->SetWeight(QVPoint<int32>(1, 1));
	row->AddChild(new QVControl(nullptr, 0), nullptr);
	QVTitleGroup* title = new QVTitleGroup(nullptr, 0);
	title->SetLabel("Background", false);
	QVRadioArea* area = new QVRadioArea(nullptr, 0);
	area->SetScanDepth(2);
	area->SetOrientation(0);
	transparent = radio("Transparent");
	white = radio("White");
	custom = radio("Custom:");
	colorField = new QVColorField(nullptr, 0);
	colorField->SetMessage('COLR');
	colorField->SetTarget(target, nullptr);
	colorField->SetColor(qv_color(0, 0, 255, 255), true, false);
	area->AddChild(transparent, nullptr);
	area->AddChild(white, nullptr);
	area->AddChild(custom, nullptr);
	area->AddChild(colorField, nullptr);
	area->AddChild(new QVControl(nullptr, 0), nullptr);
	title->AddChild(area, nullptr);
	row->AddChild(title, nullptr);
	row->AddChild(new QVControl(nullptr, 0), nullptr);
	column->AddChild(row, nullptr);
	return column;
}


int32
QVTemplateForm::Width() const
{
	return qv_template_side(width->Value());
}


int32
QVTemplateForm::Height() const
{
	return qv_template_side(height->Value());
}


qv_color
QVTemplateForm::Background() const
{
	// Custom itself is not asked: whatever is neither Transparent nor White takes the field's
	// colour.
	if (transparent->Value())
		return qv_template_transparent();
	if (white->Value())
		return qv_template_white();
	return colorField->Color();
}


void
QVTemplateForm::SetBackground(qv_color color)
{
	// A Custom colour equal to one of the two presets comes back as that preset's item;
	// Background() still returns the same colour.
	if (color == qv_template_transparent()) {
		transparent->SetValue(true);
	} else if (color == qv_template_white()) {
		white->SetValue(true);
	} else {
		custom->SetValue(true);
		colorField->SetColor(color, true, false);
	}
}


void
QVTemplateForm::UpdateSize()
{
	// Uses the boxes' raw values, not Width() and Height(): 100.5 by 100 shows 39.3, while the
	// truncated 100 by 100 would show 39.1.
	const float kilobytes = qv_template_kilobytes(width->Value(),
		height->Value());
	// lastSize starts at -1, which sides from 1 up cannot give, so the first call writes the text.
	if (kilobytes != lastSize) {
		char text[64];
		snprintf(text, sizeof(text), "%.1f", kilobytes);
		size->SetLabel(text, true);
	}
	lastSize = kilobytes;
}
