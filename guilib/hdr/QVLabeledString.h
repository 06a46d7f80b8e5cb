// QVLabeledString: a label followed on the same row by a one-line text
// entry ("Text"). The label sits in a QVLabeledStringScanner, an invisible
// group that widens itself during layout to the widest label among the
// labelled strings under a common ancestor, so that a column of such rows
// lines up its entry fields.
#ifndef QVLABELEDSTRING_H
#define QVLABELEDSTRING_H

#include "QVControl.h"

class QVLabel;
class QVString;

class QVLabeledStringScanner : public QVControl {
public:
  QVLabeledStringScanner();
  ~QVLabeledStringScanner() override;

  // Measures the label, then aligns the label columns of the labelled
  // strings found under the ancestor `scan depth` levels above the owner.
  void RenderPass1(bool refresh) override;

  // Widest label column among the labelled strings under `root`.
  virtual void Get(QVControl* root);
  // Gives that width to every labelled string under `root`.
  virtual void Set(QVControl* root);

  void SetScanDepth(uint32 depth) { fScanDepth = depth; }
  uint32 ScanDepth() const { return fScanDepth; }

private:
  uint32 fScanDepth = 1;
  int32 fWidth = 0;
};

class QVLabeledString : public QVControl {
public:
  // `name` and `mode` bind both the labelled string and its entry to the
  // same attribute of the data registry.
  QVLabeledString(const char* name, uint32 mode);
  ~QVLabeledString() override;

  const char* GadgetType() override;
  // Sets the text of the inner label (and asks for a new layout); the
  // labelled string's own label is left alone.
  void SetLabel(const char* text, bool redraw) override;
  virtual void SetText(const char* text);

  const char* Label() const;
  QVLabel* LabelObject() const { return fLabel; }
  const char* Text();
  QVString* TextObject() const { return fText; }
  QVLabeledStringScanner* Scanner() const { return fScanner; }
  // How many levels up the alignment looks for its neighbours; takes
  // effect at the next layout.
  void SetDelimiterScanDepth(uint32 depth);
  uint32 DelimiterScanDepth() const { return fScanDepth; }

private:
  uint32 fScanDepth = 1;
  QVLabeledStringScanner* fScanner = nullptr;
  QVLabel* fLabel = nullptr;
  QVString* fText = nullptr;
};

#endif
