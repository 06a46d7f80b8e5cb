// The animation window's time line: one row per animated owner (user
// layers at the top, objects under their user layer's row), under it one
// row per property, properties sharing a sub-name gathered under a row of
// their own.
#include "QVTimingWindow.h"

#include <cstring>
#include <vector>

#include "Message.h"
#include "QVArrowSlider.h"
#include "QVDocument.h"
#include "QVEnvelop.h"
#include "QVEnvelopManager.h"
#include "QVKeyListItem.h"
#include "QVLayerDocument.h"
#include "QVListView.h"
#include "QVObjectLayer.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace {

// Frees a row that is out of the list, with every row under it.
void
destroy_row(QVListItem* row)
{
	if (row == nullptr)
		return;
	// Each child's next link is read before the child goes, because destroy_row clears that link
	// and frees the row. Only the rows under this one are followed, so its own siblings stay
	// alive.
	QVListItem* child = row->ChildItemPresent() ? row->ChildItem() : nullptr;
	while (child != nullptr) {
		QVListItem* next = child->NextItem();
		destroy_row(child);
		child = next;
	}
	row->SetChildItem(nullptr);
	row->SetNextItem(nullptr);
	row->SetPreviousItem(nullptr);
	row->SetSuperItem(nullptr);
	row->SetListView(nullptr);
	delete row;
}


// The rows of a subtree, the row first.
void
collect_rows(QVListItem* row, std::vector<QVListItem*>& rows)
{
	// Parents come before their children: an owner with a group holding two properties gives
	// owner, group, property, property.
	rows.push_back(row);
	QVListItem* child = row->ChildItemPresent() ? row->ChildItem() : nullptr;
	for (; child != nullptr; child = child->NextItem())
		collect_rows(child, rows);
}

} // namespace


void
QVTimingWindow::SetOwnerResolver(const OwnerResolver& resolver)
{
	// An empty function brings back the default, since _Describe tests fResolver before it calls
	// it.
	fResolver = resolver;
}


int32
QVTimingWindow::LiveRows()
{
	return QVKeyListItem::LiveCount();
}


// Fills info from the resolver when one is set, else from the document's layer tree. It answers
// false for an owner that has no layer, and callers then leave that owner's row alone or refuse to
// place it.
bool
QVTimingWindow::_Describe(uint32 owner, QVTimeLineOwner* info)
{
	*info = QVTimeLineOwner();
	if (fResolver)
		return fResolver(owner, info) && info->found;
	QVLayerDocument* document = dynamic_cast<QVLayerDocument*>(fDocument);
	if (document == nullptr || document->ViewerLayer() == nullptr)
		return false;
	QVLayer* layer = document->ViewerLayer()->LayerByID(owner);
	if (layer == nullptr)
		return false;
	info->found = true;
	QVLayer* user = layer->UserLayer();
	info->userLayer = user != nullptr ? uint32(user->ID()) : 0;
	// The last byte is set to zero below, so the name ends inside the buffer however long the full
	// name is.
	char name[128] = "";
	if (QVObjectLayer* object = dynamic_cast<QVObjectLayer*>(layer)) {
		info->isObject = true;
		info->objectMode = int32(object->ObjectMode(-1));
		object->GetFullName(name, sizeof(name));
	} else if (QVUserLayer* userLayer = dynamic_cast<QVUserLayer*>(layer)) {
		info->isUserLayer = true;
		userLayer->GetFullName(name, sizeof(name));
	}
	name[sizeof(name) - 1] = '\0';
	info->name = name;
	return true;
}


// A null sub-name asks for the owner's own row, any other for the group row under it. Both lookups
// go by index, so the maps must follow each row that is placed or freed.
QVKeyListItem*
QVTimingWindow::_Find(uint32 owner, const char* subName)
{
	if (subName == nullptr) {
		auto at = fOwnerRows.find(owner);
		return at != fOwnerRows.end() ? at->second : nullptr;
	}
	auto at = fSubNameRows.find(std::make_pair(owner, std::string(subName)));
	return at != fSubNameRows.end() ? at->second : nullptr;
}


bool
QVTimingWindow::Exist(uint32 owner, const char* subName, int32& index,
	QVKeyListItem** row)
{
	QVKeyListItem* found = _Find(owner, subName);
	if (row != nullptr)
		*row = found;
	// A miss gives index -1 but restarts the search position at 0, so fSearchStart is not
	// negative.
	if (found == nullptr) {
		index = -1;
		fSearchStart = 0;
		return false;
	}
	// Counting the index walks the tree: only callers that ask pay for it.
	index = fList->FullIndexOf(found);
	fSearchStart = index >= 0 ? index : 0;
	return true;
}


// Makes a row that is not yet in the list; the caller must place it or free it. It starts at the
// scroller's present frame, as _Scrolled only reaches rows already in the list.
QVKeyListItem*
QVTimingWindow::_NewRow(QVEnvelop* envelope, bool keys, const char* name)
{
	QVKeyListItem* row = new QVKeyListItem();
	row->SetEnvelop(envelope);
	row->SetEnvelopManager(fManager);
	row->SetDisplayMode(keys);
	row->SetOffsetScroll(fScroller->CurrentValue());
	row->SetName1(name);
	return row;
}


// Two properties that share the sub-name "Position" show the path: the first finds no group, makes
// one and enters it in fSubNameRows, and the second finds that group and goes under it. A property
// without a sub-name sits directly under the owner.
void
QVTimingWindow::AddEnvelopUnder(QVKeyListItem* ownerRow, QVEnvelop* envelope)
{
	if (!IsValid() || ownerRow == nullptr || envelope == nullptr)
		return;
	QVTimeLineOwner info;
	// Owner rows are made without a name and get it here, and again with each envelope added, so a
	// renamed layer is picked up.
	if (_Describe(envelope->Owner(), &info))
		ownerRow->SetName1(info.name.c_str());
	QVKeyListItem* row = _NewRow(envelope, true, envelope->Name());
	const char* subName = envelope->SubName();
	if (subName == nullptr || subName[0] == '\0') {
		fList->AddItemUnder(ownerRow, row, -1, false);
		return;
	}
	QVKeyListItem* group = _Find(envelope->Owner(), subName);
	if (group == nullptr) {
		// The group borrows the first envelope, which ties the row to its owner. It carries the
		// sub-name as its Name1, the key by which _Forget finds it again.
		group = _NewRow(envelope, false, subName);
		group->SetCollapsable(true);
		group->SetCollapsed(true);
		fList->AddItemUnder(ownerRow, group, -1, false);
		fSubNameRows[std::make_pair(envelope->Owner(),
			std::string(subName))] = group;
	}
	fList->AddItemUnder(group, row, -1, false);
}


bool
QVTimingWindow::FoldObjectUnderHisLayer(QVKeyListItem* ownerRow)
{
	if (!IsValid() || ownerRow == nullptr)
		return false;
	const uint32 owner = ownerRow->Owner();
	QVTimeLineOwner info;
	// An owner no longer in the tree, or one outside any layer, has no
	// layer row to go under.
	if (!_Describe(owner, &info) || info.userLayer == 0)
		return false;
	// A user layer is its own user layer, so it goes to the top level, and opened, so that the
	// objects placed under it show.
	if (info.userLayer == owner) {
		ownerRow->SetCollapsed(false);
		fList->AddItem(ownerRow, -1, false);
		fOwnerRows[owner] = ownerRow;
		return true;
	}
	QVKeyListItem* layerRow = _Find(info.userLayer, nullptr);
	if (layerRow == nullptr)
		return false;
	// A row that is already in the list is taken out first, so that it does not hang in two
	// places.
	if (fList->HasItem(ownerRow))
		fList->RemoveItem(ownerRow, false);
	fList->AddItemUnder(layerRow, ownerRow, -1, false);
	fOwnerRows[owner] = ownerRow;
	return true;
}


// Rebuilds the whole time line, or with all false adds the rows of one owner. The second form
// removes nothing, so rows the owner already has must be taken out first, as _Touched does with
// RemoveObject.
void
QVTimingWindow::_BuildRows(bool all, uint32 owner)
{
	if (!IsValid())
		return;
	if (all)
		fSearchStart = 0;
	if (!Lock())
		return;
	if (all)
		_EmptyTimeLine();
	if (fManager->Lock()) {
		const int32 count = fManager->CountEnvelops();
		// The pointers are copied so that the manager's lock is released before rows are built;
		// the window's lock is held throughout.
		std::vector<QVEnvelop*> envelopes;
		envelopes.reserve(count);
		for (int32 i = 0; i < count; i++)
			envelopes.push_back(fManager->EnvelopAt(i));
		fManager->Unlock();
		for (QVEnvelop* envelope : envelopes) {
			if (envelope == nullptr || (!all && envelope->Owner() != owner))
				continue;
			// View mode 1 leaves out envelopes with a single key. Those of user layers stay, since
			// without the layer's row FoldObjectUnderHisLayer would refuse its objects.
			if (fViewMode == 1 && envelope->CountKeyFrames() == 1) {
				QVTimeLineOwner info;
				if (!_Describe(envelope->Owner(), &info) || !info.isUserLayer)
					continue;
			}
			QVKeyListItem* ownerRow = _Find(envelope->Owner(), nullptr);
			if (ownerRow != nullptr) {
				AddEnvelopUnder(ownerRow, envelope);
				continue;
			}
			ownerRow = _NewRow(envelope, false, nullptr);
			ownerRow->SetCollapsable(true);
			ownerRow->SetCollapsed(true);
			// An object is placed only if its layer already has a row, so a layer's envelope has
			// to come before those of its objects in the manager's order.
			if (!FoldObjectUnderHisLayer(ownerRow)) {
				// Never placed: nothing would free it later.
				destroy_row(ownerRow);
				continue;
			}
			AddEnvelopUnder(ownerRow, envelope);
		}
	}
	Unlock();
	if (!all) {
		fList->RedrawSelf();
		return;
	}
	if (EditKeyShown())
		_ShowEditKey(false);
	fList->UpdateScrollBars(true);
	UpdateUI();
}


void
QVTimingWindow::AddObject(uint32 owner)
{
	_BuildRows(false, owner);
}


void
QVTimingWindow::UpdateUIForNewManager()
{
	_BuildRows(true, 0);
}


// Takes a subtree out of both indexes before it is freed, so that _Find cannot return a dead row.
// An entry is erased only if it points to this very row: property rows share the owner's number
// and may bear a group's name without being indexed.
void
QVTimingWindow::_Forget(QVListItem* row)
{
	std::vector<QVListItem*> rows;
	collect_rows(row, rows);
	for (QVListItem* item : rows) {
		QVKeyListItem* keyRow = dynamic_cast<QVKeyListItem*>(item);
		if (keyRow == nullptr)
			continue;
		auto owner = fOwnerRows.find(keyRow->Owner());
		if (owner != fOwnerRows.end() && owner->second == keyRow)
			fOwnerRows.erase(owner);
		if (keyRow->Name1() != nullptr) {
			auto group = fSubNameRows.find(std::make_pair(keyRow->Owner(),
				std::string(keyRow->Name1())));
			if (group != fSubNameRows.end() && group->second == keyRow)
				fSubNameRows.erase(group);
		}
		// The selected key is dropped when its envelope is among the rows that go.
		if (fSelectedKey != nullptr && keyRow->Envelop() == fSelectedEnvelop)
			fSelectedKey = nullptr;
	}
}


void
QVTimingWindow::RemoveObject(uint32 owner)
{
	if (!IsValid() || !Lock())
		return;
	QVKeyListItem* row = _Find(owner, nullptr);
	if (row != nullptr) {
		_Forget(row);
		// Top-level rows hang from the list's root item and leave through RemoveItem; an object's
		// row has to be taken from its layer's row.
		if (QVListItem* parent = row->SuperItem();
				parent != nullptr && parent != fList->RootItem())
			fList->RemoveItemFrom(parent, row, false);
		else
			fList->RemoveItem(row, false);
		destroy_row(row);
	}
	Unlock();
	fList->RedrawSelf();
}


void
QVTimingWindow::_EmptyTimeLine()
{
	// The indexes are cleared first, since every row they point to is freed below.
	fOwnerRows.clear();
	fSubNameRows.clear();
	QVListItem* row = fList->MakeEmpty(false);
	while (row != nullptr) {
		QVListItem* next = row->NextItem();
		destroy_row(row);
		row = next;
	}
	fList->RedrawSelf();
}


// Redraws the given row and the siblings after it, going down into open rows only. A row with no
// index in the visible list is passed over.
void
QVTimingWindow::UpdateSpecificObject(QVListItem* row)
{
	for (; row != nullptr; row = row->NextItem()) {
		const int32 index = fList->IndexOfItem(row);
		if (index >= 0)
			fList->DrawItem(index);
		if (row->ChildItemPresent() && !row->Collapsed())
			UpdateSpecificObject(row->ChildItem());
	}
}


void
QVTimingWindow::_Fold(uint32 code)
{
	// The rows to act on are gathered first: folding changes the indices.
	std::vector<QVKeyListItem*> rows;
	// Codes up to 20 reach rows hidden in folded parents too; 21 and 22 act on the visible rows
	// only.
	const bool full = code <= 20;
	const int32 count = full ? fList->FullCountItems() : fList->CountItems();
	for (int32 i = 0; i < count; i++) {
		QVKeyListItem* row = dynamic_cast<QVKeyListItem*>(full
			? fList->FullItemAt(i) : fList->ItemAt(i));
		if (row != nullptr && row->Collapsable())
			rows.push_back(row);
	}
	for (QVKeyListItem* row : rows) {
		QVTimeLineOwner info;
		if (!_Describe(row->Owner(), &info))
			continue;
		const bool userLayer = info.userLayer == row->Owner();
		// Any of bits 3 to 15 counts as selected: mode 9 leaves 8 and is selected, mode 5 leaves 0
		// and is not.
		const bool selected = (info.objectMode & 0xFFF8) != 0;
		// Odd codes open and even ones fold. 17 and 18 take the user layers, 19 and 20 the owners
		// inside a layer, 21 the selected objects and 22 the unselected. Group rows carry their
		// owner's number, so they follow its case.
		switch (code) {
			case 17: case 18:
				if (userLayer)
					fList->Collapse(row, code == 18, false);
				break;
			case 19: case 20:
				if (!userLayer && info.userLayer != 0)
					fList->Collapse(row, code == 20, false);
				break;
			case 21:
				if (info.isObject && selected)
					fList->Collapse(row, false, false);
				break;
			case 22:
				if (info.isObject && !selected)
					fList->Collapse(row, true, false);
				break;
		}
	}
	fList->UpdateScrollBars(true);
	fList->RedrawSelf();
}


void
QVTimingWindow::_Touched(BMessage* message)
{
	int32 object = 0;
	message->FindInt32("object_id", &object);
	// In view mode 1 a change of key count can make a property appear or vanish, so the object's
	// rows are built anew instead of redrawn.
	if (fViewMode == 1) {
		RemoveObject(uint32(object));
		AddObject(uint32(object));
		return;
	}
	// Zero, also the value when the message has no object_id, stands for no particular object and
	// refreshes the whole panel.
	if (object == 0) {
		UpdateUI();
		return;
	}
	fSearchStart = 0;
	QVKeyListItem* row = _Find(uint32(object), nullptr);
	if (row != nullptr && !row->Collapsed()
		&& row->ChildItemPresent())
		UpdateSpecificObject(row->ChildItem());
}


void
QVTimingWindow::_Scrolled()
{
	const float first = fScroller->CurrentValue();
	// Folded rows get the new offset as well, so that they are drawn at the right frame when
	// opened later.
	for (int32 i = 0; i < fList->FullCountItems(); i++) {
		if (QVKeyListItem* row
				= dynamic_cast<QVKeyListItem*>(fList->FullItemAt(i)))
			row->SetOffsetScroll(first);
	}
	fList->RedrawSelf();
}
