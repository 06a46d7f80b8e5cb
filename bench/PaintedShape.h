// Paints a shape object of the benchmarks' documents: the drawing tools
// make their shapes with the tool set's options, which give a shape made
// outside the program no stroke and no fill, so that it has no pixels.
#ifndef BENCH_PAINTED_SHAPE_H
#define BENCH_PAINTED_SHAPE_H

#include "QVMessage.h"
#include "QVObjectLayer.h"
#include "QVOptionControl.h"
#include "QVRasterLayer.h"
#include "QVUtilities.h"

// A dark stroke 2 wide and a fill of a colour taken from `seed`,
// translucent when `alpha` is below 255.
inline void
PaintShape(QVObjectLayer* object, int32 seed, uint8 alpha)
{
	QVRasterLayer* shape = dynamic_cast<QVRasterLayer*>(object);
	if (shape == nullptr)
		return;
	attributes record[2];
	qv_init_attributes(record);
	record[0].width = 2;
	record[0].stroke_color_flag = QV_PAINT_COLOR;
	record[0].stroke_color = qv_color(20, 20, 40, 255);
	record[0].fill_color_flag = QV_PAINT_COLOR;
	record[0].fill_color = qv_color(uint8(seed * 37), uint8(seed * 91 + 40),
		uint8(255 - seed * 23), alpha);
	QVMessage* message = new QVMessage('sOPT');
	shape->FillWithAttributes(message, record);
	shape->MessageReceived(message);
	QVOptionControl::FreeOptionMessage(message);
}

#endif
