// The export wizard on the headless display over a small picture document:
// the exports it prepares, their selection and removal, the handler
// choice with and without the internal handlers, an export written through
// the save panel's answer, and the translators' settings gadget.
#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "Entry.h"
#include "ExportTestSupport.h"
#include "Message.h"
#include "Messenger.h"
#include "PathMapping.h"
#include "PlatformTest.h"
#include "QVBView.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVCycle.h"
#include "QVExportParams.h"
#include "QVExportWindows.h"
#include "QVExportWizard.h"
#include "QVLabel.h"
#include "QVLayerDocument.h"
#include "QVPrefSetting.h"
#include "QVRaster.h"
#include "QVRasterFilters.h"
#include "QVRasterIOView.h"
#include "QVString.h"
#include "QVTranslatorIO.h"
#include "View.h"

class ExportWizardTest : public ExportFolderTest {
protected:
	void TearDown() override
	{
		if (fWizard != nullptr) {
			BMessenger messenger(fWizard);
			fWizard->PostMessage('clos');
			EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }));
		}
		ExportFolderTest::TearDown();
	}

	// Opens the wizard and waits for its first export.
	void Open()
	{
		fWizard = new QVExportWizard(nullptr, &fDocument, 0);
		ASSERT_TRUE(fWizard->HasInterface());
		ASSERT_TRUE(SyncLooper(fWizard));
	}

	// Chooses the cycle's label and adds an export of it.
	void Add(const char* handler)
	{
		ASSERT_TRUE(fWizard->Lock());
		const int32 index = fWizard->ExportCycle()->FindLabel(handler);
		EXPECT_GE(index, 0) << handler;
		fWizard->ExportCycle()->SetCurrentSelection(index);
		fWizard->Unlock();
		fWizard->PostMessage('exad');
		ASSERT_TRUE(SyncLooper(fWizard));
	}

	void Send(uint32 what)
	{
		fWizard->PostMessage(what);
		ASSERT_TRUE(SyncLooper(fWizard));
	}

	// The handlers' menu names of the exports, in the row's order, and the
	// current position with the options group's title.
	std::string State()
	{
		EXPECT_TRUE(fWizard->Lock());
		std::string state;
		for (int32 i = 0; i < fWizard->CountExports(); i++) {
			QVExportWizard::_SExportParams* record = fWizard->ExportAt(i);
			QVRasterIO* io = record->still != nullptr
				? static_cast<QVRasterIO*>(record->still) : record->anim;
			state += std::string(io->MenuName()) + "|";
		}
		state += " current " + std::to_string(fWizard->CurrentExport()) + " "
			+ fWizard->OptionsTitle();
		fWizard->Unlock();
		return state;
	}

	// White behind a blue and red picture.
	PictureDocument fDocument{qv_color(255, 255, 255, 255), 0xFFFF0000u};
	QVExportWizard* fWizard = nullptr;
};


TEST_F(ExportWizardTest, OpensWithTheFirstHandlerCurrent)
{
	Open();
	EXPECT_EQ(State(), "Animated GIF| current 0 Animated GIF");
	ASSERT_TRUE(fWizard->Lock());
	EXPECT_FALSE(fWizard->PreviousButton()->IsEnabled());
	EXPECT_FALSE(fWizard->NextButton()->IsEnabled());
	EXPECT_TRUE(fWizard->RemoveButton()->IsEnabled());
	EXPECT_TRUE(fWizard->ExportButton()->IsEnabled());
	EXPECT_FALSE(fWizard->CancelButton()->IsEnabled());
	EXPECT_STREQ(fWizard->SizeLabel()->Label(),
		"Size : 40 x 30 Pixels, 1 Frame");
	QVExportView* summary = fWizard->currentExportView();
	ASSERT_NE(summary, nullptr);
	EXPECT_STREQ(summary->SizeText(), "(unknown)");
	EXPECT_STREQ(summary->SpeedText(), "??:??");

	// Headers before the internal handlers and before the translators,
	// disabled; label i belongs to the registry's handler in that order.
	QVCycle* cycle = fWizard->ExportCycle();
	QVRasterFilters* registry = QVRasterFilters::Instantiate();
	ASSERT_EQ(cycle->CountLabels(), int32(registry->CountFilters()) + 2);
	char text[256];
	ASSERT_TRUE(cycle->GetLabel(0, text));
	EXPECT_STREQ(text, "--(Internal Handlers)--");
	EXPECT_TRUE(cycle->LabelDisabled(0));
	const int32 translators = cycle->FindLabel("--(BeOS Translators)--");
	ASSERT_EQ(translators, 7);
	EXPECT_TRUE(cycle->LabelDisabled(translators));
	ASSERT_TRUE(cycle->GetLabel(translators + 1, text));
	EXPECT_STREQ(text, "PNG Images");
	fWizard->Unlock();

	// A header label adds nothing.
	Add("--(BeOS Translators)--");
	Add("--(Internal Handlers)--");
	EXPECT_EQ(State(), "Animated GIF| current 0 Animated GIF");
}


TEST_F(ExportWizardTest, SelectingAndRemovingWorkOnPositions)
{
	Open();
	Add("GIF");
	// Its colour reduction lists the palette's methods at once.
	ASSERT_TRUE(fWizard->Lock());
	QVCycle* methods = fWizard->currentRasterIOView()->MethodCycle();
	ASSERT_NE(methods, nullptr);
	char method[256];
	EXPECT_TRUE(methods->GetLabel(methods->CurrentSelection(), method));
	EXPECT_STREQ(method, "Adaptive Reduction");
	fWizard->Unlock();
	Add("PNG Images");
	EXPECT_EQ(State(), "Animated GIF|GIF|PNG Images| current 2 PNG Images");
	Send('exnx');
	EXPECT_EQ(State(), "Animated GIF|GIF|PNG Images| current 2 PNG Images");
	Send('expv');
	Send('expv');
	Send('expv');
	EXPECT_EQ(State(), "Animated GIF|GIF|PNG Images| current 0 Animated GIF");
	ASSERT_TRUE(fWizard->Lock());
	EXPECT_FALSE(fWizard->PreviousButton()->IsEnabled());
	EXPECT_TRUE(fWizard->NextButton()->IsEnabled());
	fWizard->Unlock();

	// "Select" names its export by number; after a removal the numbers
	// and the positions no longer agree.
	Send('exsl');
	EXPECT_EQ(State(), "Animated GIF|GIF|PNG Images| current 0 Animated GIF");
	Send('exrm');
	EXPECT_EQ(State(), "GIF|PNG Images| current 0 GIF");
	BMessage select('exsl');
	select.AddInt32("export_index", 2);
	fWizard->PostMessage(&select);
	ASSERT_TRUE(SyncLooper(fWizard));
	EXPECT_EQ(State(), "GIF|PNG Images| current 1 PNG Images");
	select.ReplaceInt32("export_index", 0);
	fWizard->PostMessage(&select);
	ASSERT_TRUE(SyncLooper(fWizard));
	EXPECT_EQ(State(), "GIF|PNG Images| current 1 PNG Images");

	// Removing the last of three makes the second current; removing the
	// only one leaves none.
	Add("JPEG");
	Send('exrm');
	EXPECT_EQ(State(), "GIF|PNG Images| current 1 PNG Images");
	Send('exrm');
	Send('exrm');
	EXPECT_EQ(State(), " current -1 (no export selected)");
	ASSERT_TRUE(fWizard->Lock());
	EXPECT_FALSE(fWizard->RemoveButton()->IsEnabled());
	EXPECT_FALSE(fWizard->ExportButton()->IsEnabled());
	fWizard->Unlock();
	Send('exrm');
	EXPECT_EQ(State(), " current -1 (no export selected)");
}


TEST_F(ExportWizardTest, HidingTheInternalHandlersLeavesTheTranslators)
{
	QVPrefSetting* saved = qv_pref_settings;
	QVPrefSetting settings;
	settings.SetPrefTranslatorsOnly(true);
	qv_pref_settings = &settings;
	Open();
	qv_pref_settings = saved;
	ASSERT_TRUE(fWizard->Lock());
	QVCycle* cycle = fWizard->ExportCycle();
	const char* want[] = { "--(BeOS Translators)--", "PNG Images",
		"JPEG Images", "Targa Images", "BMP Images" };
	ASSERT_EQ(cycle->CountLabels(), 5);
	for (int32 i = 0; i < 5; i++) {
		char text[256];
		ASSERT_TRUE(cycle->GetLabel(i, text));
		EXPECT_STREQ(text, want[i]);
	}
	fWizard->Unlock();
	EXPECT_EQ(State(), "PNG Images| current 0 PNG Images");
}


TEST_F(ExportWizardTest, ExportWritesTheChosenFileItsPageAndParameters)
{
	Open();
	Add("BMP Images");
	ASSERT_TRUE(fWizard->Lock());
	fWizard->currentRasterIOView()->HtmlBox()->SetValue(true);
	fWizard->Unlock();
	// The save panel's answer.
	entry_ref folder;
	ASSERT_EQ(get_ref_for_path(fFolder.c_str(), &folder), B_OK);
	BMessage reply('rply');
	reply.AddRef("directory", &folder);
	reply.AddString("name", "pic.bmp");
	fWizard->PostMessage(&reply);
	std::string status;
	ASSERT_TRUE(WaitForCondition([&] {
		if (!fWizard->Lock())
			return false;
		status = fWizard->StatusText() != nullptr ? fWizard->StatusText() : "";
		const bool done = !fWizard->Running()
			&& status.find("Exported to") != std::string::npos;
		fWizard->Unlock();
		return done;
	})) << status;
	// The status line names the file where it is on the disk.
	EXPECT_EQ("Exported to ~" + fFolder.substr(strlen("/boot/home")) + "/pic.bmp.", status);
	const std::string image = ReadReal(fReal + "/pic.bmp");
	ASSERT_GT(image.size(), 54u);
	EXPECT_EQ(image.substr(0, 2), "BM");
	const std::string page = ReadReal(fReal + "/pic.html");
	EXPECT_NE(page.find("<img src=\"pic.bmp\" width=\"40\" height=\"30\""),
		std::string::npos);
	QVMessage stored;
	EXPECT_TRUE(fDocument.FindExportMessage("BMP Images", &stored));
	// The wizard stays open with its controls back.
	ASSERT_TRUE(fWizard->Lock());
	EXPECT_TRUE(fWizard->ExportButton()->IsEnabled());
	EXPECT_FALSE(fWizard->CancelButton()->IsEnabled());
	// What the settings keep off stays off: this handler's background is
	// forced, and the GIF export's loop count waits for its check box.
	EXPECT_TRUE(fWizard->currentRasterIOView()->IsEnabled());
	EXPECT_FALSE(fWizard->currentRasterIOView()->BackgroundBox()->IsEnabled());
	QVGifParams* gif = dynamic_cast<QVGifParams*>(
		fWizard->ExportAt(0)->options->OptionsGadget());
	ASSERT_NE(gif, nullptr);
	EXPECT_FALSE(gif->LoopCount()->IsEnabled());
	fWizard->Unlock();

	// A folder that does not exist: shown, nothing stored.
	Add("Targa Images");
	ASSERT_TRUE(fWizard->Lock());
	fWizard->currentRasterIOView()->SetFilename(
		(fFolder + "/missing/pic.tga").c_str());
	fWizard->Unlock();
	fWizard->PostMessage('expt');
	ASSERT_TRUE(WaitForCondition([&] {
		if (!fWizard->Lock())
			return false;
		status = fWizard->StatusText() != nullptr ? fWizard->StatusText() : "";
		const bool done = !fWizard->Running()
			&& status.find("could not be written") != std::string::npos;
		fWizard->Unlock();
		return done;
	})) << status;
	EXPECT_FALSE(fDocument.FindExportMessage("Targa Images", &stored));
}


TEST_F(ExportWizardTest, TranslatorSettingsShowTheTranslatorsOwnView)
{
	QVRasterFilters* registry = QVRasterFilters::Instantiate();
	QVTranslatorIO* jpeg = nullptr;
	QVTranslatorIO* png = nullptr;
	for (uint32 i = 0; i < registry->CountFilters(); i++) {
		QVTranslatorIO* io = dynamic_cast<QVTranslatorIO*>(registry->FilterAt(i));
		if (io != nullptr && strcmp(io->MimeType(), "image/jpeg") == 0)
			jpeg = io;
		if (io != nullptr && strcmp(io->MimeType(), "image/png") == 0)
			png = io;
	}
	ASSERT_NE(jpeg, nullptr);
	ASSERT_NE(png, nullptr);
	QVMessage info;
	QVRasterView record;
	record.fIO = jpeg;
	record.mInfo = &info;
	record.mDoc = &fDocument;
	ASSERT_TRUE(jpeg->CreateView(record));
	QVTranslatorParams* params = static_cast<QVTranslatorParams*>(
		static_cast<QVControl*>(record.fView));
	EXPECT_STREQ(params->Label(), "BeOS Translator Configuration");
	ASSERT_NE(params->ConfigurationView(), nullptr);
	ASSERT_NE(params->Host(), nullptr);
	const QVRect<int32> before = params->ViewRect();
	EXPECT_GT(before.right, 0);
	// Once in its window the view may have grown: the gadget takes the
	// union.
	params->ConfigurationView()->ResizeTo(before.right + 40, before.bottom);
	BMessage attached('RiAw');
	params->MessageReceived(&attached);
	EXPECT_EQ(params->ViewRect().right, before.right + 40);
	EXPECT_EQ(params->Host()->UserMinSize().y,
		before.bottom - before.top + 16);
	delete params;

	record.fIO = png;
	record.fView = nullptr;
	ASSERT_TRUE(png->CreateView(record));
	params = static_cast<QVTranslatorParams*>(
		static_cast<QVControl*>(record.fView));
	EXPECT_EQ(params->ConfigurationView(), nullptr);
	EXPECT_EQ(params->CountChilds(), 2);
	delete params;
}
