// The font folders of the virtual root. "/boot/beos/etc/fonts/ttfonts/"
// holds one link per installed outline font file, TrueType, OpenType or
// Type 1 (flat, by file name, the first of equal names winning); "/boot/home/config/fonts/ttfonts/" is the user's
// own folder and is only created. "/boot/home/config/settings/fonts_list"
// lists the installed files with their sizes and times, and is rewritten
// only when that list changed, so that its modification time moves exactly
// when fonts come or go.
#ifndef PLATFORM_FONT_FOLDERS_H
#define PLATFORM_FONT_FOLDERS_H

#include "SupportDefs.h"

#define B_SYSTEM_TTFONTS_FOLDER "/boot/beos/etc/fonts/ttfonts/"
#define B_USER_TTFONTS_FOLDER "/boot/home/config/fonts/ttfonts/"
#define B_FONTS_LIST_FILE "/boot/home/config/settings/fonts_list"

// Brings the system font folder's links and the font list in step with the
// installed fonts. B_OK, or an error when the folders cannot be written.
status_t update_font_folders();

// Test hook: the installed font files are those of the real folder
// `realFolder` (its plain files, not its sub-folders) instead of what
// fontconfig knows; nullptr goes back to fontconfig.
void set_installed_fonts_folder_for_testing(const char* realFolder);

#endif
