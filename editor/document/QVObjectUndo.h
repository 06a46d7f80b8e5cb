// The undo steps of single objects: an object created, an object (or the
// cache layer wrapping it) deleted, an image object cropped, an object
// flattened into an image object. Each holds the layers its change put
// outside the tree (not copies) and deletes them with itself.
#ifndef QV_OBJECT_UNDO_H
#define QV_OBJECT_UNDO_H

#include "QVList.h"
#include "QVUndoItem.h"
#include "SupportDefs.h"

class QVBitmapLayer;
class QVCacheLayer;
class QVLayer;
class QVMessage;
class QVObjectLayer;
class QVRaster;
class QVViewerLayer;

// The root viewer layer of the document of a step's undo manager, locked,
// inside an invalidation batch and with the animation panel's refreshes
// suspended; Valid() is false when there is no root or its lock failed.
class QVUndoFrame {
public:
	QVUndoFrame(QVUndoItem* item, bool suspend, bool refresh);
	~QVUndoFrame();

	bool Valid() const { return fRoot != nullptr; }
	QVViewerLayer* Root() const { return fRoot; }
	// Hands a notice to the document, as the tree's notices reach it.
	void Notify(QVLayer* from, QVMessage* message);

private:
	QVViewerLayer* fRoot;
	bool fSuspend;
	bool fRefresh;
};

class QVUndoCreateObject : public QVUndoCreate {
public:
	explicit QVUndoCreateObject(QVObjectLayer* object);
	~QVUndoCreateObject() override;

	const char* Name() override { return fName; }
	void Undo() override;
	void Redo() override;

private:
	QVObjectLayer* fObject;
	QVLayer* fParent;
	int32 fIndex;
	bool fUndone;
	char* fName;
};

class QVUndoDeleteObject : public QVUndoDelete {
public:
	QVUndoDeleteObject(QVLayer* layer, QVLayer* parent, int32 index);
	~QVUndoDeleteObject() override;

	const char* Name() override { return fName; }
	void Undo() override;
	void Redo() override;

private:
	QVLayer* fLayer;
	QVLayer* fObject;
	QVLayer* fParent;
	int32 fIndex;
	bool fUndone;
	char* fName;
};

class QVUndoCropObject : public QVUndoModify {
public:
	QVUndoCropObject(QVBitmapLayer* layer, QVList<QVRaster*>* rasters);
	~QVUndoCropObject() override;

	const char* Name() override { return fName; }
	void Undo() override;
	void Redo() override { Undo(); }

private:
	QVBitmapLayer* fLayer;
	QVList<QVRaster*> fRasters;
	char* fName;
};

class QVUndoFlattenObject : public QVUndoModify {
public:
	QVUndoFlattenObject(QVLayer* replaced, QVObjectLayer* flattened);
	~QVUndoFlattenObject() override;

	const char* Name() override { return fName; }
	void Undo() override;
	void Redo() override;

private:
	QVObjectLayer* fObject;
	QVCacheLayer* fWrapper;
	QVObjectLayer* fFlattened;
	bool fUndone;
	char* fName;
};

#endif
