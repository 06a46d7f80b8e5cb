// The layer tree's archive as bytes, for comparing a document before and
// after a command, its undo and its redo.
#ifndef VELLUMIX_DOCUMENT_TESTS_TREE_ARCHIVE_H
#define VELLUMIX_DOCUMENT_TESTS_TREE_ARCHIVE_H

#include <vector>

#include "QVLayer.h"
#include "QVMessage.h"

// `withSelection` false leaves out the user layers' per-view selected
// flags, which the commands change beside the tree.
inline std::vector<uint8_t>
tree_archive(QVLayer* root, bool withSelection)
{
	QVMessage archive(uint32(0));
	root->Archive(&archive, false);
	QVMessage tree(archive.what);
	QVMessage child(uint32(0));
	for (int32 i = 0; archive.FindMessage("QVL:Child", i, &child); i++) {
		if (!withSelection)
			child.RemoveName("QVUL:selected");
		tree.AddMessage("QVL:Child", &child);
		child.MakeEmpty();
	}
	std::vector<uint8_t> bytes(tree.FlattenedSize());
	int32 size = int32(bytes.size());
	tree.Flatten(bytes.data(), &size);
	return bytes;
}

#endif
