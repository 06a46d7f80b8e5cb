// The object behind one drawing tool: its identifier and type name, its
// behaviour group and icons, the object layers it makes for a new drawing
// or rebuilds from an archive, and the option control the inspector shows
// for the tool and for every object of its type. The base makes nothing;
// the ten kinds are in QVToolContainers.h.
#ifndef QV_TOOL_CONTAINER_H
#define QV_TOOL_CONTAINER_H

#include "SupportDefs.h"

class QVEnvelopManager;
class QVMessage;
class QVObjectLayer;
class QVOptionControl;

class QVToolContainer {
public:
	// No type name; the identifier is given afterwards with SetID.
	QVToolContainer();
	virtual ~QVToolContainer();

	QVToolContainer(const QVToolContainer&) = delete;
	QVToolContainer& operator=(const QVToolContainer&) = delete;

	// A new layer for a drawing, owned by the caller; null in the base.
	virtual QVObjectLayer* GetNewObjectLayer(int32 number, const char* name);
	// A layer rebuilt from its archive, owned by the caller; null in the
	// base.
	virtual QVObjectLayer* GetNewObjectLayer(QVMessage* archive,
		QVEnvelopManager* envelopes);
	// The control kept for the tool and its objects (the same one at every
	// call); null in the base.
	virtual QVOptionControl* GetCreationOptionControl();
	// A new control of the kind's class, owned by the caller; null in the
	// base.
	virtual QVOptionControl* GetNewOptionControl();
	// 5 (no group) in the base.
	virtual int32 GetBehavior();
	// The tool's 23 x 23 icon in the on or off strip; null while there are
	// no icon strips.
	virtual const void* GetIcon(bool on);

	void SetID(int32 id) { fID = id; }
	int32 GetID() const { return fID; }
	// Keeps a copy of the name; null leaves none.
	void SetType(const char* type);
	// The container's own copy, or null.
	const char* GetType() const { return fType; }

private:
	int32 fID;
	char* fType;
};

#endif
