// The icon manager: loading icons from the user's icons folder or the
// built-in pictures, deriving the states neither has, and the lookups.
#include "QVIconManager.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "Bitmap.h"
#include "DataIO.h"
#include "GraphicsDefs.h"
#include "QVRaster.h"
#include "Screen.h"
#include "SystemPalette.h"
#include "TranslationUtils.h"
#include "private/QVScreenPictures.h"

QVIconManager* qv_icon_manager = nullptr;

namespace {

const char* const kIconsFolder = "/boot/home/config/settings/Vandoral/Icons/";
const char* const kSuffixes[QVIconManager::kStateCount] = {
	"_nrm", "_sel", "_nrmdis", "_seldis"
};

// Guards the creation of qv_icon_manager.
std::mutex sCreateLock;

// The platform's transparent colour as a raster pixel word (alpha, red,
// green, blue from the top byte down; bytes blue, green, red, alpha in
// memory, as in a B_RGB32 bitmap).
constexpr uint32 kTransparentWord = uint32(B_TRANSPARENT_32_BIT.alpha) << 24
	| uint32(B_TRANSPARENT_32_BIT.red) << 16
	| uint32(B_TRANSPARENT_32_BIT.green) << 8
	| uint32(B_TRANSPARENT_32_BIT.blue);

bool UsableName(const char* name)
{
	return name != nullptr && name[0] != '\0'
		&& std::strlen(name) <= QVIconManager::kMaxNameLength;
}

uint32* PixelRow(QVRaster* raster, int32 y)
{
	return reinterpret_cast<uint32*>(static_cast<uint8*>(raster->Bits())
		+ size_t(y) * size_t(raster->BytesPerRow()));
}

// A picture as the toolkit's 32-bit pixels, written into rows of
// `outRow` bytes: colour-mapped pictures' transparent index and pure red in
// true-colour pictures become the transparent colour. Whether any did.
bool ToRasterPixels(const BBitmap* bitmap, uint8* out, int32 outRow)
{
	const color_space space = bitmap->ColorSpace();
	const int32 width = bitmap->Bounds().IntegerWidth() + 1;
	const int32 height = bitmap->Bounds().IntegerHeight() + 1;
	bool alpha = false;
	const uint8* source = static_cast<const uint8*>(bitmap->Bits());
	const int32 sourceRow = bitmap->BytesPerRow();
	for (int32 y = 0; y < height; y++) {
		uint32* to = reinterpret_cast<uint32*>(out + size_t(y) * size_t(outRow));
		const uint8* in = source + size_t(y) * size_t(sourceRow);
		for (int32 x = 0; x < width; x++) {
			if (space == B_CMAP8) {
				const rgb_color c = SystemPalette::ColorForIndex(in[x]);
				if (in[x] == B_TRANSPARENT_8_BIT) {
					to[x] = kTransparentWord;
					alpha = true;
				} else {
					to[x] = uint32(c.alpha) << 24 | uint32(c.red) << 16
						| uint32(c.green) << 8 | uint32(c.blue);
				}
				continue;
			}
			const uint8* p = in + size_t(x) * 4;
			if (p[2] == 255 && p[1] == 0 && p[0] == 0) {
				to[x] = kTransparentWord;
				alpha = true;
			} else {
				to[x] = uint32(p[3]) << 24 | uint32(p[2]) << 16
					| uint32(p[1]) << 8 | uint32(p[0]);
			}
		}
	}
	return alpha;
}

bool Readable(const BBitmap* bitmap)
{
	const color_space space = bitmap->ColorSpace();
	return bitmap->IsValid()
		&& (space == B_RGB32 || space == B_RGBA32 || space == B_CMAP8);
}

// The name of a picture's drawing for a screen of `scale`.
std::string LargerName(const std::string& name, int32 scale)
{
	return name + "@" + std::to_string(scale) + "x";
}

}  // namespace

QVIconManager::QVIconManager()
	:
	fRasters{QVList<QVRaster*>(nullptr), QVList<QVRaster*>(nullptr),
		QVList<QVRaster*>(nullptr), QVList<QVRaster*>(nullptr)},
	fSizes{QVList<QVPoint<int32> >(QVPoint<int32>(0, 0)),
		QVList<QVPoint<int32> >(QVPoint<int32>(0, 0)),
		QVList<QVPoint<int32> >(QVPoint<int32>(0, 0)),
		QVList<QVPoint<int32> >(QVPoint<int32>(0, 0))},
	fNames{QVList<const char*>(nullptr), QVList<const char*>(nullptr),
		QVList<const char*>(nullptr), QVList<const char*>(nullptr)},
	fAlpha{QVList<bool>(false), QVList<bool>(false), QVList<bool>(false),
		QVList<bool>(false)}
{
}

QVIconManager::~QVIconManager()
{
	for (int32 state = 0; state < kStateCount; state++) {
		for (int32 i = 0; i < fRasters[state].CountItems(); i++)
			delete fRasters[state].ItemAt(i);
	}
}

QVIconManager* QVIconManager::_Manager()
{
	std::lock_guard<std::mutex> lock(sCreateLock);
	if (qv_icon_manager == nullptr)
		qv_icon_manager = new QVIconManager;
	return qv_icon_manager;
}


// #pragma mark - lookups

int32 QVIconManager::_Find(const char* name, qv_icon_state state)
{
	if (!UsableName(name) || uint32(state) >= uint32(kStateCount))
		return -1;
	const QVList<const char*>& names = fNames[state];
	for (int32 i = 0; i < names.CountItems(); i++) {
		const char* known = names.ItemAt(i);
		if (known != nullptr && std::strcmp(known, name) == 0)
			return i;
	}
	return InstantiateIcon(name);
}

QVIconManager::Entry QVIconManager::_EntryAt(qv_icon_state state,
	int32 index) const
{
	// An index beyond a list answers that list's default.
	return Entry{fRasters[state].ItemAt(index), fSizes[state].ItemAt(index),
		fNames[state].ItemAt(index), fAlpha[state].ItemAt(index)};
}

QVRaster* QVIconManager::GetIcon(const char* name, qv_icon_state state)
{
	QVIconManager* manager = _Manager();
	std::lock_guard<std::recursive_mutex> lock(manager->fLock);
	int32 index = manager->_Find(name, state);
	if (index < 0)
		return nullptr;
	return manager->_EntryAt(state, index).raster;
}

QVRaster* QVIconManager::GetIcon(const char* name, QVPoint<int32>& size,
	qv_icon_state state)
{
	QVIconManager* manager = _Manager();
	std::lock_guard<std::recursive_mutex> lock(manager->fLock);
	int32 index = manager->_Find(name, state);
	if (index < 0)
		return nullptr;
	Entry entry = manager->_EntryAt(state, index);
	size = entry.size;
	return entry.raster;
}

QVPoint<int32> QVIconManager::Size(const char* name, qv_icon_state state)
{
	QVIconManager* manager = _Manager();
	std::lock_guard<std::recursive_mutex> lock(manager->fLock);
	int32 index = manager->_Find(name, state);
	if (index < 0)
		return QVPoint<int32>(0, 0);
	return manager->_EntryAt(state, index).size;
}

bool QVIconManager::HasAlpha(const char* name, qv_icon_state state)
{
	QVIconManager* manager = _Manager();
	std::lock_guard<std::recursive_mutex> lock(manager->fLock);
	int32 index = manager->_Find(name, state);
	if (index < 0)
		return false;
	return manager->_EntryAt(state, index).alpha;
}

bool QVIconManager::HasAlpha(QVRaster* raster)
{
	QVIconManager* manager;
	{
		std::lock_guard<std::mutex> lock(sCreateLock);
		manager = qv_icon_manager;
	}
	if (manager == nullptr || raster == nullptr)
		return false;
	std::lock_guard<std::recursive_mutex> lock(manager->fLock);
	for (int32 state = 0; state < kStateCount; state++) {
		int32 index = manager->fRasters[state].IndexOf(raster);
		if (index >= 0)
			return manager->fAlpha[state].ItemAt(index);
	}
	return false;
}


// #pragma mark - loading

int32 QVIconManager::InstantiateIcon(const char* name)
{
	if (!UsableName(name))
		return -1;
	std::lock_guard<std::recursive_mutex> lock(fLock);
	const std::string base = std::string(kIconsFolder) + name;

	int32 index = LoadIcon((base + kSuffixes[0]).c_str(), name, QV_ICON_NORMAL);
	if (index < 0) {
		index = DefaultIcon(name, QV_ICON_NORMAL, index);
		if (index < 0) {
			// Said once per name, the first time a program asks for it
			// (mostly while it builds its windows), so that a missing
			// picture is not silently an empty place.
			if (fMissing.insert(name).second)
				fprintf(stderr, "icons: no picture \"%s\" in %s nor among the toolkit's own\n",
					name, kIconsFolder);
			return index;
		}
	}
	for (int32 state = 1; state < kStateCount; state++) {
		const qv_icon_state s = qv_icon_state(state);
		if (LoadIcon((base + kSuffixes[state]).c_str(), name, s) < 0)
			DefaultIcon(name, s, index);
	}
	return index;
}

int32 QVIconManager::LoadIcon(const char* path, const char* name,
	qv_icon_state state)
{
	if (path == nullptr)
		return -1;
	BBitmap* bitmap = BTranslationUtils::GetBitmap(path);
	if (bitmap == nullptr)
		return -1;
	const int32 index = Convert(bitmap, name, state);
	// A larger drawing of the user's own beside it ("<file>@2x") is shown
	// on a screen of that scale.
	const int32 scale = tessaline_detail::ScreenScale();
	if (index >= 0 && scale > 1)
		_AttachLarger(state, index,
			BTranslationUtils::GetBitmap(LargerName(path, scale).c_str()));
	return index;
}

void QVIconManager::_AttachLarger(qv_icon_state state, int32 index, BBitmap* decoded)
{
	std::unique_ptr<BBitmap> owned(decoded);
	QVRaster* raster = fRasters[state].ItemAt(index);
	BBitmap* target = raster != nullptr ? raster->GetBBitmap() : nullptr;
	if (decoded == nullptr || target == nullptr || !Readable(decoded))
		return;
	BBitmap larger(decoded->Bounds(), B_RGB32);
	if (larger.InitCheck() != B_OK)
		return;
	ToRasterPixels(decoded, static_cast<uint8*>(larger.Bits()), larger.BytesPerRow());
	// A drawing of another shape than a whole multiple of the picture is
	// refused, and the picture is shown enlarged.
	target->SetLargerPicture(&larger);
}

const uint8* QVIconManager::_BuiltIn(const std::string& name, uint32* length)
{
	for (const qv_default_icon* icon = default_icons; icon->name != nullptr; icon++) {
		if (name == icon->name) {
			*length = icon->length;
			return icon->data;
		}
	}
	return nullptr;
}

int32 QVIconManager::Convert(BBitmap* bitmap, const char* name,
	qv_icon_state state)
{
	if (bitmap == nullptr || uint32(state) >= uint32(kStateCount))
		return -1;
	std::unique_ptr<BBitmap> owned(bitmap);
	if (!Readable(bitmap))
		return -1;

	const BRect bounds = bitmap->Bounds();
	const int32 left = int32(bounds.left);
	const int32 top = int32(bounds.top);
	const int32 width = int32(bounds.right) - left + 1;
	const int32 height = int32(bounds.bottom) - top + 1;
	QVRaster* raster = new QVRaster(QVRect<int32>(0, 0, width - 1, height - 1),
		name, QV_RGBA_COLOR_SPACE, kRasterBBitmap);
	if (!raster->IsValid() || raster->Bits() == nullptr) {
		delete raster;
		return -1;
	}

	// Colour-mapped pictures are kept as 32-bit pixels like every other
	// raster the toolkit draws; their transparent index becomes the
	// transparent colour. True-colour pictures mark transparency with pure
	// red.
	const bool alpha = ToRasterPixels(bitmap, static_cast<uint8*>(raster->Bits()),
		raster->BytesPerRow());
	const QVRect<int32> frame = raster->Frame();
	return _Append(state, raster, name, QVPoint<int32>(
		frame.right - frame.left + 1, frame.bottom - frame.top + 1), alpha);
}

int32 QVIconManager::AddRaster(QVRaster* raster, const char* name,
	QVPoint<int32> size, qv_icon_state state)
{
	if (uint32(state) >= uint32(kStateCount)) {
		delete raster;
		return -1;
	}
	bool alpha = false;
	if (raster != nullptr && raster->Bits() != nullptr
		&& raster->ColorSpace() == QV_RGBA_COLOR_SPACE) {
		const QVRect<int32> frame = raster->Frame();
		const int32 width = frame.right - frame.left + 1;
		const int32 height = frame.bottom - frame.top + 1;
		for (int32 y = 0; y < height && !alpha; y++) {
			const uint32* row = PixelRow(raster, y);
			for (int32 x = 0; x < width; x++) {
				if (row[x] == kTransparentWord) {
					alpha = true;
					break;
				}
			}
		}
	}
	return _Append(state, raster, name, size, alpha);
}

int32 QVIconManager::_Append(qv_icon_state state, QVRaster* raster,
	const char* name, QVPoint<int32> size, bool alpha)
{
	std::lock_guard<std::recursive_mutex> lock(fLock);
	const int32 index = fRasters[state].CountItems();
	fRasters[state].AddItem(raster);
	fSizes[state].AddItem(size);
	fNames[state].AddItem(_KeepName(name));
	fAlpha[state].AddItem(alpha);
	return index;
}

const char* QVIconManager::_KeepName(const char* name)
{
	// Names are kept as copies: a caller may pass a buffer of its own that
	// does not outlive the icon.
	if (name == nullptr)
		return nullptr;
	return fNameStore.insert(name).first->c_str();
}

void QVIconManager::CreateDisabled(QVRaster* raster)
{
	if (raster == nullptr || raster->Bits() == nullptr)
		return;
	const bool wide = raster->ColorSpace() == QV_RGBA_COLOR_SPACE;
	const bool narrow = raster->BytesPerPixel() == 1;
	if (!wide && !narrow)
		return;
	const QVRect<int32> frame = raster->Frame();
	const int32 width = frame.right - frame.left + 1;
	const int32 height = frame.bottom - frame.top + 1;
	uint8* bits = static_cast<uint8*>(raster->Bits());
	for (int32 y = 0; y < height; y++) {
		uint8* row = bits + size_t(y) * size_t(raster->BytesPerRow());
		for (int32 x = (y + 1) % 2; x < width; x += 2) {
			if (wide)
				reinterpret_cast<uint32*>(row)[x] = kTransparentWord;
			else
				row[x] = B_TRANSPARENT_8_BIT;
		}
	}
}

int32 QVIconManager::DefaultIcon(const char* name, qv_icon_state state,
	int32 index)
{
	if (!UsableName(name) || uint32(state) >= uint32(kStateCount))
		return index;
	std::lock_guard<std::recursive_mutex> lock(fLock);

	const std::string full = std::string(name) + kSuffixes[state];
	const int32 scale = tessaline_detail::ScreenScale();
	uint32 length = 0;
	if (const uint8* data = _BuiltIn(full, &length)) {
		BMemoryIO stream(data, length);
		BBitmap* bitmap = BTranslationUtils::GetBitmap(&stream);
		const int32 filed = bitmap != nullptr ? Convert(bitmap, name, state) : -1;
		if (filed >= 0) {
			// The same picture drawn at the screen's scale, where the
			// toolkit has one.
			if (scale > 1 && (data = _BuiltIn(LargerName(full, scale), &length)) != nullptr) {
				BMemoryIO larger(data, length);
				_AttachLarger(state, filed, BTranslationUtils::GetBitmap(&larger));
			}
			return filed;
		}
		// A built-in picture that does not decode is derived below, so that
		// every state still gets its entry and the lists stay in step.
	}

	if (state == QV_ICON_NORMAL || index < 0)
		return index;
	const qv_icon_state from = state == QV_ICON_SELECTED_DISABLED
		? QV_ICON_SELECTED : QV_ICON_NORMAL;
	QVRaster* source = fRasters[from].ItemAt(index);
	QVRaster* copy = source != nullptr
		? source->DuplicateRaster(kRasterNativeDontChange) : nullptr;
	if (state != QV_ICON_SELECTED)
		CreateDisabled(copy);
	// The derived look of the larger drawing goes with it, the disabled
	// one made in squares of the picture's pixels.
	if (scale > 1 && copy != nullptr && source->GetBBitmap() != nullptr
		&& copy->GetBBitmap() != nullptr) {
		std::unique_ptr<BBitmap> larger(source->GetBBitmap()->LargerPicture(scale));
		if (larger != nullptr) {
			if (state != QV_ICON_SELECTED)
				tessaline_detail::Checker(larger.get(), scale, kTransparentWord);
			copy->GetBBitmap()->SetLargerPicture(larger.get());
		}
	}
	AddRaster(copy, name, fSizes[from].ItemAt(index), state);
	return index;
}
