// The font part of the text option control: a drop-down list of the
// installed TrueType, OpenType and Type 1 fonts grouped by family (the first file of a family
// at the top, the others as its collapsed children), the horizontal and
// vertical sizes with a link that keeps them equal, the letter spacing and
// the shearing. The rows come from the font cache file, never from the
// font files themselves.
#ifndef QV_OPTION_FONT_PICKER_H
#define QV_OPTION_FONT_PICKER_H

#include <string>

#include "QVControl.h"
#include "QVListItem.h"

class QVCheckBox;
class QVComboListItem;
class QVFontCache;
class QVPopSliderString;
class QVSpinBox;

// One font file: its path, file name, family and style, each cut to 1,023
// bytes.
class QVCustomFontItem : public QVListItem {
public:
	QVCustomFontItem(const char* path, const char* fileName,
		const char* family, const char* style);
	~QVCustomFontItem() override;

	void DrawItem(QVControl* target, QVRect<int32> cell, QVPoint<int32> origin,
		QVListColumn* column, int32 flags) override;
	void MouseHold(QVPoint<int32>, uint32) override {}

	const char* TTfFileName() const { return fPath.c_str(); }
	const char* FileName() const { return fFileName.c_str(); }
	const char* FontName() const { return fFamily.c_str(); }
	const char* FontStyle() const { return fStyle.c_str(); }
	// Whether the row shows its name in its own font: not when the font
	// lacks letters for it. Known once the row was drawn (-1 before).
	int32 DrawsOwnName() const { return fDrawsOwnName; }
	// "path family style", as the option messages carry it.
	std::string JoinedName() const;

	static const size_t kMaxText = 1023;

private:
	std::string fPath;
	std::string fFileName;
	std::string fFamily;
	std::string fStyle;
	int32 fDrawsOwnName = -1;
};

class QVOptionControlFontPicker : public QVControl {
public:
	// Fills the list from `cache` (kept by the caller) or, when null, from
	// the font cache file, rebuilt first while the Control key is held.
	explicit QVOptionControlFontPicker(QVFontCache* cache = nullptr);
	~QVOptionControlFontPicker() override;

	void MessageReceived(BMessage* message) override;

	// The chosen row as "path family style", owned by the caller (free());
	// empty when no row is chosen.
	char* GetFontPath();
	// Chooses the first shown row whose path, or joined name, equals
	// `text`; nothing for null, empty or unknown texts.
	void SetFontPath(const char* text);
	float GetFontSize1();
	float GetFontSize2();
	void SetFontSize1(float size);
	void SetFontSize2(float size);
	float GetSpacing();
	float GetShearing();
	void SetSpacing(float spacing);
	void SetShearing(float shearing);
	// Ticks the link when the two sizes are equal, clears it otherwise.
	void CheckLink();
	// The shown row of the family `name`, searched from the last hit to
	// the end and then once from the top; -1 and no row on a miss.
	int32 SearchFontName(const char* name, QVCustomFontItem** row);

	// Appends the cache's fonts as rows, then drops the expand signs of
	// the rows without children.
	void LoadFonts(QVFontCache* cache);
	void CleanGUI();

	// The family a file without names gets from its file name.
	static std::string FamilyFromFileName(const char* fileName);

	QVComboListItem* FontList() const { return fList; }
	QVSpinBox* SizeH() const { return fSizeH; }
	QVSpinBox* SizeV() const { return fSizeV; }
	QVCheckBox* Link() const { return fLink; }
	QVPopSliderString* SpacingSlider() const { return fSpacing; }
	QVPopSliderString* ShearingSlider() const { return fShearing; }

private:
	QVComboListItem* fList;
	QVSpinBox* fSizeH;
	QVCheckBox* fLink;
	QVSpinBox* fSizeV;
	QVPopSliderString* fSpacing;
	QVPopSliderString* fShearing;
	int32 fSearchPosition;
};

#endif
