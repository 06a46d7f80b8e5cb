// The filter class that add-ons derive from: a generic filter that may offer
// a toolkit control with its options, which the panels embed.
#ifndef QV_VANDORAL_FILTER_H
#define QV_VANDORAL_FILTER_H

#include "QVGenericFilter.h"

class QVControl;

class QVVandoralFilter : public QVGenericFilter {
public:
	QVVandoralFilter();
	explicit QVVandoralFilter(QVMessage* archive);

	const char* ParentClassName() override;
	// The option control, owned by the caller; null here.
	virtual QVControl* CreateOptionQVControl();
};

#endif
