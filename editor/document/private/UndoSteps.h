// Small helpers the document's undo steps share: the names they bear and
// how they put a layer back among its parent's children.
#ifndef QV_UNDO_STEPS_H
#define QV_UNDO_STEPS_H

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QVLayer.h"

namespace undo_steps {

// The step's name, `format` with the layer's `name` (or "Unnamed") in it;
// made with malloc, for the step to free.
inline char*
step_name(const char* format, const char* name)
{
	if (name == nullptr)
		name = "Unnamed";
	size_t length = strlen(format) + strlen(name) + 1;
	char* text = static_cast<char*>(malloc(length));
	snprintf(text, length, format, name);
	return text;
}

// Puts `child` at `index` among `parent`'s children, on top where that
// place is no longer there.
inline void
add_at(QVLayer* parent, QVLayer* child, int32 index)
{
	if (index < 0 || index > parent->CountChildren())
		index = parent->CountChildren();
	parent->AddChild(child, index, true);
}

} // namespace undo_steps

#endif
