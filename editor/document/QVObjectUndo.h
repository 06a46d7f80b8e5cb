// The undo steps of single objects: an object created, an object (or the
// cache layer wrapping it) deleted, an image object cropped, an object
// flattened into an image object, an object moved among the objects of its
// layer, an object's opacity changed, a layer's or an object's lock or
// composite method changed. Each holds the layers its change put outside
// the tree (not copies) and deletes them with itself.
#ifndef QV_OBJECT_UNDO_H
#define QV_OBJECT_UNDO_H

#include <memory>
#include <string>
#include <vector>

#include "QVList.h"
#include "QVMessage.h"
#include "QVUndoItem.h"
#include "SupportDefs.h"

class QVBitmapLayer;
class QVCacheLayer;
class QVEnvelop;
class QVGenericFilter;
class QVKeyFrame;
class QVLayer;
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

// Swaps an image object's pictures (every frame of an animation) and what
// it shows, with its frame, between before and after a crop. It owns the
// side not in the object.
class QVUndoCropObject : public QVUndoModify {
public:
	// `rasters` and `shown` (the object's bitmap over its frame) as they
	// were before the crop; the step takes them.
	QVUndoCropObject(QVBitmapLayer* layer, QVList<QVRaster*>* rasters,
		QVRaster* shown);
	~QVUndoCropObject() override;

	const char* Name() override { return fName; }
	void Undo() override;
	void Redo() override { Undo(); }

private:
	QVBitmapLayer* fLayer;
	QVList<QVRaster*> fRasters;
	QVRaster* fShown;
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

// A child moved to another place among its parent's children (a row of the
// Layers or Objects panel dragged, the move buttons): Undo puts it back at
// the place it had, Redo at the one the move gave it. Each kind of step
// names it and says who hears of the move.
class QVUndoMoveChild : public QVUndoModify {
public:
	~QVUndoMoveChild() override;

	const char* Name() override { return fName; }
	void Undo() override { _MoveTo(fFrom); }
	void Redo() override { _MoveTo(fTo); }

protected:
	// Made after the move; `from` is the place it had. Takes `name`, made
	// with malloc.
	QVUndoMoveChild(QVLayer* child, QVLayer* parent, int32 from, char* name);

	QVLayer* fChild;

private:
	// Tells the panels, within the step's frame, that the child moved.
	virtual void Moved(QVUndoFrame& frame) = 0;
	void _MoveTo(int32 index);

	QVLayer* fParent;
	int32 fFrom;
	int32 fTo;
	char* fName;
};

// An object moved among its layer's children.
class QVUndoMoveObject : public QVUndoMoveChild {
public:
	QVUndoMoveObject(QVLayer* object, QVLayer* parent, int32 from);

private:
	void Moved(QVUndoFrame& frame) override;
};

// An object's opacity changed (the Objects panel's field): the keys of its
// opacity envelope before and after, copies the step owns, and whether the
// change gave the object the cache layer of its own that carries the
// opacity. Undo gives the envelope its keys back and takes the object out
// of a cache layer the change made; Redo puts it into one of the same
// identifier again and gives the keys the change left.
class QVUndoObjectOpacity : public QVUndoModify {
public:
	// Made before the change; takes the state before.
	explicit QVUndoObjectOpacity(QVObjectLayer* object);
	~QVUndoObjectOpacity() override;

	// Takes the state the change left; false when it changed nothing.
	bool Finish();
	// Whether the object is this step's.
	bool IsOf(QVObjectLayer* object) const { return object == fObject; }

	const char* Name() override { return "Opacity"; }
	void Undo() override;
	void Redo() override;

private:
	typedef std::vector<std::unique_ptr<QVKeyFrame>> Keys;

	QVEnvelop* _Envelope() const;
	void _Show(bool wrapped, const Keys& keys);

	QVObjectLayer* fObject;
	bool fWrappedBefore;
	bool fWrappedAfter;
	int32 fCacheID;
	Keys fBefore;
	Keys fAfter;
};

// An object's settings changed from the Inspector (its stroke and fill
// paints, width, dash, caps and joins): the settings before and after, as
// the object reports them ('gOPT') in option messages the step owns with
// the paints they hold, and copies of the keys of the object's envelopes
// (the width is animated). Undo applies the settings before ('sOPT'),
// which the object copies, then gives the envelopes their keys from before;
// Redo the same with those after.
class QVUndoObjectOptions : public QVUndoModify {
public:
	// Made before the change, under the tree's lock: asks the object for
	// its settings.
	explicit QVUndoObjectOptions(QVLayer* object);
	~QVUndoObjectOptions() override;

	// Asks again, under the tree's lock, once the change is made; false
	// when the change left the object as it was.
	bool Finish();

	const char* Name() override { return "Settings"; }
	void Undo() override { _Apply(fBefore); }
	void Redo() override { _Apply(fAfter); }

private:
	struct EnvelopeKeys {
		QVEnvelop* envelope;
		std::vector<std::unique_ptr<QVKeyFrame>> keys;
	};

	QVMessage* _Ask();
	// The keys of the object's envelopes, and back; under the tree's lock.
	std::vector<EnvelopeKeys> _Keys();
	void _Restore(const std::vector<EnvelopeKeys>& kept);
	void _Apply(QVMessage* settings);

	QVLayer* fObject;
	QVMessage* fBefore;
	QVMessage* fAfter;
	std::vector<EnvelopeKeys> fKeysBefore;
	std::vector<EnvelopeKeys> fKeysAfter;
	std::vector<uint8_t> fArchive;
};

// An object's own rows of the Inspector changed: its name, opacity,
// composite method (with its merge filter) and filter chain. The step keeps
// all of them before and after: the name with its copy number, whether the
// object had the cache layer of its own that carries opacity, method and
// filters (and that layer's identifier), the keys of the opacity envelope,
// and copies of the filters the step owns. Undo and Redo give the object
// one side whole, putting it into its cache layer or taking it out again
// as that side had it.
class QVUndoObjectLook : public QVUndoModify {
public:
	// Made before the change, under the tree's lock; `name` names the step.
	QVUndoObjectLook(QVObjectLayer* object, const char* name);
	~QVUndoObjectLook() override;

	// Takes the state the change left, under the tree's lock; false when
	// the change left the object as it was.
	bool Finish();
	bool IsOf(QVObjectLayer* object) const { return object == fObject; }

	const char* Name() override { return fName; }
	void Undo() override { _Show(fBefore); }
	void Redo() override { _Show(fAfter); }

private:
	struct Look {
		std::string name;
		int32 copyNumber = 0;
		bool wrapped = false;
		int32 method = 0;
		std::unique_ptr<QVGenericFilter> mergeFilter;
		std::vector<std::unique_ptr<QVGenericFilter>> filters;
		std::vector<std::unique_ptr<QVKeyFrame>> opacity;
		std::vector<uint8_t> archive;
	};

	void _Take(Look& look);
	void _Show(const Look& look);

	QVObjectLayer* fObject;
	int32 fCacheID;
	Look fBefore;
	Look fAfter;
	char* fName;
};

// A change that a layer or an object takes as a message (its lock, its
// composite method): Undo sends it the message that puts it back, Redo the
// one that made the change.
class QVUndoLayerMessage : public QVUndoModify {
public:
	QVUndoLayerMessage(QVLayer* target, const QVMessage& undo,
		const QVMessage& redo, const char* name);
	~QVUndoLayerMessage() override;

	const char* Name() override { return fName; }
	void Undo() override { _Send(fUndo); }
	void Redo() override { _Send(fRedo); }

private:
	void _Send(QVMessage& message);

	QVLayer* fTarget;
	QVMessage fUndo;
	QVMessage fRedo;
	char* fName;
};

#endif
