// BBox: the frame and its label.
#include "Box.h"

#include <cmath>

#include "ControlLook.h"

using interface_private::Shade;

// The panel colours serve until the box is attached and can take its parent's. The bold font is
// set on the view itself, so TopEdge measures the label in the font Draw uses.
BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
    : BView(frame, name, resizingMode, flags), fLabelView(nullptr), fBorder(border) {
  SetViewColor(ui_panel_color());
  SetLowColor(ui_panel_color());
  SetFont(be_bold_font);
}

BBox::~BBox() = default;

void BBox::AttachedToWindow() {
  BView::AttachedToWindow();
  // A parent whose view colour has alpha 0 has no colour to pass on, so the box then keeps its
  // own.
  if (Parent() != nullptr && Parent()->ViewColor().alpha != 0) {
    SetViewColor(Parent()->ViewColor());
    SetLowColor(ViewColor());
  }
}

// The frame's top runs through the middle of the label.
float BBox::TopEdge() const {
  if (fLabelView != nullptr) return std::floor(fLabelView->Frame().Height() / 2);
  if (fLabel.empty()) return 0;
  font_height fh;
  GetFontHeight(&fh);
  return std::floor((fh.ascent + fh.descent) / 2);
}

void BBox::Draw(BRect) {
  BRect bounds = Bounds();
  BRect frame(bounds.left, bounds.top + TopEdge(), bounds.right, bounds.bottom);
  rgb_color panel = ViewColor();
  if (fBorder == B_FANCY_BORDER) {
    // Etched: a dark line with a light one beside it.
    SetHighColor(Shade(panel, -90));
    // The dark rectangle stops one pixel short at the right and bottom, leaving room there for the
    // outer light lines drawn below.
    StrokeRect(BRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
    SetHighColor(rgb_color{255, 255, 255, 255});
    StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.right - 2, frame.top + 1));
    StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.left + 1, frame.bottom - 2));
    StrokeLine(BPoint(frame.left, frame.bottom), BPoint(frame.right, frame.bottom));
    StrokeLine(BPoint(frame.right, frame.top), BPoint(frame.right, frame.bottom));
  } else if (fBorder == B_PLAIN_BORDER) {
    SetHighColor(Shade(panel, -90));
    StrokeRect(frame);
  }
  // Runs after the frame, because the fill wipes out the part of the top line behind the text:
  // from x = 7, 3 pixels before the text, to 2 past its width. A label view draws itself as a
  // child.
  if (!fLabel.empty() && fLabelView == nullptr) {
    font_height fh;
    GetFontHeight(&fh);
    float width = StringWidth(fLabel.c_str());
    SetHighColor(panel);
    FillRect(BRect(7, 0, 10 + width + 2, std::ceil(fh.ascent + fh.descent)));
    SetHighColor(0, 0, 0);
    SetLowColor(panel);
    DrawString(fLabel.c_str(), BPoint(10, std::ceil(fh.ascent)));
  }
}

void BBox::FrameResized(float width, float height) {
  Invalidate();
  BView::FrameResized(width, height);
}

void BBox::SetBorder(border_style border) {
  if (border == fBorder) return;
  fBorder = border;
  Invalidate();
}

border_style BBox::Border() const { return fBorder; }

void BBox::SetLabel(const char* label) {
  // The box owns its label view: setting any new label removes the old view and deletes it.
  if (fLabelView != nullptr) {
    fLabelView->RemoveSelf();
    delete fLabelView;
    fLabelView = nullptr;
  }
  fLabel = label != nullptr ? label : "";
  Invalidate();
}

status_t BBox::SetLabel(BView* viewLabel) {
  // Clears the old text or view first, so a box has only one kind of label at a time. The cast
  // selects the text overload.
  SetLabel(static_cast<const char*>(nullptr));
  if (viewLabel == nullptr) return B_OK;
  fLabelView = viewLabel;
  fLabelView->MoveTo(10, 0);
  // Inserted before the first child, so the label view comes ahead of the views already in the
  // box.
  AddChild(fLabelView, ChildAt(0));
  Invalidate();
  return B_OK;
}

const char* BBox::Label() const { return fLabelView == nullptr ? fLabel.c_str() : nullptr; }
BView* BBox::LabelView() const { return fLabelView; }

BRect BBox::InnerFrame() const {
  BRect bounds = Bounds();
  // With a text label and TopEdge() at 8, the area starts at 8 * 2 + 2 = 18, below the whole text
  // and not just below the frame line.
  float top = fLabelView != nullptr ? fLabelView->Frame().bottom + 1
                                    : (fLabel.empty() ? 2 : TopEdge() * 2 + 2);
  float inset = fBorder == B_NO_BORDER ? 0 : 2;
  return BRect(bounds.left + inset, bounds.top + std::max(top, inset), bounds.right - inset,
               bounds.bottom - inset);
}
