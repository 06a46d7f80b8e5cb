// Small icons with alpha are composed once over the background of the
// gadget that shows them, into plain 32-bit bitmaps that are then drawn as
// copies. Per blue, green and red byte the blend is
// (icon × alpha + background × (255 − alpha)) >> 8.
#ifndef QV_PANEL_COMPOSE_H
#define QV_PANEL_COMPOSE_H

#include "QVColor.h"
#include "SupportDefs.h"

class BBitmap;
class QVControl;

// The colour of a toolkit pen.
qv_color qv_panel_pen_color(int32 pen);
// The background that `gadget`'s parent shows: its explicit colour, or its
// pen's colour; pen 0's colour without a parent.
qv_color qv_panel_parent_background(QVControl* gadget);
// Fills every pixel of a 32-bit bitmap with `color`.
void qv_panel_fill(BBitmap* bitmap, qv_color color);
// Blends the 32-bit `icon` over `target` (both of the same size). With
// `grey` the icon's colour is the mean of its red, green and blue. Every
// alpha byte of the result becomes `alpha`.
void qv_panel_blend(BBitmap* target, const BBitmap* icon, bool grey,
	uint8 alpha);
// Copies a `width` × `height` block of 32-bit pixels, row y starting at
// pixels[y * stride + offset], into a bitmap of that size.
void qv_panel_copy_pixels(BBitmap* bitmap, const uint32* pixels, int32 width,
	int32 height, uint32 offset, uint32 stride);

#endif
