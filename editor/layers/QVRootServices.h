// What the layers ask of the root of their tree beyond the virtual
// operations of QVLayer: the invalidation batch, the report of object mode
// changes, new identifiers and undo steps. The document's root viewer layer
// provides it; a layer reaches it from TopParent() and does without it in a
// tree that has no such root.
#ifndef QV_ROOT_SERVICES_H
#define QV_ROOT_SERVICES_H

#include "SupportDefs.h"

class QVLayer;
class QVObjectLayer;
class QVUndoItem;

class QVRootServices {
public:
	virtual ~QVRootServices() = default;

	// Opens a nested invalidation batch; the outermost one calls PreSplit()
	// on the tree.
	virtual void BeginInvalidate() = 0;
	// Closes it; the outermost one calls PostSplit() on the tree, then
	// recomposes what the batch collected.
	virtual void EndInvalidate() = 0;
	virtual void SendObjectModeNotification(QVObjectLayer* object) = 0;
	// A new layer identifier.
	virtual uint32 GetUniqueID() = 0;
	// Hands the step to the document's undo manager, which owns it.
	virtual void AddUndoItem(QVUndoItem* item, bool terminator) = 0;

	// The services of the root of `layer`'s tree, or null.
	static QVRootServices* Of(QVLayer* layer);
};

#endif
