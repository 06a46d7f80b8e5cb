// A layer as the user sees it in the layer panel: a named, cached group of
// objects that is shown, hidden and selected separately in each of the
// document's eight views. It stands directly under the root viewer layer.
//
// Archive keys: "Class" "QVUserLayer", "QVUL:name" (when set),
// "QVUL:CopyNumber", eight "QVUL:selected" and eight "QVUL:hidden" bools.
#ifndef QV_USER_LAYER_H
#define QV_USER_LAYER_H

#include <cstddef>

#include "QVCacheLayer.h"

class QVGroupLayer;

// The views of a document, and the index that means all of them.
constexpr int32 kQVViewCount = 8;
constexpr int32 kQVAllViews = -1;

class QVUserLayer : public QVCacheLayer {
public:
	QVUserLayer(int32 id, const char* name);
	explicit QVUserLayer(QVMessage* archive);
	~QVUserLayer() override;

	bool InheritsFrom(const char* className) override;
	void Archive(QVMessage* archive, bool deep) override;
	bool IsHidden() override;
	QVLayer* UserLayer() override { return this; }
	void InvalidateLayer(QVRect<int32> area, bool allViews,
		QVLayer* origin) override;
	void ComposeLayer(QVBitmap* target, QVRect<int32> rect) override;
	bool ComposesOpaque(QVRect<int32> rect) override;
	bool SkipComposition(QVBitmap* target, QVRect<int32> rect) override;
	bool SetFiltersOff(bool suspend) override;
	bool SetFiltersOn() override;
	void MousePoint(QVPoint<double> point, QVList<QVLayer*>* hits) override;
	void MouseRectangle(QVRect<double> rect, QVList<QVLayer*>* hits) override;
	QVLayer* Replicate() override;
	void MessageReceived(QVMessage* message) override;
	bool IsUserLayerSelected(int32 view) override;
	bool IsUserLayerHidden(int32 view) override;

	const char* Name() const;
	void SetName(const char* name);
	int32 CopyNumber() const { return fCopyNumber; }
	void SetCopyNumber(int32 number) { fCopyNumber = number; }
	// The display name ("Sky", "Sky copy", "Sky copy 2"), cut to the
	// buffer's size.
	void GetFullName(char* buffer, size_t size) const;

	// Views are 0 to 7, or -1 for all of them; any other index is ignored.
	void SelectUserLayer(bool select, int32 view);
	void HideUserLayer(int32 view);
	void ShowUserLayer(int32 view);
	void ForceComposeLayer(QVBitmap* target, QVRect<int32> rect);

	void AddGroup(QVGroupLayer* group);
	void RemoveGroup(QVGroupLayer* group);
	int32 CountGroups() const { return fGroups.CountItems(); }
	QVGroupLayer* GroupAt(int32 index) const { return fGroups.ItemAt(index); }

private:
	void _Init(const char* name);
	bool _HiddenHere();

	bool fSelected[kQVViewCount];
	bool fHiddenIn[kQVViewCount];
	char* fName;
	int32 fCopyNumber;
	QVList<QVGroupLayer*> fGroups;
};

#endif
