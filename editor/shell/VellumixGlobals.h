// The shell's globals shared between its threads, and the two addresses
// the program shows (support in the exception lines, tips for 'hlp4').
#ifndef VELLUMIX_GLOBALS_H
#define VELLUMIX_GLOBALS_H

#include <atomic>
#include <string>

class QVDocumentWindow;
class QVLayerDocument;

// The current document and its active window: set together by a document
// window when it is activated, cleared together by the dispatcher when that
// document goes. Read by the dispatcher, the panels and the windows, so
// atomic.
extern std::atomic<QVLayerDocument*> qv_document;
extern std::atomic<QVDocumentWindow*> qv_document_window;

// The editor's signature and its document type.
extern const char* const kVellumixSignature;
extern const char* const kVellumixDocumentType;

// The support address of the exception lines and the tips page of the Help
// menu: the values "support" and "tips" of the settings file
// "Vandoral/Vellumix/vellumix_addresses" (one "key=value" a line), with
// neutral placeholders when the file or the key is missing.
std::string vellumix_support_address();
std::string vellumix_tips_address();

#endif
