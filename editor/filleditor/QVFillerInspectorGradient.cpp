/*
 * Joins a composer, a preview and a catalog around one held gradient. Edits made in the composer
 * or the preview arrive as kEdited and are read back from the preview's buffer, while a catalog
 * choice is copied into the held gradient first and then handed to the composer. Dropped files go
 * through SetGradient one after another. Each of these paths ends in Invoke(NULL), so the owner
 * hears of a change after the held gradient has taken it.
 */
#include "QVFillerInspectorGradient.h"

#include <string>

#include "Message.h"
#include "QVFillerCatalog.h"
#include "QVGradient.h"
#include "QVGradientBufferPreview.h"
#include "QVGradientComposer.h"
#include "QVGradientFiles.h"
#include "QVGradientPreview.h"
#include "QVGroupExpander.h"

QVFillerInspectorGradient::QVFillerInspectorGradient()
	:
	QVControl(NULL, 0)
{
	SetOrientation(1);
	// The held gradient owns a segment list of its own from the start.
	if (fGradient.GetGradient() == nullptr) {
		QVGradient* list = new QVGradient();
		list->create_default_gradient();
		fGradient.SetGradient(list);
	}
	// The preview comes first because the composer's constructor takes it and later hands it the
	// buffer to draw.
	fPreview = new QVGradientPreview();
	fComposer = new QVGradientComposer(fPreview);
	fExpander = new QVGroupExpander(NULL, 0);
	fExpander->SetLabel("Gradient Composer", false);
	AddChild(fExpander, nullptr);
	fExpander->AddTarget(fComposer);
	AddChild(fComposer, nullptr);
	AddChild(fPreview, nullptr);
	fExpander->SetValue(false);
	fComposer->SetMessage(kEdited);
	fComposer->SetTarget(this, nullptr);
	fPreview->SetMessage(kEdited);
	fPreview->SetTarget(this, nullptr);
	fCatalog = new QVFillerCatalogGradient();
	AddChild(fCatalog, nullptr);
	fCatalog->SetMessage(kCatalog);
	fCatalog->SetTarget(this, nullptr);
}


QVFillerInspectorGradient::~QVFillerInspectorGradient()
{
	delete fGradient.GetGradient();
	fGradient.SetGradient(nullptr);
}


void
QVFillerInspectorGradient::_CopyFrom(QVGradientContainer* source)
{
	if (source == nullptr)
		return;
	fGradient.SetGradientType(source->GetGradientType());
	fGradient.SetOffset(source->GetOffset());
	fGradient.SetFreq(source->GetFreq());
	fGradient.SetAmplitude(source->GetAmplitude());
	fGradient.SetStrech(source->GetStrech());
	fGradient.SetSxSy(source->GetSx(), source->GetSy());
	fGradient.SetExEy(source->GetEx(), source->GetEy());
	// The new list is filled before the old one is deleted, so a source that shares the held list
	// can still be read.
	QVGradient* list = new QVGradient();
	if (source->GetGradient() != nullptr)
		list->Copy(source->GetGradient());
	delete fGradient.GetGradient();
	fGradient.SetGradient(list);
}


void
QVFillerInspectorGradient::SetGradient(QVGradientContainer* gradient)
{
	if (gradient == nullptr)
		return;
	const bool locked = Lock();
	// The copying goes on even when Lock() fails; the flag just keeps Unlock() paired.
	fComposer->SetGradient(gradient);
	// Assignment copies the segments into the held gradient's own list.
	if (gradient != &fGradient)
		fGradient = *gradient;
	if (locked)
		Unlock();
}


void
QVFillerInspectorGradient::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kEdited:
			// The composer gives its own buffer to the preview, so this one read covers edits from
			// both gadgets.
			_CopyFrom(fPreview->GetGradBuf());
			Invoke(NULL);
			break;
		case kCatalog:
			if (fCatalog->GetGradient() == nullptr)
				break;
			_CopyFrom(fCatalog->GetGradient());
			fComposer->SetGradient(&fGradient);
			Invoke(NULL);
			break;
		case 'DATA':
		case '_RRC':
		{
			enum { kMaxFiles = 64 };
			std::string paths[kMaxFiles];
			int32 count = 0;
			qv_gradient_files::DroppedFiles(message, paths, &count, kMaxFiles);
			for (int32 i = 0; i < count; i++) {
				QVGradientContainer* gradient
					= qv_gradient_files::GradientFromFile(paths[i].c_str());
				// A file that holds no gradient changes nothing.
				if (gradient == nullptr)
					continue;
				// SetGradient copies, so the loaded container and its separate segment list are
				// both freed here. With several files the last readable one stays.
				SetGradient(gradient);
				delete gradient->GetGradient();
				delete gradient;
				Invoke(NULL);
			}
			break;
		}
		default:
			QVControl::MessageReceived(message);
	}
}
