// Files the mail client makes for the user from messages: the clock that
// dates and names what it writes, its private temporary folder, files
// created without ever replacing another, and the check that keeps a
// received file from being run.
#ifndef PARLEC_TEMP_FILES_H
#define PARLEC_TEMP_FILES_H

#include <string>

#include "OS.h"
#include "SupportDefs.h"

// The wall clock in microseconds and seconds as the writer reads it (the
// boundary, the Date line, time stamps of copies). Tests fix it so that
// written messages can be compared byte for byte; 0 gives the real clock
// back.
bigtime_t parlec_clock_usecs();
uint32 parlec_clock_seconds();
void parlec_set_clock_for_testing(bigtime_t usecs);

// The virtual path of the user's private temporary folder, made on first use
// with mode 0700. False when it cannot be made, or when something that is
// not a folder of this user stands in its place.
bool parlec_private_temp_folder(std::string* folder);

// Creates a new, empty file in the folder (a virtual path) under the name
// made valid as a file name ("/", ":" and control characters become "_"; an
// empty name, "." and ".." become "_"); a name already taken gets a numbered
// suffix. Nothing existing is opened or replaced. path receives the virtual
// path of the new file.
bool parlec_create_exclusive(const std::string& folder, const char* name, std::string* path);

// The names of the pages written for a browser from a message's HTML part
// (in the private folder, numbered when taken: "Parlec_tmp_2.html").
extern const char kParlecViewPage[];
extern const char kParlecExportPage[];

// Removes the pages of both names from the private folder, with the
// pictures ("cid_...") written beside them. The application calls it at
// quit: the browser has read them by then, and without it they pile up until
// no numbered name is free.
void parlec_remove_html_pages();

// True when the file's bytes show a program: an executable (ELF, PE, Mach-O),
// a script ("#!") or a desktop entry.
bool parlec_is_program(const char* path);

// Takes every execute bit off the file.
void parlec_clear_execute_bits(const char* path);

#endif
