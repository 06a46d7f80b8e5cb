// The document file: a message file of two records, the version ('vxdv',
// "vers" 101) and the document ('vdoc'); loading it, or a picture, an
// animation or a 3D object as a new document; saving it whole.
#include "QVLayerDocument.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "QV3DLayer.h"
#include "QVAlert.h"
#include "QVBitmapLayer.h"
#include "QVBitmapRoster.h"
#include "QVCacheLayer.h"
#include "QVDocumentWindow.h"
#include "QVEnvelopManager.h"
#include "QVMessage.h"
#include "QVMsgFile.h"
#include "QVObjectLayer.h"
#include "QVRaster.h"
#include "QVRasterFile.h"
#include "QVRasterFilters.h"
#include "QVRasterIO.h"
#include "QVRasterLayer.h"
#include "QVToolState.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"
#include "ShownPath.h"
#include "String.h"

namespace {

// Load takes a file whose "vers" lies from kOldestVersion to this number, both included, so 99 is
// refused as obsolete and 102 as too new. SaveInto stamps every file with this number: raising it
// shuts new files out of programs built with a lower one.
const int32 kDocumentVersion = 101;
const int32 kOldestVersion = 100;
// Nesting of "QVL:Child" below a user layer that a document may have; a
// deeper child is skipped with its subtree, so that no file can exhaust
// the stack.
const int32 kMaxDepth = 64;
const char* kDocumentMimeType = "image/x-Vandoral-VellumixDocument";
// A canvas wider or taller than this, or with an edge farther out, cannot
// come from the editor, and composing it would take for ever: a file that
// holds one is refused as damaged.
const int64 kLargestCanvasSide = 1 << 16;
const int64 kFarthestCanvasEdge = 1 << 24;


bool
CanvasFits(QVMessage* record)
{
	// A record without a frame passes, as the constructor can do without one.
	QVRect<int32> frame;
	if (!record->FindRect("QVD:Frame", &frame))
		return true;
	for (int32 edge : {frame.left, frame.top, frame.right, frame.bottom}) {
		if (edge < -kFarthestCanvasEdge || edge > kFarthestCanvasEdge)
			return false;
	}
	// Edges are inclusive, so a width is right - left + 1 and the strict comparison allows exactly
	// 65536 pixels: 0 to 65535 gives 65535 and passes, 0 to 65536 is refused. An inverted frame
	// gives a negative difference and passes.
	return int64(frame.right) - frame.left < kLargestCanvasSide
		&& int64(frame.bottom) - frame.top < kLargestCanvasSide;
}

void
add_to_dispatcher(QVLayerDocument* document)
{
	if (qv_dispatcher != nullptr)
		qv_dispatcher->Documents()->AddItem(document);
}

// Failures to load or save are errors: the alert shows the stop sign.
void
alert(const BString& text)
{
	QVAlert* alert = new QVAlert(text.String(), "OK", nullptr, nullptr,
		nullptr, nullptr);
	alert->SetKind(QV_ALERT_ERROR);
	alert->Go();
}

} // namespace


// Rebuilds a document from the record that Archive writes: first the envelope manager and the
// plain fields, then the root layer, then the tree below it, and the window last.
QVLayerDocument::QVLayerDocument(QVMessage* archive, const char* name,
	const char* path)
{
	_InitFields();
	// An inverted frame, right below left, stands until the record supplies a real one.
	SetCanvasFrame(QVRect<int32>(1, 1, -1, -1));

	// The manager has to be in place before any layer is read, because LoadObjects hands
	// EnvelopManager() to UnarchiveObject for each object.
	QVMessage managerArchive(uint32(0));
	if (archive->FindMessage("QVD:EnvelopManager", &managerArchive))
		ReplaceEnvelopManager(new QVEnvelopManager(&managerArchive));

	SetName(name);
	SetPath(path);
	archive->FindInt32("QVD:object_id", &fObjectID);
	archive->FindInt32("QVD:layer_id", &fLayerID);
	archive->FindInt32("QVD:unique_id", &fUniqueID);
	QVMessage exportMessage(uint32(0));
	if (archive->FindMessage("QVD:export_msg", &exportMessage)) {
		*ExportMessage() = exportMessage;
		// Files of earlier versions wrote the settings with code 0.
		ExportMessage()->what = 'expt';
	}

	// Stays null when the record has no object count; LoadObjects and the end of this constructor
	// test for that.
	QVLoadingStatus* status = nullptr;
	int32 objects = 0;
	if (archive->FindInt32("QVD:ObjectNumber", &objects))
		status = QVLoadingStatus::Make(QVRect<int32>(0, 0, 150, 30), objects,
			nullptr);

	QVRect<int32> frame;
	if (archive->FindRect("QVD:Frame", &frame))
		SetCanvasFrame(frame);

	fPreviewMode = 0;
	int32 background = 0;
	const void* raw = nullptr;
	int32 rawSize = 0;
	// Archive writes the colour as one packed integer, and that form wins if both are there. The
	// other form is four raw bytes in the order SetRGBA takes them; the size test keeps the reads
	// inside the block.
	if (archive->FindInt32("QVD:QVBckgrd", &background)) {
		qv_color color;
		color.SetARGBPixel(uint32(background));
		QVDocument::SetBackgroundColor(color);
	} else if (archive->FindData("QVD:Bckgrd", 'RAWT', &raw, &rawSize)
		&& raw != nullptr && rawSize >= 4) {
		const uint8* bytes = static_cast<const uint8*>(raw);
		qv_color color;
		color.SetRGBA(bytes[0], bytes[1], bytes[2], bytes[3]);
		QVDocument::SetBackgroundColor(color);
	}

	// Redrawing is held off while the tree is only partly built. The two calls after the loop undo
	// this in reverse order, so a new way out of the loop must still pass through them.
	EnvelopManager()->SetAcceptRedraw(false, true);
	// The root reads the same record as the document, since Archive lets it write its fields
	// straight into that record.
	fViewerLayer = new QVViewerLayer(archive, this, name);
	fViewerLayer->BeginInvalidate();
	QVMessage child(uint32(0));
	for (int32 i = 0; archive->FindMessage("QVL:Child", i, &child); i++) {
		const char* className = nullptr;
		// Only user layers stand below the root.
		if (child.FindString("Class", &className) && className != nullptr
			&& strcmp(className, "QVUserLayer") == 0) {
			QVUserLayer* layer = new QVUserLayer(&child);
			fViewerLayer->AddChild(layer, true);
			// Depth 1 stands for the objects directly below a user layer, the first of the
			// kMaxDepth levels.
			LoadObjects(layer, &child, status, 1);
		}
		child.MakeEmpty();
	}
	fViewerLayer->EndInvalidate();
	EnvelopManager()->SetAcceptRedraw(true, true);

	CreateViewer(false);
	if (status != nullptr)
		status->Quit();
	if (fViewer[0] != nullptr)
		fViewer[0]->Show();
}


// Passes the work to the root layer, so it can be called only once fViewerLayer exists.
QVLayer*
QVLayerDocument::UnarchiveObject(QVMessage* archive, QVEnvelopManager* manager)
{
	return fViewerLayer->UnarchiveObject(archive, manager);
}


// Adds the children found in the archive to the parent, then calls itself for the children of
// each. A child without a class name, or one that yields no layer, is left out with its whole
// subtree.
void
QVLayerDocument::LoadObjects(QVLayer* parent, QVMessage* archive,
	QVLoadingStatus* status, int32 depth)
{
	if (parent == nullptr || archive == nullptr || depth > kMaxDepth)
		return;
	QVMessage child(uint32(0));
	for (int32 i = 0; archive->FindMessage("QVL:Child", i, &child); i++) {
		const char* className = nullptr;
		if (child.FindString("Class", &className) && className != nullptr) {
			QVLayer* layer = nullptr;
			// Cache layers are built here and do not advance the progress display; every other
			// named child advances it by one step, even when no layer comes of it.
			if (strcmp(className, "QVCacheLayer") == 0)
				layer = new QVCacheLayer(&child);
			else {
				layer = UnarchiveObject(&child, EnvelopManager());
				if (status != nullptr)
					status->Step();
			}
			if (layer != nullptr) {
				parent->AddChild(layer, true);
				// Objects at depth 64 are still added, but their own children are not read.
				if (depth < kMaxDepth)
					LoadObjects(layer, &child, status, depth + 1);
			}
		}
		// One message serves for all siblings, so it is emptied before the next is read into it.
		child.MakeEmpty();
	}
}


void
QVLayerDocument::Archive(QVMessage* record)
{
	fViewerLayer->Archive(record, false);
	// Set after the root has written, so that the record ends up as 'vdoc' whatever code the root
	// may have left.
	record->what = 'vdoc';
	record->AddInt32("QVD:object_id", fObjectID);
	record->AddInt32("QVD:layer_id", fLayerID);
	record->AddInt32("QVD:unique_id", fUniqueID);
	record->AddInt32("QVD:preview", fPreviewMode);
	record->AddRect("QVD:Frame", CanvasFrame());
	// The constructor reads this count to size its progress display.
	record->AddInt32("QVD:ObjectNumber", CountObjects());
	record->AddMessage("QVD:export_msg", ExportMessage());
	record->AddInt32("QVD:QVBckgrd", int32(BackgroundColor().ARGBPixel()));
	QVMessage manager(uint32(0));
	EnvelopManager()->Archive(&manager);
	record->AddMessage("QVD:EnvelopManager", &manager);
}


// Tries the path as a document first and, whatever the reason that fails, as a picture or 3D
// object through LoadImage. Only when both fail does it return null with both reasons in the text;
// a null path or name returns null with no text at all.
QVLayerDocument*
QVLayerDocument::Load(const char* path, const char* name, bool showErrors,
	BString* error)
{
	if (path == nullptr || name == nullptr)
		return nullptr;

	const char* failure = nullptr;
	QVMsgFile file;
	QVMessage version(uint32(0));
	QVMessage record(uint32(0));
	int32 vers = 0;
	// The tests run in file order and stop at the first failure: the document record is read only
	// after the version is accepted, and its canvas is checked before any document is built from
	// it.
	if (!file.Open(path, QV_BIN_READ))
		failure = "Can't open file";
	else if (!file.GetMessage(&version) || version.IsEmpty()
		|| version.what != 'vxdv' || !version.FindInt32("vers", &vers))
		failure = "This is not an Vellumix file.";
	else if (vers < kOldestVersion)
		failure = "This Vellumix file is obsolete and can't be loaded.";
	else if (vers > kDocumentVersion)
		failure = "This Vellumix file was created with a newer version of "
			"Vellumix\nand cannot be opened.";
	else if (!file.GetMessage(&record) || !CanvasFits(&record))
		failure = "This Vellumix file is corrupted or incomplete and cannot "
			"be opened.";
	// Reached after success and failure alike, and before LoadImage opens the same path for
	// itself.
	file.Close();

	if (failure == nullptr) {
		QVLayerDocument* document = new QVLayerDocument(&record, name, path);
		add_to_dispatcher(document);
		return document;
	}

	BString imageFailure;
	QVLayerDocument* document = LoadImage(path, name, &imageFailure);
	if (document != nullptr) {
		// A damaged picture opens with what could be read of it, and says
		// so.
		if (imageFailure.Length() > 0) {
			BString text(imageFailure);
			text << "File: " << ShownPath(path).c_str();
			if (error != nullptr)
				*error = text;
			if (showErrors)
				alert(text);
		}
		return document;
	}

	BString text("Error while loading document!\nError: ");
	text << failure;
	if (imageFailure.Length() > 0)
		text << "\n" << imageFailure;
	text << "\nFile: " << ShownPath(path).c_str();
	if (error != nullptr)
		*error = text;
	if (showErrors)
		alert(text);
	return nullptr;
}


QVLayerDocument*
QVLayerDocument::LoadImage(const char* path, const char* name, BString* error)
{
	if (path == nullptr || name == nullptr) {
		if (error != nullptr)
			*error = "Internal Error 103";
		return nullptr;
	}

	qv_color background;
	background.SetRGBA(255, 255, 255, 0);

	QVPictureFile picture(path);
	// Detaching makes this function responsible for the pixels: they go into the bitmap layer, or
	// are deleted below if the layer tree cannot be locked.
	QVRasterList* frames = picture.DetachFrames();
	QVRaster* raster = picture.DetachRaster();
	if (picture.Damaged() && error != nullptr) {
		*error = frames != nullptr || raster != nullptr
			? "This picture is damaged or incomplete: only what could be "
				"read of it is shown.\n"
			: "File cannot be loaded. The file is damaged or incomplete.\n";
	}

	if (frames != nullptr || raster != nullptr) {
		QVRaster* first = frames != nullptr ? frames->ItemAt(0) : raster;
		QVRect<int32> f = first->Frame();
		// Half the size, rounded down, moves the picture's middle to the origin: a frame from 0 to
		// 99 gives 50 and a canvas from -50 to 49, while 0 to 100 also gives 50 and a canvas from
		// -50 to 50.
		int32 hw = (f.right - f.left + 1) / 2;
		int32 hh = (f.bottom - f.top + 1) / 2;
		QVRect<int32> canvas = f;
		canvas.OffsetBy(-hw, -hh);
		QVPoint<int32> origin(canvas.left, canvas.top);

		QVLayerDocument* document = new QVLayerDocument(name, canvas,
			background);
		add_to_dispatcher(document);
		QVViewerLayer* root = document->ViewerLayer();
		if (root->LockHirarchy()) {
			// Relies on a new document already having a user layer as the root's first child.
			QVLayer* user = root->ChildAt(0);
			root->BeginInvalidate();
			int32 id = int32(document->GetUniqueID());
			QVBitmapLayer* layer = frames != nullptr
				? new QVBitmapLayer(id, frames, name, origin)
				: new QVBitmapLayer(id, raster, name, origin);
			// If the layer is not valid the document still opens, without the picture.
			if (layer->IsValid())
				user->AddChild(layer, true);
			else
				delete layer;
			root->EndInvalidate();
			root->UnlockHirarchy();
		} else if (frames != nullptr) {
			delete frames;
		} else
			delete raster;
		return document;
	}

	// A file recognised as a damaged picture is not tried as a 3D object. The canvas, -128 to 127
	// inclusive, is 256 pixels a side, and the object is loaded at its top left corner.
	if (!picture.Damaged() && QV3DLayer::Check(path)) {
		QVLayerDocument* document = new QVLayerDocument(name,
			QVRect<int32>(-128, -128, 127, 127), background);
		add_to_dispatcher(document);
		QVViewerLayer* root = document->ViewerLayer();
		if (root->LockHirarchy()) {
			QVLayer* user = root->ChildAt(0);
			root->BeginInvalidate();
			QV3DLayer* layer = new QV3DLayer(int32(document->GetUniqueID()),
				name);
			layer->Load(path, QVPoint<int32>(-128, -128));
			user->AddChild(layer, true);
			root->EndInvalidate();
			root->UnlockHirarchy();
		}
		return document;
	}

	// For a damaged picture the text set earlier is kept.
	if (error != nullptr && !picture.Damaged())
		*error = "File cannot be loaded. Unknown file format.\n";
	return nullptr;
}


// The result tells whether a file name still has to be asked for, not whether saving worked: it is
// false after writing to the known path, even if SaveInto failed.
bool
QVLayerDocument::Save(bool saveAs)
{
	if (!saveAs && fPath != nullptr) {
		SaveInto(fPath, true);
		return false;
	}
	// The panel offers the name with the document file's extension, in
	// place of the extension of a picture the document was opened from, so
	// that the file is known for what it is by other programs too.
	std::string name(fName != nullptr ? fName : "");
	// Only a last part of one to four letters or digits counts as an extension: "photo.jpeg"
	// becomes "photo.vx", but "notes.backup" becomes "notes.backup.vx".
	const size_t dot = name.rfind('.');
	if (dot != std::string::npos && dot + 1 < name.size()
		&& name.size() - dot - 1 <= 4
		&& std::all_of(name.begin() + long(dot) + 1, name.end(),
			[](unsigned char c) { return std::isalnum(c) != 0; })) {
		name.erase(dot);
	}
	name += ".vx";
	QVMessage request('vxOs');
	request.AddString("docname", name.c_str());
	request.AddPointer("document", this);
	if (qv_dispatcher != nullptr)
		qv_dispatcher->PostMessage(&request);
	return true;
}


bool
QVLayerDocument::SaveInto(const char* path, bool showErrors, BString* error)
{
	if (path == nullptr)
		return false;
	if (qv_bitmaproster != nullptr)
		qv_bitmaproster->ResetForArchiving();

	// Both records are complete in memory before the file is opened. They must be written version
	// first, the order in which Load reads them.
	QVMessage record(uint32(0));
	Archive(&record);
	QVMessage version('vxdv');
	version.AddInt32("vers", kDocumentVersion);

	const char* failure = nullptr;
	QVMsgFile file;
	if (!file.OpenReplacing(path))
		failure = "Cannot open file";
	else if (!file.PutMessage(&version) || !file.PutMessage(&record)) {
		failure = "Write failed";
		file.Abandon();
	} else {
		// Closing can itself fail, so success is asked for only afterwards, and the file type is
		// set only on a file that was completed.
		file.Close();
		if (!file.CloseSucceeded())
			failure = "Write failed";
		else
			QVRasterFilters::SetMimeType(path, kDocumentMimeType);
	}

	if (failure != nullptr) {
		// The previous file stays as it was; the document keeps its
		// changes and stays open. The reason tells a full disk from a
		// folder the user may not write to.
		fCloseAfterSave = false;
		BString text;
		text << "Error while saving document!\nError: " << failure;
		// An error number of 0 means there is no system reason to add.
		if (file.Error() != 0)
			text << ": " << strerror(file.Error());
		text << "\nFile: " << ShownPath(path).c_str() << "\n";
		if (error != nullptr)
			*error = text;
		if (showErrors)
			alert(text);
		return false;
	}

	SetModified(false);
	// The windows are prepared first, then the dispatcher is sent the document's pointer. The
	// document is not deleted here, so it must stay alive until that message is handled.
	if (fCloseAfterSave) {
		for (QVDocumentWindow* window : fViewer) {
			if (window != nullptr)
				window->PrepareToQuit(true);
		}
		QVMessage request('vxDd');
		request.AddPointer("document", this);
		if (qv_dispatcher != nullptr)
			qv_dispatcher->PostMessage(&request);
	}
	return true;
}
