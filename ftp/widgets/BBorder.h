// A labelled box of the connection form: an etched frame with its label set
// into the top line and a content view inside it.
#ifndef DROVI_BBORDER_H
#define DROVI_BBORDER_H

#include <string>

#include "View.h"

class BBorder : public BView {
public:
	BBorder(BView* parent, BRect frame, const char* name, uint32 resizingMode, const char* label);
	~BBorder() override;

	void Draw(BRect updateRect) override;

	// The box decides whether the label fits from the width of the first
	// label; the caller redraws.
	void SetLabel(const char* text);
	const char* Label() const { return fLabel.c_str(); }
	BView* ContentView() const { return fContent; }
	// Whether the label is drawn at the box's present size.
	bool LabelShown() const;

private:
	std::string fLabel;
	float fLabelWidth;
	int32 fInset;
	BView* fContent;
};

#endif
