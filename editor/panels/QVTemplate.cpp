// Template records, the built-in templates and their storage message.
#include "QVTemplate.h"

#include <cstring>

#include "Message.h"
#include "QVMessage.h"

namespace {

const struct {
	const char* name;
	int32 width;
	int32 height;
} kBuiltIns[] = {
	{"Standard Web Banner (468x60)", 468, 60},
	{"Small Web Banner (234x36)", 234, 36},
	{"Long Web Banner (512x60)", 512, 60},
	{"Square Web Banner (100x100)", 100, 100},
	{"Square Web Button (32x32)", 32, 32},
	// Wider than its name says, as the editor has always made it.
	{"Proportional wallpaper (130x120)", 160, 120},
	{"Max Small Monitor (610x300)", 610, 300},
};

} // namespace


void
qv_copy_template_name(char* out, const char* name)
{
	if (name == nullptr)
		name = "";
	// Looks at no more than 65 bytes, which is enough to tell a name that fits from one that is
	// too long, however long the rest is.
	size_t length = strnlen(name, kTemplateNameBytes + 1);
	// With 63 ASCII bytes followed by a two-byte character the length is 65; it drops to 64,
	// name[64] is a continuation byte, so it drops to 63, where the lead byte stops the loop and
	// the whole character is left out.
	if (length > size_t(kTemplateNameBytes)) {
		length = kTemplateNameBytes;
		// Back up over continuation bytes so that no character is split.
		while (length > 0 && (uint8(name[length]) & 0xC0) == 0x80)
			length--;
	}
	memcpy(out, name, length);
	out[length] = '\0';
}


_template
qv_empty_template()
{
	// Value-initialised: every byte of the name and the colour is zero.
	_template record{};
	return record;
}


_template
qv_make_template(const char* name, int32 width, int32 height, qv_color color)
{
	// Starting from the empty record keeps the bytes behind a short name zero; the template editor
	// sends the whole struct as raw bytes.
	_template record = qv_empty_template();
	qv_copy_template_name(record.name, name);
	record.width = width;
	record.height = height;
	record.color = color;
	return record;
}


qv_color
qv_template_transparent()
{
	return qv_color(255, 255, 255, 0);
}


qv_color
qv_template_white()
{
	return qv_color(255, 255, 255, 255);
}


void
qv_add_builtin_templates(QVList<_template>& list)
{
	for (const auto& entry : kBuiltIns) {
		list.AddItem(qv_make_template(entry.name, entry.width, entry.height,
			qv_template_white()));
	}
}


void
qv_templates_from_message(const QVMessage& message, QVList<_template>& list)
{
	uint32 type = 0;
	int32 names = 0, widths = 0, heights = 0;
	// Entries are matched by index, so the three counts must agree: 3 names with 2 widths fail.
	// Colours are not counted, so a message without them still passes.
	const bool valid = message.what == 'docT'
		&& message.GetInfo("dt_name", &type, &names)
		&& message.GetInfo("dt_width", &type, &widths)
		&& message.GetInfo("dt_height", &type, &heights)
		&& names > 0 && names == widths && names == heights;
	if (!valid) {
		qv_add_builtin_templates(list);
		return;
	}
	const char* name = nullptr;
	for (int32 i = 0; message.FindString("dt_name", i, &name); i++) {
		int32 width = 468;
		int32 height = 60;
		qv_color color = qv_template_white();
		message.FindInt32("dt_width", i, &width);
		message.FindInt32("dt_height", i, &height);
		message.FindColor("dt_color", i, &color);
		list.AddItem(qv_make_template(name, width, height, color));
	}
}


void
qv_templates_to_message(const QVList<_template>& list, QVMessage* message)
{
	if (message == nullptr)
		return;
	*message = QVMessage('docT');
	// An empty list leaves a message without names, which qv_templates_from_message() turns into
	// the built-in templates, not into an empty list.
	for (int32 i = 0; i < list.CountItems(); i++) {
		const _template record = list.ItemAt(i);
		char name[kTemplateNameBytes + 1];
		qv_copy_template_name(name, record.name);
		message->AddString("dt_name", name);
		message->AddInt32("dt_width", record.width);
		message->AddInt32("dt_height", record.height);
		message->AddColor("dt_color", &record.color);
	}
}


bool
qv_template_from_update(const BMessage* message, _template* record)
{
	if (message == nullptr || record == nullptr)
		return false;
	const void* data = nullptr;
	ssize_t size = 0;
	// The data is a memory image of the struct, so sender and receiver must share its layout. When
	// a check fails, the caller's record stays untouched.
	if (message->FindData("Template", 'RAWT', &data, &size) != B_OK
		|| size != ssize_t(sizeof(_template)) || data == nullptr)
		return false;
	memcpy(record, data, sizeof(_template));
	record->name[kTemplateNameBytes] = '\0';
	return true;
}
