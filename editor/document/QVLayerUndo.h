// The undo steps of user layers: a layer created, a layer deleted, a layer
// moved to another place, layers flattened into one, layers merged into one. Each puts the root's list of
// user layers back as it was (Undo) or as the command left it (Redo),
// moving the same layers, and owns the layers that lie outside the tree.
#ifndef QV_LAYER_UNDO_H
#define QV_LAYER_UNDO_H

#include <memory>
#include <vector>

#include "QVList.h"
#include "QVObjectUndo.h"
#include "QVUndoItem.h"
#include "SupportDefs.h"

class QVKeyFrame;
class QVLayer;
class QVObjectLayer;
class QVUserLayer;

// One child a merge moved into the target layer, with its hidden flag
// from before.
struct UndoMergeData {
	UndoMergeData() : layer(nullptr), hidden(true) {}
	UndoMergeData(QVLayer* child, bool wasHidden)
		: layer(child), hidden(wasHidden) {}

	QVLayer* layer;
	bool hidden;
};

// One user layer a merge took out of the root, with the children it moved
// out of it (when merged).
struct UndoMergeSuperData {
	UndoMergeSuperData() : layer(nullptr), merged(false), children(UndoMergeData(), 16) {}
	UndoMergeSuperData(const UndoMergeSuperData& other);
	UndoMergeSuperData& operator=(const UndoMergeSuperData& other);

	QVLayer* layer;
	bool merged;
	QVList<UndoMergeData> children;
};

class QVUndoCreateLayer : public QVUndoCreate {
public:
	QVUndoCreateLayer(QVUserLayer* layer, int32 index);
	~QVUndoCreateLayer() override;

	const char* Name() override { return fName; }
	void Undo() override;
	void Redo() override;

private:
	QVUserLayer* fLayer;
	int32 fIndex;
	bool fUndone;
	char* fName;
};

class QVUndoDeleteLayer : public QVUndoDelete {
public:
	QVUndoDeleteLayer(QVUserLayer* layer, int32 index);
	~QVUndoDeleteLayer() override;

	const char* Name() override { return fName; }
	void Undo() override;
	void Redo() override;

private:
	QVUserLayer* fLayer;
	int32 fIndex;
	bool fUndone;
	char* fName;
};

// A user layer moved among the root's layers.
class QVUndoMoveLayer : public QVUndoMoveChild {
public:
	QVUndoMoveLayer(QVUserLayer* layer, QVViewerLayer* root, int32 from);

private:
	void Moved(QVUndoFrame& frame) override;
};

class QVUndoFlattenLayer : public QVUndoModify {
public:
	QVUndoFlattenLayer(QVList<QVLayer*> layers, QVLayer* flattened,
		const char* name);
	QVUndoFlattenLayer(QVLayer* layer, QVLayer* flattened, const char* name);
	~QVUndoFlattenLayer() override;

	const char* Name() override { return fName; }
	void Undo() override;
	void Redo() override;

private:
	QVList<QVLayer*> fLayers;
	QVLayer* fFlattened;
	bool fUndone;
	char* fName;
};

class QVUndoMergeLayer : public QVUndoModify {
public:
	QVUndoMergeLayer(QVLayer* layer, int32 index,
		QVList<UndoMergeData> children, const char* name);
	QVUndoMergeLayer(int32 index, QVList<UndoMergeSuperData> records,
		const char* name);
	~QVUndoMergeLayer() override;

	const char* Name() override { return fName; }
	void Undo() override;
	void Redo() override;

	// Merge Visible and Merge Image show the target layer in every view;
	// the step hides it again in the views where it was hidden before.
	void SetShownTarget(QVUserLayer* target, const std::vector<int32>& views);

	// Merges from a hidden layer hide its objects, which writes a key of
	// their visibility at the current frame: the step keeps each such
	// object's keys from before, to give them back on Undo.
	void KeepVisibility(QVObjectLayer* object);

private:
	typedef std::vector<std::unique_ptr<QVKeyFrame> > Keys;
	struct Visibility {
		QVObjectLayer* object;
		Keys before;
		Keys after;
	};

	std::vector<Visibility> fVisibility;
	QVList<UndoMergeSuperData> fRecords;
	QVUserLayer* fShownTarget = nullptr;
	std::vector<int32> fShownViews;
	// The hidden flag of each moved child as the merge left it, taken by
	// Undo and given back by Redo.
	std::vector<bool> fMergedHidden;
	int32 fIndex;
	QVLayer* fTarget;
	bool fUndone;
	char* fName;
};

#endif
