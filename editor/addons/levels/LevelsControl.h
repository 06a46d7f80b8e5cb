// The option panel of the Levels filter: one master level or one level per
// channel, the channel toggles, and the four tables drawn as curves. Each
// change rebuilds the affected tables in the filter and asks the editor
// for a new preview.
#ifndef LEVELS_CONTROL_H
#define LEVELS_CONTROL_H

#include "QVControl.h"
#include "QVToolKit.h"
#include "QVView.h"

class LevelsFilter;
class QVCheckBox;
class QVStringSlider;
class RGBASelector;

// The four tables as curves in 131 by 131 pixels: input 0 at x = 0, output
// 255 at y = 0, every second entry.
class DisplayLogView : public QVView {
public:
	explicit DisplayLogView(LevelsFilter* filter);
	~DisplayLogView() override;

	void Draw(BRect update) override;
	// 126 segments of one table in the current high colour.
	void Draw(const unsigned char* table);
	// Draws the present curves in the view colour, so that they vanish
	// before the tables change.
	void Erase();

private:
	LevelsFilter* fFilter;
};

// A frame filled with one colour.
class ColorControl : public QVControl {
public:
	explicit ColorControl(qv_color colour);

	void Draw(QVRect<int32> update) override;

	qv_color Colour() const { return fColour; }

private:
	qv_color fColour;
};

class MyControl : public QVControl {
public:
	MyControl(LevelsFilter* filter, const char* name, uint32 flags);
	~MyControl() override;

	void MessageReceived(BMessage* message) override;

	RGBASelector* Selector() const { return fSelector; }
	QVStringSlider* MasterSlider() const { return fMasterSlider; }
	QVStringSlider* RedSlider() const { return fRedSlider; }
	QVStringSlider* GreenSlider() const { return fGreenSlider; }
	QVStringSlider* BlueSlider() const { return fBlueSlider; }
	QVStringSlider* AlphaSlider() const { return fAlphaSlider; }
	QVControl* RedRow() const { return fRedRow; }
	QVControl* GreenRow() const { return fGreenRow; }
	QVControl* BlueRow() const { return fBlueRow; }
	QVControl* AlphaRow() const { return fAlphaRow; }
	QVControl* ChannelGroup() const { return fChannelGroup; }
	QVCheckBox* SameBox() const { return fSameBox; }
	DisplayLogView* CurveView() const { return fCurveView; }

private:
	void _Relayout();
	void _Redraw();

	RGBASelector* fSelector;
	QVControl* fSliderColumn;
	QVStringSlider* fMasterSlider;
	QVStringSlider* fRedSlider;
	QVStringSlider* fBlueSlider;
	QVStringSlider* fGreenSlider;
	QVStringSlider* fAlphaSlider;
	QVControl* fRedRow;
	QVControl* fGreenRow;
	QVControl* fBlueRow;
	QVControl* fAlphaRow;
	QVControl* fChannelGroup;
	QVCheckBox* fSameBox;
	DisplayLogView* fCurveView;
	LevelsFilter* fFilter;
};

#endif
