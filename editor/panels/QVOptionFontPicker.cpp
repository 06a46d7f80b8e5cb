// The font picker and its rows.
#include "QVOptionFontPicker.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "AppDefs.h"
#include "Font.h"
#include "Message.h"
#include "QVCheckBox.h"
#include "QVComboListItem.h"
#include "QVFontCache.h"
#include "QVFontDataFreetype.h"
#include "QVLabel.h"
#include "QVListView.h"
#include "QVPanelLayout.h"
#include "QVPopSliderString.h"
#include "QVSpinBox.h"
#include "QVStringItem.h"

namespace {

// Lets the user choose a font, two linked sizes, spacing and shearing, and reports changes through
// one message. LoadFonts reads the cache into rows, using SearchFontName to put files of a known
// family under its first row, and CleanGUI then tidies the rows left without children. The gadgets
// send codes 1 to 4 to the picker, whose MessageReceived keeps the sizes equal while linked and
// invokes the picker's own message. GetFontPath and SetFontPath exchange the choice as text, which
// JoinedName forms.
std::string
cut(const char* text)
{
	if (text == nullptr)
		return std::string();
	return std::string(text, strnlen(text, QVCustomFontItem::kMaxText));
}

QVSpinBox*
make_size(QVControl* target, uint32 what)
{
	QVSpinBox* box = new QVSpinBox(nullptr, 0);
	box->SetMinValue(1);
	box->SetMaxValue(500);
	box->SetStep(1);
	box->SetValue(30);
	box->String()->SetFixString("500 ");
	box->SetMessage(what);
	box->SetTarget(target, nullptr);
	return box;
}

QVPopSliderString*
make_slider(QVControl* target, float minimum, float maximum)
{
	QVPopSliderString* slider = new QVPopSliderString(nullptr, 0);
	slider->SetMinValue(minimum);
	slider->SetMaxValue(maximum);
	slider->SetValue(0);
	slider->SetMessage(uint32(4));
	slider->SetTarget(target, nullptr);
	return slider;
}

}	// namespace


QVCustomFontItem::QVCustomFontItem(const char* path, const char* fileName,
	const char* family, const char* style)
	:
	fPath(cut(path)),
	fFileName(cut(fileName)),
	fFamily(cut(family)),
	fStyle(cut(style))
{
	SetHeight(17);
}


QVCustomFontItem::~QVCustomFontItem() = default;


// The path may itself contain spaces, so SetFontPath compares the text whole and does not split
// it.
std::string
QVCustomFontItem::JoinedName() const
{
	return fPath + " " + fFamily + " " + fStyle;
}


void
QVCustomFontItem::DrawItem(QVControl* target, QVRect<int32> cell,
	QVPoint<int32> origin, QVListColumn* column, int32 flags)
{
	QVListItem::DrawItem(target, cell, origin, column, flags);
	std::string label = fFamily;
	if (!fStyle.empty())
		label += " " + fStyle;
	// Each row shows its font in that font, at 11 points, unless the font
	// has no letters for its own name (icon and symbol fonts), which would
	// show boxes: that row shows in the plain font.
	if (fDrawsOwnName < 0) {
		// Asked only at the first draw, then kept, so redrawing the list does not repeat the test
		// for each row.
		fDrawsOwnName = QVFontDataFreetype::DrawsText(fPath.c_str(),
			label.c_str()) ? 1 : 0;
	}
	BFont font;
	if (fDrawsOwnName == 1)
		font.SetFamilyAndStyle(fFamily.c_str(), fStyle.c_str());
	font.SetSize(11);
	target->SetHighPen(QVStringItem::TextPen(flags));
	qv_text_style style = {};
	style.font = -1;
	style.pen = QVStringItem::TextPen(flags);
	style.fontObject = &font;
	// The text starts 24 plus the row's offset from the left and keeps 8 free on the right: a cell
	// 200 wide with offset 10 leaves 200 - 8 - 24 - 10 = 158.
	const int32 left = cell.left + 24 + GetLeftOffset();
	target->DrawString(label.c_str(), QVPoint<int32>(left, cell.top + 12),
		&style, cell.Width() - 8 - 24 - GetLeftOffset(), 0, false);
}


QVOptionControlFontPicker::QVOptionControlFontPicker(QVFontCache* cache)
	:
	QVControl(nullptr, 0),
	fSearchPosition(0)
{
	SetOrientation(1);
	SetBorder(QVRect<int32>(0, 0, 0, 0));
	fList = new QVComboListItem(nullptr, 0);
	fList->SetUserMinSize(QVPoint<int32>(200, 1));
	fList->SetMessage(uint32(1));
	fList->SetTarget(this, nullptr);
	AddChild(fList, nullptr);

	QVControl* sizes = new QVControl(nullptr, 0);
	sizes->AddChild(qv_panel_label("Size H:"), nullptr);
	fSizeH = make_size(this, 2);
	sizes->AddChild(fSizeH, nullptr);
	sizes->AddChild(new QVControl(nullptr, 0), nullptr);
	fLink = new QVCheckBox(nullptr, 0);
	fLink->SetLabel("", false);
	fLink->SetValue(true);
	sizes->AddChild(fLink, nullptr);
	sizes->AddChild(new QVControl(nullptr, 0), nullptr);
	sizes->AddChild(qv_panel_label("Size V:"), nullptr);
	fSizeV = make_size(this, 3);
	sizes->AddChild(fSizeV, nullptr);
	AddChild(sizes, nullptr);

	QVControl* shape = new QVControl(nullptr, 0);
	shape->AddChild(qv_panel_label("Spacing"), nullptr);
	fSpacing = make_slider(this, -100, 500);
	shape->AddChild(fSpacing, nullptr);
	shape->AddChild(new QVControl(nullptr, 0), nullptr);
	shape->AddChild(qv_panel_label("Shearing"), nullptr);
	fShearing = make_slider(this, -45, 45);
	shape->AddChild(fShearing, nullptr);
	AddChild(shape, nullptr);

	if (cache != nullptr) {
		LoadFonts(cache);
	} else {
		// This cache lives only for the load; the rows keep their own copies of the texts.
		std::unique_ptr<QVFontCache> file(new QVFontCacheFreetype(
			(modifiers() & B_CONTROL_KEY) != 0));
		LoadFonts(file.get());
	}
	// Has to follow LoadFonts, which marks each top row collapsable before it is known whether the
	// family gets a second file.
	CleanGUI();
	fList->SetListItem(fList->ListView()->ItemAt(0));
}


QVOptionControlFontPicker::~QVOptionControlFontPicker() = default;


// Takes the name up to the first dot, keeps its first character and lowers later A to Z:
// "ARIAL.TTF" gives "Arial". Null gives an empty text, as does a name that begins with a dot.
std::string
QVOptionControlFontPicker::FamilyFromFileName(const char* fileName)
{
	std::string family;
	for (size_t i = 0; fileName != nullptr && fileName[i] != '\0'
			&& fileName[i] != '.'; i++) {
		char c = fileName[i];
		if (i > 0 && c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
		family += c;
	}
	// Tested after the lowering, so "KATACANA.TTF" ends as "Kata".
	if (family == "Katacana")
		family = "Kata";
	return family;
}


void
QVOptionControlFontPicker::LoadFonts(QVFontCache* cache)
{
	const int32 count = cache->CountFonts();
	std::unique_ptr<char[]> buffers(new char[4 * QV_FONT_CACHE_STRING]);
	char* path = buffers.get();
	char* name = path + QV_FONT_CACHE_STRING;
	char* family = name + QV_FONT_CACHE_STRING;
	char* style = family + QV_FONT_CACHE_STRING;
	QVListView* list = fList->ListView();
	for (int32 i = 0; i < count; i++) {
		// Cleared for each font, so a text that the cache leaves unset reads as empty and not as
		// the previous font's.
		path[0] = name[0] = family[0] = style[0] = '\0';
		cache->GetNextFont(path, name, family, style);
		std::string familyName = cut(family);
		if (familyName.empty())
			familyName = FamilyFromFileName(name);
		const char* styleName = style[0] != '\0' ? style : "Regular";
		QVCustomFontItem* found = nullptr;
		// For an empty family name the search finds nothing, so such a file gets a top row of its
		// own.
		SearchFontName(familyName.c_str(), &found);
		QVCustomFontItem* row = new QVCustomFontItem(path, name,
			familyName.c_str(), styleName);
		if (found == nullptr) {
			row->SetCollapsable(true);
			list->AddItem(row, list->FullCountItems(), false);
		} else {
			found->SetCollapsed(true);
			list->AddItemUnder(found, row, -1, false);
		}
	}
	fSearchPosition = 0;
}


void
QVOptionControlFontPicker::CleanGUI()
{
	QVListView* list = fList->ListView();
	for (int32 i = 0; i < list->CountItems(); i++) {
		QVListItem* row = list->ItemAt(i);
		if (row != nullptr && !row->ChildItemPresent())
			row->SetCollapsable(false);
	}
}


int32
QVOptionControlFontPicker::SearchFontName(const char* name,
	QVCustomFontItem** row)
{
	if (row != nullptr)
		*row = nullptr;
	if (name == nullptr || name[0] == '\0')
		return -1;
	QVListView* list = fList->ListView();
	const int32 count = list->CountItems();
	auto search = [&](int32 from, int32 to) -> int32 {
		// The test against count covers a remembered position past the end of a list that has
		// become shorter.
		for (int32 i = from; i < to && i < count; i++) {
			QVCustomFontItem* item
				= dynamic_cast<QVCustomFontItem*>(list->ItemAt(i));
			if (item != nullptr && strcmp(item->FontName(), name) == 0) {
				if (row != nullptr)
					*row = item;
				return i;
			}
		}
		return -1;
	};
	// With 8 rows and a last hit at 5, rows 5 to 7 are searched first, then 0 to 4. After a hit,
	// the next file of the same family is thus found at the first comparison.
	const int32 start = fSearchPosition;
	int32 hit = search(start, count);
	if (hit < 0 && start > 0)
		hit = search(0, start);
	fSearchPosition = hit < 0 ? 0 : hit;
	return hit;
}


char*
QVOptionControlFontPicker::GetFontPath()
{
	// Zeroed, so the text is empty when no row is chosen; a joined name longer than 1,023 bytes is
	// cut.
	char* text = static_cast<char*>(calloc(1024, 1));
	QVCustomFontItem* row = dynamic_cast<QVCustomFontItem*>(fList->ListItem());
	if (row != nullptr)
		snprintf(text, 1024, "%s", row->JoinedName().c_str());
	return text;
}


void
QVOptionControlFontPicker::SetFontPath(const char* text)
{
	if (text == nullptr || text[0] == '\0')
		return;
	QVListView* list = fList->ListView();
	for (int32 i = 0; i < list->CountItems(); i++) {
		QVCustomFontItem* row
			= dynamic_cast<QVCustomFontItem*>(list->ItemAt(i));
		// TTfFileName returns the path, so a bare file name does not match.
		if (row != nullptr && (row->JoinedName() == text
				|| strcmp(row->TTfFileName(), text) == 0)) {
			fList->SetListItem(row);
			return;
		}
	}
}


float QVOptionControlFontPicker::GetFontSize1() { return fSizeH->Value(); }
float QVOptionControlFontPicker::GetFontSize2() { return fSizeV->Value(); }
void QVOptionControlFontPicker::SetFontSize1(float size) { fSizeH->SetValue(size); }
void QVOptionControlFontPicker::SetFontSize2(float size) { fSizeV->SetValue(size); }
float QVOptionControlFontPicker::GetSpacing() { return fSpacing->Value(); }
float QVOptionControlFontPicker::GetShearing() { return fShearing->Value(); }
void QVOptionControlFontPicker::SetSpacing(float value) { fSpacing->SetValue(value); }
void QVOptionControlFontPicker::SetShearing(float value) { fShearing->SetValue(value); }


void
QVOptionControlFontPicker::CheckLink()
{
	// For use after both sizes were set from code: with 30 and 40, a link left ticked would
	// overwrite one size at the next change of the other.
	fLink->SetValue(fSizeH->Value() == fSizeV->Value());
}


void
QVOptionControlFontPicker::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case 2:
			// The other size follows before Invoke, so the target reads a matching pair: with the
			// link ticked, 48 in the horizontal box sets the vertical one to 48 too.
			if (fLink->Value())
				fSizeV->SetValue(fSizeH->Value());
			Invoke(nullptr);
			break;
		case 3:
			if (fLink->Value())
				fSizeH->SetValue(fSizeV->Value());
			Invoke(nullptr);
			break;
		case 1:
		case 4:
		case 5:
			Invoke(nullptr);
			break;
		default:
			QVControl::MessageReceived(message);
	}
}
