// The document window's way out and in for pictures: the Export submenu
// built from the registry of image handlers, the start of one handler's
// export window, and the import panel of File ▸ Import.
#include "QVAppDocumentWindow.h"

#include "AppDefs.h"
#include "FilePanel.h"
#include "Menu.h"
#include "MenuItem.h"
#include "QVEventManager.h"
#include "QVLayerDocument.h"
#include "QVPrefSetting.h"
#include "QVRasterFilters.h"
#include "QVRasterIO.h"


// Returns a new menu that the caller must add to a menu or delete. Internal handlers go straight
// into it; the others go into a submenu made when the first of them turns up.
BMenu*
QVAppDocumentWindow::createExportMenu()
{
	QVRasterFilters* registry = QVRasterFilters::Instantiate();
	if (registry == nullptr || registry->CountFilters() == 0)
		return nullptr;
	const bool translatorsOnly = qv_pref_settings != nullptr
		&& qv_pref_settings->PrefTranslatorsOnly();
	BMenu* menu = new BMenu("Export");
	// With the translators-only preference the menu itself takes the translators and internal
	// handlers are skipped, so no submenu is made.
	BMenu* translators = translatorsOnly ? menu : nullptr;
	bool madeTranslators = false;
	for (uint32 i = 0; i < registry->CountFilters(); i++) {
		QVRasterIO* io = registry->FilterAt(i);
		if (io == nullptr)
			continue;
		const bool internal = io->IsInternal();
		if (translatorsOnly && internal)
			continue;
		if (!internal && translators == nullptr) {
			translators = new BMenu("BeOS Translators");
			madeTranslators = true;
		}
		BMessage* message = new BMessage('vxEd');
		message->AddPointer("document", Document());
		message->AddInt32("viewid", ViewID());
		// The item carries the handler's id rather than a pointer, and exportDocument looks the
		// handler up again when it is chosen.
		message->AddInt32("raster_io_id", int32(io->Id()));
		BMenuItem* item = new BMenuItem(io->MenuName(), message);
		item->SetTarget(this, nullptr);
		(internal ? menu : translators)->AddItem(item);
	}
	// Adding the submenu after the loop puts it last. The flag keeps the menu from being added to
	// itself in the translators-only case.
	if (madeTranslators)
		menu->AddItem(translators);
	return menu;
}


bool
QVAppDocumentWindow::exportDocument(int32 rasterIoId, int32 viewId)
{
	QVRasterFilters* registry = QVRasterFilters::Instantiate();
	QVDocument* document = Document();
	if (registry == nullptr || document == nullptr)
		return false;
	QVRasterIO* io = registry->FilterForId(uint32(rasterIoId));
	if (io == nullptr)
		return false;
	QVMessage found;
	// The settings are found under the handler's menu name. They point at the local message above,
	// so they last only until this method returns.
	QVMessage* settings = document->FindExportMessage(io->MenuName(), &found)
		? &found : nullptr;
	bool shown = false;
	const uint32 capabilities = io->Capabilities();
	// Animation comes first. A handler that can write both falls back to its still export only if
	// no animation window opened.
	if ((capabilities & kRasterIOWritesAnim) != 0) {
		if (QVRasterAnimIO* anim = dynamic_cast<QVRasterAnimIO*>(io))
			shown = anim->ShowExport(nullptr, document, viewId, settings);
	}
	if (!shown && (capabilities & kRasterIOWritesStill) != 0) {
		if (QVRasterStillIO* still = dynamic_cast<QVRasterStillIO*>(io))
			shown = still->ShowExport(nullptr, document, viewId, settings);
	}
	return shown;
}


// Runs twice for one import. The menu's message has no "refs" and opens the panel; the panel then
// sends a copy of that message back here with the chosen files added.
void
QVAppDocumentWindow::_Import(BMessage* message)
{
	entry_ref ref;
	if (message->FindRef("refs", &ref) == B_OK) {
		// The panel's answer: the files are dropped on the canvas's corner.
		QVEventManager* manager = EventManager();
		QVDocument* document = Document();
		if (manager == nullptr || document == nullptr)
			return;
		const QVRect<int32> frame = document->CanvasFrame();
		message->what = B_REFS_RECEIVED;
		manager->MessageDropped(message,
			QVPoint<double>(double(frame.left), double(frame.top)));
		return;
	}
	if (fImportPanel == nullptr) {
		// The panel allows several files and hides instead of closing, so one panel serves later
		// imports too.
		fImportPanel = new BFilePanel(B_OPEN_PANEL, nullptr, nullptr, 0, true,
			nullptr, nullptr, true, true);
	}
	bool sequence = false;
	// The panel's window runs in its own thread and must be locked before its title is changed.
	if (message->FindBool("force_image_sequence", &sequence) == B_OK
		&& fImportPanel->Window() != nullptr && fImportPanel->Window()->Lock()) {
		fImportPanel->Window()->SetTitle(sequence ? "Import Image Sequence"
			: "Import Image");
		fImportPanel->Window()->Unlock();
	}
	fImportPanel->SetMessage(message);
	fImportPanel->SetTarget(BMessenger(this));
	if (!fImportPanel->IsShowing())
		fImportPanel->Show();
}
