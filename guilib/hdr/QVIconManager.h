// QVIconManager: the small pictures gadgets draw by name (arrows, check marks,
// radio knobs, pop-up marks, expander triangles, the alert's question mark).
// A name is looked for in the user's icons folder
// "/boot/home/config/settings/Vandoral/Icons/" as "<name>_nrm", "<name>_sel",
// "<name>_nrmdis" and "<name>_seldis" (any picture format the translators
// read), then among the built-in pictures; states that neither has are
// derived: selected from normal, disabled looks by making every other pixel
// transparent. On a high-density screen each icon also gets its drawing at
// the screen's scale, where one exists (the built-in pictures have them for
// scales 2 and 3 as "<name>_nrm@2x"; a user's file may have one beside it
// as "<file>@2x"), so that its slants and curves are drawn at that size
// rather than enlarged. Each name is loaded once, all four states at once, and kept
// for the life of the program.
//
// The static lookups may be called from any window thread; the manager keeps
// its lists under its own lock.
#ifndef QVICONMANAGER_H
#define QVICONMANAGER_H

#include <mutex>
#include <set>
#include <string>

#include "QVList.h"
#include "QVPoint.h"
#include "SupportDefs.h"

class BBitmap;
class QVRaster;

enum qv_icon_state : int32 {
	QV_ICON_NORMAL = 0,
	QV_ICON_SELECTED = 1,
	QV_ICON_NORMAL_DISABLED = 2,
	QV_ICON_SELECTED_DISABLED = 3
};

// One built-in picture: its name with the state suffix and the bytes of an
// uncompressed Targa image. The table default_icons ends with
// {NULL, 0, NULL}.
struct qv_default_icon {
	const char* name;
	uint32 length;
	const uint8* data;
};
extern const qv_default_icon default_icons[];

class QVIconManager {
public:
	static constexpr int32 kStateCount = 4;
	// Longest icon name: with the longest suffix it fits a 255-byte file name.
	static constexpr size_t kMaxNameLength = 248;

	QVIconManager();
	// Deletes every raster of every state.
	~QVIconManager();

	QVIconManager(const QVIconManager&) = delete;
	QVIconManager& operator=(const QVIconManager&) = delete;

	// The raster of an icon in a state, owned by the manager, or NULL when
	// the icon cannot be loaded (a failed name is tried again next time).
	static QVRaster* GetIcon(const char* name, qv_icon_state state);
	// The same, storing the icon's size in `size`; on failure `size` stays.
	static QVRaster* GetIcon(const char* name, QVPoint<int32>& size,
		qv_icon_state state);
	// Width and height, (0, 0) when the icon cannot be loaded.
	static QVPoint<int32> Size(const char* name, qv_icon_state state);
	// Whether the icon has transparent pixels in that state.
	static bool HasAlpha(const char* name, qv_icon_state state);
	// The flag of a raster the manager handed out; false for any other.
	static bool HasAlpha(QVRaster* raster);

	// Loads all four states; the index of the icon, or a negative number when
	// its normal state cannot be had.
	int32 InstantiateIcon(const char* name);
	// Reads one picture file and files it by Convert; the new index, or -1.
	int32 LoadIcon(const char* path, const char* name, qv_icon_state state);
	// Turns a platform bitmap into a raster in the state's lists (pure red
	// pixels of a true-colour picture become transparent) and deletes the
	// bitmap; the new index.
	int32 Convert(BBitmap* bitmap, const char* name, qv_icon_state state);
	// Files a ready raster (taking it over) with the given size; the new
	// index.
	int32 AddRaster(QVRaster* raster, const char* name, QVPoint<int32> size,
		qv_icon_state state);
	// Makes every pixel whose x + y is odd transparent, in place.
	void CreateDisabled(QVRaster* raster);
	// Supplies a state the icons folder did not have: the built-in picture,
	// else (states 1 to 3) a copy derived from the icon at `index`. Answers
	// the index of a built-in picture it filed, else `index`.
	int32 DefaultIcon(const char* name, qv_icon_state state, int32 index);

private:
	struct Entry {
		QVRaster* raster;
		QVPoint<int32> size;
		const char* name;
		bool alpha;
	};

	static QVIconManager* _Manager();
	// Gives the icon at `index` of the state the larger drawing `decoded`
	// (taken over), shown on a screen of its scale.
	void _AttachLarger(qv_icon_state state, int32 index, BBitmap* decoded);
	// The built-in picture of that full name (with its suffix), or null.
	static const uint8* _BuiltIn(const std::string& name, uint32* length);
	// Index of the name in the state's lists, loading it when needed;
	// negative when it cannot be had. Expects fLock.
	int32 _Find(const char* name, qv_icon_state state);
	Entry _EntryAt(qv_icon_state state, int32 index) const;
	int32 _Append(qv_icon_state state, QVRaster* raster, const char* name,
		QVPoint<int32> size, bool alpha);
	// A lasting copy of a name, owned by the manager.
	const char* _KeepName(const char* name);

	// One list per state in each group; the lists of one state run in step.
	QVList<QVRaster*> fRasters[kStateCount];
	QVList<QVPoint<int32> > fSizes[kStateCount];
	QVList<const char*> fNames[kStateCount];
	QVList<bool> fAlpha[kStateCount];

	std::recursive_mutex fLock;
	std::set<std::string> fNameStore;  // names the lists point to
	std::set<std::string> fMissing;  // names asked for and found nowhere, said once
};

// The program's icon manager, made by the first lookup and never deleted.
extern QVIconManager* qv_icon_manager;

#endif
