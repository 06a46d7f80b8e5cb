// The New Document dialog's templates: the preferences' flattened 'docT'
// message, and the same bytes as the record of a template editor's 'tmpU'.
#include <cstring>

#include "FuzzArchive.h"
#include "Message.h"
#include "QVTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size > 65536)
		return 0;
	BMessage update('tmpU');
	update.AddData("Template", 'RAWT', data, ssize_t(size));
	_template record;
	if (qv_template_from_update(&update, &record)
		&& strlen(record.name) > size_t(kTemplateNameBytes))
		__builtin_trap();

	return fuzz_archive(data, size, [](QVMessage* message) {
		message->what = 'docT';
		QVList<_template> list(qv_empty_template(), 16);
		qv_templates_from_message(*message, list);
		// What was loaded stores and loads back to the same list (an empty
		// one, when no name could be read, comes back as the built-ins).
		QVMessage stored;
		qv_templates_to_message(list, &stored);
		QVList<_template> again(qv_empty_template(), 16);
		qv_templates_from_message(stored, again);
		if (list.CountItems() == 0) {
			if (again.CountItems() != 7)
				__builtin_trap();
			return;
		}
		if (again.CountItems() != list.CountItems())
			__builtin_trap();
		for (int32 i = 0; i < list.CountItems(); i++) {
			if (strlen(list.ItemAt(i).name) > size_t(kTemplateNameBytes)
				|| strcmp(list.ItemAt(i).name, again.ItemAt(i).name) != 0
				|| list.ItemAt(i).width != again.ItemAt(i).width)
				__builtin_trap();
		}
	});
}
