// QVListColumn: one column of a list view: identifier, header text, width
// and its limits, visibility, whether it is the sort column and its
// direction. It draws its header cell and takes header clicks, which make it
// the sort column or reverse its direction and call its Sort hook.
// Applications own their columns; the list view never deletes them.
#ifndef QVLISTCOLUMN_H
#define QVLISTCOLUMN_H

#include "QVRect.h"
#include "SupportDefs.h"

class BBitmap;
class QVListView;

class QVListColumn {
public:
  static constexpr size_t kLabelSize = 256;

  QVListColumn();
  virtual ~QVListColumn();

  virtual void DrawColumn(QVListView* view, QVRect<int32> cell);
  // The sort hook: applications call the list view's SortItems with their
  // compare function and SortOrder(). The base does nothing.
  virtual void Sort();
  virtual void ColumnClicked(bool sort);
  virtual void SetID(uint32 id);
  virtual void SetLabel(const char* label);
  virtual void SetPopUpLabel(const char* label);
  virtual void Hide(bool hidden);
  virtual void Threaded(bool threaded);
  virtual void Sortable(bool sortable);
  virtual void Hideable(bool hideable);
  virtual void Moveable(bool moveable);
  virtual void SetWidth(int32 width);
  virtual void SetMinWidth(int32 width);
  virtual void SetMaxWidth(int32 width);
  virtual void SetSelected(bool selected);
  virtual void SetPreviousSelected(bool selected);
  virtual void SetBitmapPosition(int32 position);

  void SetSortOrder(bool ascending) { fSortOrder = ascending; }
  void SetBitmap(BBitmap* bitmap) { fBitmap = bitmap; }
  void SetListView(QVListView* view) { fListView = view; }

  uint32 ID() const { return fID; }
  const char* Label() const { return fLabel; }
  const char* PopUpLabel() const { return fPopUpLabel; }
  bool IsHidden() const { return fHidden; }
  bool IsHideable() const { return fHideable; }
  bool IsMoveable() const { return fMoveable; }
  bool IsThreaded() const { return fThreaded; }
  bool IsSortable() const { return fSortable; }
  int32 Width() const { return fWidth; }
  int32 MinWidth() const { return fMinWidth; }
  int32 MaxWidth() const { return fMaxWidth; }
  bool Selected() const { return fSelected; }
  bool PreviousSelected() const { return fPreviousSelected; }
  bool SortOrder() const { return fSortOrder; }
  BBitmap* Bitmap() const { return fBitmap; }
  int32 BitmapPosition() const { return fBitmapPosition; }
  QVListView* ListView() const { return fListView; }

  // Copies at most 255 bytes of `text` into `label`, cut on a character
  // boundary so that no UTF-8 sequence is split.
  static void CopyLabel(char* label, const char* text);

private:
  void Changed();

  uint32 fID = 0;
  int32 fWidth = 64;
  int32 fMinWidth = 32;
  int32 fMaxWidth = 256;
  bool fHidden = false;
  bool fHideable = true;
  bool fMoveable = true;
  bool fSelected = false;
  bool fPreviousSelected = false;
  bool fThreaded = false;
  QVListView* fListView = nullptr;
  char fLabel[kLabelSize];
  char fPopUpLabel[kLabelSize];
  BBitmap* fBitmap = nullptr;
  bool fSortOrder = false;
  bool fSortable = true;
  int32 fBitmapPosition = 0;
};

#endif
