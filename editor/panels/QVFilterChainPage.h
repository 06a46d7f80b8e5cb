// The "Composite" and "Filters" pages the layer and object panels share.
// The "Composite" page: the opacity slider, the composite method and, for
// the method that goes through a filter, the merge filter's chooser and the
// place it shows its options.
// The "Filters" page: an "Add Filter" menu,
// the chain's move and delete buttons, the chain list (the top filter in the
// first row, so row r stands for chain[count - 1 - r]), the progress bars of
// an update run and the place the selected filter shows its options. The
// panels keep their own chain copies; these helpers work on them.
#ifndef QV_FILTER_CHAIN_PAGE_H
#define QV_FILTER_CHAIN_PAGE_H

#include <vector>

#include "SupportDefs.h"

class BHandler;
class BmpButtons;
class QVControl;
class QVCycle;
class QVMenuFieldButton;
class QVPopSliderString;
class QVLabel;
class QVListColumn;
class QVListView;
class QVGenericFilter;
class QVMenuButton;
class QVProgressBar;

// The composite method that goes through the merge filter.
const int32 kCompositeFilterMethod = 19;

// The opacity slider sends kCompositeOpacity, the method cycle
// kCompositeMethod, the merge filter chooser kCompositeMergeFilter.
enum {
	kCompositeOpacity = 'opac',
	kCompositeMethod = 'mrge',
	kCompositeMergeFilter = 'fltr'
};

struct QVCompositePage {
	QVControl* page = nullptr;
	QVControl* opacityRow = nullptr;
	QVPopSliderString* opacity = nullptr;
	QVCycle* method = nullptr;
	QVMenuFieldButton* mergeFilter = nullptr;
	// Holds the merge filter's option control.
	QVControl* mergeHolder = nullptr;
};

// Builds the page, labelled "Composite", showing `opacityPercent` and
// `method`, every message going to `target`; the merge filter chooser is
// enabled when `method` goes through a filter.
QVCompositePage qv_composite_page(BHandler* target, int32 opacityPercent,
	int32 method);

// The message codes of the Filters page: a chosen "Add Filter" item carries its
// prototype as the pointer "Filter"; the buttons send the move codes and
// the delete code, the list the select code.
enum {
	kFilterChainAdd = 'addf',
	kFilterChainToTop = 'mUpT',
	kFilterChainUp = 'mUp1',
	kFilterChainDown = 'mDn1',
	kFilterChainToBottom = 'mDnB',
	kFilterChainDelete = 'delO',
	kFilterChainSelect = 'slct'
};

struct QVFilterChainPage {
	QVControl* page = nullptr;
	QVMenuButton* add = nullptr;
	QVControl* buttonColumn = nullptr;
	// To top, up, down, to bottom, delete.
	BmpButtons* buttons[5] = {};
	QVListView* list = nullptr;
	QVListColumn* column = nullptr;
	QVLabel* caption = nullptr;
	QVProgressBar* progress = nullptr;
	QVProgressBar* overall = nullptr;
	// Holds the selected filter's option control.
	QVControl* holder = nullptr;
};

// Builds the page, labelled "Filters", every message going to `target`;
// the buttons start disabled.
QVFilterChainPage qv_filter_chain_page(BHandler* target);

// Enables the buttons for the selected `row` (-1 for none) of `count` rows.
void qv_filter_chain_buttons(BmpButtons* const buttons[5], int32 row,
	int32 count);

// The filter at list `row`, or null when the row is not in the chain.
QVGenericFilter* qv_filter_chain_at(const std::vector<QVGenericFilter*>& chain,
	int32 row);

// Deletes the filter at list `row` from the chain, if it is in it.
void qv_filter_chain_delete(std::vector<QVGenericFilter*>& chain, int32 row);

// Where a move code takes list `row` of `count` rows; false when the row
// is not there or cannot go that way.
bool qv_filter_chain_target(uint32 code, int32 row, int32 count,
	int32* target);

// Moves the filter at list `row` to list `target` in the chain; false
// (nothing moved) when `row` is not in the chain.
bool qv_filter_chain_move(std::vector<QVGenericFilter*>& chain, int32 row,
	int32 target);

// Moves the list's `row` to `target` and selects it there.
void qv_filter_list_move(QVListView* list, int32 row, int32 target);

// The option control of a filter that has one, or null.
QVControl* qv_filter_option_control(QVGenericFilter* filter);

// Takes the shown option control `shown` out of `holder`, if there is one.
void qv_filter_chain_hide(QVControl* holder, QVControl*& shown);

#endif
