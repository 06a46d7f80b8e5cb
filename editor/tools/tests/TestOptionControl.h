// A test-only option control for the tests of the tool set and of the layers
// above it that run without the inspector's controls. It records the kind it
// was made for and hands back the option message last loaded into it, its
// paints copied, so that a test sees which control the tool set hands out
// and what reaches new objects. Until a message is loaded a drawing tool's
// control gives its kind's "what", a black stroke (the brush tool's a brush)
// and width 1, enough for drawings to paint; the others an empty message.
#ifndef TEST_OPTION_CONTROL_H
#define TEST_OPTION_CONTROL_H

#include <memory>

#include "QVFiller.h"
#include "QVMessage.h"
#include "QVOptionControl.h"
#include "QVOptionControlFactory.h"

namespace tool_test {

class TestOptionControl : public QVOptionControl {
public:
	TestOptionControl(QVOptionControlKind kind, const char* title)
		:
		fKind(kind)
	{
		SetTitle(title != nullptr ? title : "Test");
		SetValid(kind != QVOptionControlKind::kNotImplemented);
		const int32 what = WhatOf(kind);
		if (what < 0)
			return;
		fLoaded.reset(new QVMessage('opti'));
		fLoaded->AddInt32("what", what);
		qv_filler* stroke = new qv_filler();
		if (kind == QVOptionControlKind::kBitmapBrush) {
			stroke->color_coef = 0.0f;
			stroke->brush_coef = 1.0f;
		}
		fLoaded->AddPointer("Stroke", stroke);
		fLoaded->AddFloat("Width", 1.0f);
	}

	~TestOptionControl() override
	{
		if (fLoaded != nullptr)
			QVOptionControl::FreeOptionMessage(fLoaded.release());
	}

	QVOptionControlKind Kind() const { return fKind; }

	QVMessage* GetOptionMessage() override
	{
		if (fLoaded == nullptr)
			return QVOptionControl::GetOptionMessage();
		return Copy(*fLoaded);
	}

	void SetOptionMessage(QVMessage* message) override
	{
		if (message == nullptr)
			return;
		if (fLoaded != nullptr)
			QVOptionControl::FreeOptionMessage(fLoaded.release());
		fLoaded.reset(Copy(*message));
	}

	// Registers the test controls with the tool set's factory while alive.
	struct Scope {
		Scope() { QVOptionControlFactory::SetMaker(&Make); }
		~Scope() { QVOptionControlFactory::SetMaker(nullptr); }
	};

	static QVOptionControl* Make(QVOptionControlKind kind, const char* title)
	{
		return new TestOptionControl(kind, title);
	}

private:
	// The "what" of a drawing tool's options; -1 for the other kinds.
	static int32 WhatOf(QVOptionControlKind kind)
	{
		const int32 first = int32(QVOptionControlKind::kVectorLine);
		const int32 index = int32(kind);
		if (kind == QVOptionControlKind::kBitmapBrush)
			return 1000;
		return index >= first
			&& index <= int32(QVOptionControlKind::kVectorRoundRect)
			? index - first : -1;
	}

	// A copy whose paints are copies, as FreeOptionMessage frees them.
	static QVMessage* Copy(const QVMessage& source)
	{
		QVMessage* copy = new QVMessage(source);
		copy->what = 'opti';
		for (const char* item : {"Stroke", "Fill", "Stroke_bez", "Fill_bez"}) {
			void* pointer = nullptr;
			for (int32 i = 0; copy->FindPointer(item, i, &pointer); i++) {
				copy->ReplacePointer(item, i,
					new qv_filler(static_cast<qv_filler*>(pointer)));
			}
		}
		return copy;
	}

	QVOptionControlKind fKind;
	std::unique_ptr<QVMessage> fLoaded;
};

}	// namespace tool_test

#endif
