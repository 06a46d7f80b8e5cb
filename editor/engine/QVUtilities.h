// What every vector entity keeps its geometry and stroke paint in: growable
// arrays of points and of segments joining two points by index, the stroke
// paint record of a segment with its animatable envelopes, the attribute and
// dimension records exchanged with the tool panels, a few plane-geometry
// helpers and the archived form of points and segments.
//
// Archive keys of the points: "pt_nbr", then "pt_x" and "pt_y" once per
// point. Of the segments: "seg_nbr", then per segment "seg_begPt",
// "seg_endPt", "seg_color_flag", "seg_color", "seg_pattern_name",
// "seg_pattern_alpha", "seg_pattern_lock", "stroke_pattern_buffer" (once per
// pattern and save), "stroke_gradient", "seg_width" and "seg_dash".
#ifndef QV_UTILITIES_H
#define QV_UTILITIES_H

#include "QVColor.h"
#include "QVList.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "SupportDefs.h"

class QVDash;
class QVEnvelopBool;
class QVEnvelopColor;
class QVEnvelopDouble;
class QVEnvelopManager;
class QVFontData;
class QVGradientContainer;
class QVMessage;

// Paint kinds of a stroke, a fill or a text outline.
enum {
	QV_PAINT_OFF = 0,		// nothing painted; the data stay and are archived
	QV_PAINT_COLOR = 1,
	QV_PAINT_NONE = 2,		// no paint of this kind at all; only the flag is archived
	QV_PAINT_PATTERN = 3,
	QV_PAINT_GRADIENT = 4
};

// Growable array of points; items is null while the capacity is 0.
struct pt_cont {
	QVPoint<double>* items;
	int32 count;
	int32 capacity;
};

// The stroke paint of a segment. Allocated raw by QVSegAttAlloc, which
// fills the three envelopes; the caller sets the other fields. Gradient
// containers and dashes are borrowed.
struct seg_att {
	int16 color_flag;
	QVEnvelopColor* color;				// "stroke_color"
	char pattern_name[1024];
	QVEnvelopDouble* pattern_alpha;		// "stroke_pattern_alpha", 0 to 255
	bool pattern_lock;
	QVGradientContainer* gradient;
	QVEnvelopDouble* width;				// "width"
	QVDash* dash;						// an entry of TabDash; null is solid
};

// One segment: two indexes into the entity's point array and its paint.
struct seg_rec {
	int32 begin;
	int32 end;
	int16 reserved;
	seg_att* att;
};

// Growable array of segments. The first record's seg_att belongs to the
// list; later records normally point at that same record. A list read from
// an archive gives every record a seg_att of its own (sharing the first
// one's envelopes, and one gradient container among records that stored the
// same gradient) and owns the gradient containers it made, each listed once;
// both go with the list.
struct seg_cont {
	seg_rec* items;
	int32 count;
	int32 capacity;
	QVList<QVGradientContainer*>* made_gradients;
};

struct ind_cont {
	int32* items;
	int32 count;
	int32 capacity;
};

// Attributes of a text entity.
struct text_att {
	QVEnvelopDouble* size_h;			// "fsize_h"
	QVEnvelopDouble* size_v;			// "fsize_v"
	double break_rotation;
	QVEnvelopBool* flip_h;				// "flip_h"
	QVEnvelopBool* flip_v;				// "flip_v"
	bool direction;						// true: horizontal
	QVEnvelopDouble* spacing;			// "spacing"
	QVEnvelopDouble* shearing;			// "shearing"
	QVFontData* font;
	seg_att outline;
	int16 fill_color_flag;
	QVEnvelopColor* fill_color;			// "fill_color"
	char fill_pattern_name[256];
	QVEnvelopDouble* fill_pattern_alpha;	// "fill_pattern_alpha"
	bool fill_pattern_lock;
	QVGradientContainer* fill_gradient;
};

// The attribute set of an entity or a selection, shown and edited by the
// tool panels. A "multiple" flag means the selection mixes several values.
struct attributes {
	qv_color stroke_color;
	char stroke_pattern_name[1024];
	double stroke_pattern_alpha;
	bool stroke_pattern_lock;
	QVGradientContainer* stroke_gradient;
	int16 stroke_color_flag;
	bool stroke_multiple;
	double width;
	bool width_multiple;
	QVDash* dash;
	bool dash_multiple;
	qv_color fill_color;
	char fill_pattern_name[1024];
	double fill_pattern_alpha;
	bool fill_pattern_lock;
	QVGradientContainer* fill_gradient;
	int16 fill_color_flag;
	bool fill_multiple;
	int32 join;
	int32 first_cap;
	int32 last_cap;
	double miter_limit;
	double rx;
	double ry;
	char font[1024];
	double size_h;
	double size_v;
	bool flip_h;
	bool flip_v;
	bool direction;
	double spacing;
	double shearing;
};

// Kinds of a dimensions record.
enum {
	QV_DIMENSIONS_BOX = 0,
	QV_DIMENSIONS_SEGMENT = 1,	// start, start x + length, start y + angle
	QV_DIMENSIONS_MERGED = 3
};

struct dimensions {
	double left;
	double top;
	double right;
	double bottom;
	int16 kind;
};

// Containers. Item accessors do not check the index.
void QVPtListSetCapacity(pt_cont* list, int n);
void QVPtListExtendIfNecessary(pt_cont* list, int k);
QVPoint<double>* QVPtListItem(pt_cont* list, int32 i);
void QVIndListSetCapacity(ind_cont* list, int n);
void QVSegListSetCapacity(seg_cont* list, int n);
void QVSegListExtendIfNecessary(seg_cont* list, int k);
seg_rec* QVSegListItem(seg_cont* list, int32 i);
void QVSegListCopy(seg_cont* destination, seg_cont* source, int32 id,
	QVEnvelopManager* manager);
void QVSegListFree(seg_cont* list, int32 id, QVEnvelopManager* manager);
// Frees a point or index array; the container becomes empty.
void QVPtListFree(pt_cont* list);

// Attribute records.
seg_att* QVSegAttAlloc(int32 id, QVEnvelopManager* manager);
seg_att* QVSegAttAllocAndCopy(seg_att* source);
void QVSegAttFree(seg_att* att, int32 id, QVEnvelopManager* manager);
text_att* QVTextAttAlloc(int32 id, QVEnvelopManager* manager);
void QVTextAttFree(text_att* att, int32 id, QVEnvelopManager* manager);

// Selection merging.
void QVMergeDimensions(dimensions* a, dimensions* b);
bool QVMergeAttributes(attributes* a, attributes* b);
bool QVAttributesIsMultiple(attributes* a);

// Geometry.
void QVPointOnSeg(QVPoint<double>* a, QVPoint<double>* b, QVPoint<double>* p);
double QVSegPtDist(QVPoint<double>* a, QVPoint<double>* b, QVPoint<double>* p);
bool QVSegIntersect(QVPoint<double>* a, QVPoint<double>* b, QVPoint<double>* c,
	QVPoint<double>* d, QVPoint<double>* out);
// A positive angle turns counter-clockwise on screen (y grows downwards).
void rotatePt(QVPoint<double>* p, double angle, QVPoint<double>* centre);
void makeBoundsFromRotatedRect(QVRect<double>* r, double angle,
	QVPoint<double>* centre);
char* strsave(const char* s);
// Copies at most size - 1 bytes of a possibly null text and terminates it.
void QVCopyName(char* target, const char* source, size_t size);

// Archive.
void QVWritePtCont(QVMessage* archive, pt_cont* list);
void QVReadPtCont(QVMessage* archive, pt_cont* list);
void QVWriteSegCont(QVMessage* archive, seg_cont* list);
void QVReadSegCont(QVMessage* archive, seg_cont* list, int32 id,
	QVEnvelopManager* manager);
// True when every segment joins two existing points.
bool QVSegContIndexesValid(seg_cont* segments, pt_cont* points);

// Registers a shared pattern under `name`: the picture file of that path,
// else the nested pattern archive `bufferKey` (item 0) when present.
void QVRegisterPattern(QVMessage* archive, const char* name,
	const char* bufferKey);
// Adds the nested archive of the roster's pattern `name` under `key` when
// the roster holds it and it is not yet saved in this save.
void QVWritePatternBuffer(QVMessage* archive, const char* name,
	const char* key);
// Adds the nested archive of a gradient container (a default one for null).
void QVWriteGradient(QVMessage* archive, const char* key,
	QVGradientContainer* gradient);
// Adds the nested archive of an envelope.
void QVWriteEnvelop(QVMessage* archive, const char* key, class QVEnvelop* envelope);
// Makes a colour or double envelope from item `index` of a nested archive,
// or null when the item is absent; an envelope read without any key gets
// `fallback` at its current frame, so that its value can always be read.
QVEnvelopColor* QVReadColorEnvelop(QVMessage* archive, const char* key,
	int32 index, int32 id, qv_color fallback);
QVEnvelopDouble* QVReadDoubleEnvelop(QVMessage* archive, const char* key,
	int32 index, int32 id, double fallback);
// Registers with the manager when there is one.
void QVRegisterEnvelop(QVEnvelopManager* manager, class QVEnvelop* envelope);
// Unregisters and deletes an envelope; nothing for null.
void QVDropEnvelop(QVEnvelopManager* manager, class QVEnvelop* envelope);

#endif
