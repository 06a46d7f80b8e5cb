// The registry of image handlers and quantizer descriptions.
#include "QVRasterFilters.h"

#include <cstring>
#include <mutex>

#include "MimeType.h"
#include "Node.h"
#include "NodeInfo.h"
#include "InverseQuantizer.h"
#include "NeuralNetQuantizer.h"
#include "OctreeQuantizer.h"
#include "QVGifIO.h"
#include "QVJavaScriptIO.h"
#include "QVJpegIO.h"
#include "QVPngIO.h"
#include "QVTargaIO.h"
#include "QVTranslatorIO.h"

namespace {

// Holds one process-wide registry, built on the first Instantiate call, that answers lookups of
// image handlers and quantizer descriptions by index, by id or by file extension. Lookups walk the
// lists from the front, so registration order decides which handler wins when several match. The
// registry owns its entries; callers get borrowed pointers, or null when nothing matches. Stamping
// a file's type uses neither list and needs no instance.
QVRasterFilters* sInstance = nullptr;
std::once_flag sOnce;

}	// namespace


QVRasterFilters*
QVRasterFilters::Instantiate()
{
	// Made once, before any export thread runs; a once-flag keeps two early
	// callers from making two.
	std::call_once(sOnce, [] { sInstance = new QVRasterFilters(); });
	return sInstance;
}


QVRasterFilters::QVRasterFilters()
	:
	fFilters(nullptr, 10),
	fQuantizers(nullptr, 16)
{
	// The elements are constructed from left to right, which fixes the ids QVRasterIO hands out. A
	// handler dropped below for having no capabilities has used up its id, so ids may have gaps
	// and must not serve as indexes.
	QVRasterIO* handlers[] = {
		new QVAnimGifIO(),
		new QVSimpleGifIO(),
		new QVJpegIO(),
		new QVPngIO(),
		new QVTargaIO(),
		new QVJavaScriptIO()
	};
	for (QVRasterIO* handler : handlers) {
		if (handler->Capabilities() != 0)
			fFilters.AddItem(handler);
		else
			delete handler;
	}
	// The platform's translators follow the editor's own handlers.
	QVTranslatorIO::InstantiateMultiple(fFilters);
	fQuantizers.AddItem(new OctreeQuantizerInfo());
	fQuantizers.AddItem(new InverseQuantizerInfo());
	fQuantizers.AddItem(new NeuralNetQuantizerInfo());
}


QVRasterFilters::~QVRasterFilters()
{
	for (int32 i = fFilters.CountItems() - 1; i >= 0; i--)
		delete fFilters.ItemAt(i);
	for (int32 i = fQuantizers.CountItems() - 1; i >= 0; i--)
		delete fQuantizers.ItemAt(i);
}


uint32
QVRasterFilters::CountFilters() const
{
	return uint32(fFilters.CountItems());
}


QVRasterIO*
QVRasterFilters::FilterAt(uint32 index) const
{
	if (index >= uint32(fFilters.CountItems()))
		return nullptr;
	return fFilters.ItemAt(int32(index));
}


QVRasterIO*
QVRasterFilters::FilterForId(uint32 id) const
{
	for (int32 i = 0; i < fFilters.CountItems(); i++) {
		if (fFilters.ItemAt(i)->Id() == id)
			return fFilters.ItemAt(i);
	}
	return nullptr;
}


bool
QVRasterFilters::FilterIdForExtension(const char* extension, uint32& id) const
{
	if (extension == nullptr)
		return false;
	const size_t length = std::strlen(extension);
	for (int32 i = 0; i < fFilters.CountItems(); i++) {
		QVRasterIO* handler = fFilters.ItemAt(i);
		// A handler whose list is null or empty is passed over, even for an empty extension.
		const char* item = handler->Extension();
		// Items separated by ";", up to an empty item or the end.
		while (item != nullptr && *item != '\0' && *item != ';') {
			const char* end = std::strchr(item, ';');
			size_t itemLength = end != nullptr ? size_t(end - item)
				: std::strlen(item);
			// The length test keeps a longer extension from matching across the separator into the
			// next item. With the items "jpg;jpeg", both "jp" and "jpe" match, while "jpg;" does
			// not.
			if (itemLength >= length
				&& std::strncmp(item, extension, length) == 0) {
				id = handler->Id();
				return true;
			}
			item = end != nullptr ? end + 1 : nullptr;
		}
	}
	return false;
}


uint32
QVRasterFilters::CountQuantizers() const
{
	return uint32(fQuantizers.CountItems());
}


QuantizerInfo*
QVRasterFilters::QuantizerInfoAt(uint32 index) const
{
	if (index >= uint32(fQuantizers.CountItems()))
		return nullptr;
	return fQuantizers.ItemAt(int32(index));
}


QuantizerInfo*
QVRasterFilters::QuantizerInfoForId(uint32 id) const
{
	for (int32 i = 0; i < fQuantizers.CountItems(); i++) {
		if (uint32(fQuantizers.ItemAt(i)->Id()) == id)
			return fQuantizers.ItemAt(i);
	}
	return nullptr;
}


bool
QVRasterFilters::SetMimeType(const char* path, const char* mimeType)
{
	if (path == nullptr || mimeType == nullptr)
		return false;
	BMimeType type;
	// The type is checked before the file is opened, so a malformed type never touches the file.
	if (type.SetTo(mimeType) != B_OK || !type.IsValid())
		return false;
	BNode node;
	if (node.SetTo(path) != B_OK || node.InitCheck() != B_OK)
		return false;
	BNodeInfo info;
	if (info.SetTo(&node) != B_OK || info.InitCheck() != B_OK)
		return false;
	return info.SetType(mimeType) == B_OK;
}
