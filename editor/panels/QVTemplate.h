// Document templates: a named canvas size with a background colour, as the
// New Document dialog offers them. They live in the editor's preferences as
// one 'docT' message with the repeated fields "dt_name", "dt_width",
// "dt_height" and "dt_color", entry i of each belonging to template i.
#ifndef QV_TEMPLATE_H
#define QV_TEMPLATE_H

#include "QVColor.h"
#include "QVList.h"
#include "SupportDefs.h"

class BMessage;
class QVMessage;

// One template, copied by value; it travels as raw bytes in 'tmpU'.
struct _template {
	char name[65];		// at most 64 bytes of text, NUL-terminated
	int32 width;
	int32 height;
	qv_color color;
};

// The longest name a template keeps, in bytes.
const int32 kTemplateNameBytes = 64;

// The empty record: empty name, 0 by 0, colour all zero.
_template qv_empty_template();
// A record with the name cut to 64 bytes (never inside a UTF-8 character).
_template qv_make_template(const char* name, int32 width, int32 height,
	qv_color color);
// Copies `name` into `out` (65 bytes), cut as above.
void qv_copy_template_name(char* out, const char* name);

// The background colours: Transparent is white with alpha 0.
qv_color qv_template_transparent();
qv_color qv_template_white();

// Appends the seven built-in templates, all White.
void qv_add_builtin_templates(QVList<_template>& list);
// Appends the templates of a 'docT' message, or the built-in ones when the
// message is not a valid template message.
void qv_templates_from_message(const QVMessage& message,
	QVList<_template>& list);
// A 'docT' message holding the list, template by template.
void qv_templates_to_message(const QVList<_template>& list,
	QVMessage* message);

// The record of a 'tmpU' message: only "Template" data of type 'RAWT' and
// exactly the record's size is taken; its name is terminated at byte 64.
bool qv_template_from_update(const BMessage* message, _template* record);

#endif
