// A link found in the text of a message: its range in the view's text, its
// kind, and the parameters read from its text. It opens itself (a web page
// through the desktop's opener, an FTP server in Drovi, a mail link in a
// new composer, a file link's folder in the file manager), saves itself as
// a bookmark file and copies its text to the clipboard.
#ifndef PARLEC_HYPER_LINK_H
#define PARLEC_HYPER_LINK_H

#include "CString.h"
#include "Entry.h"
#include "Message.h"
#include "ParlecList.h"
#include "SupportDefs.h"

class ParlecHyperLink : public ParlecListItem {
public:
  // Without a text (the address links) the parameters stay empty.
  ParlecHyperLink(int32 start, int32 end, int32 kind, const char* text);
  ~ParlecHyperLink() override;
  // The parameters, the password shown as "****".
  void PrintToStream() override;

  // Fills the parameters from the link text; a final '.' is dropped and
  // the end lowered by one.
  void trouve_parametres(const char* text);
  // Opens the link; always true.
  bool Open();
  // A bookmark file in the folder, named `name` or after the URL; a name
  // already taken gets a numbered suffix, nothing is replaced. The path of
  // the file written goes to `written` when asked.
  void Save(entry_ref* folder, const char* name, std::string* written = nullptr);
  void CopyToClipboard();
  void URL(String* out) const;

  int32 start;
  int32 end;
  int32 kind;
  BMessage parameters;
};

// An owning list of links.
class ParlecHyperLinkList : public ParlecList {
public:
  ParlecHyperLinkList() = default;
  ParlecHyperLink* LinkAt(int32 index) const { return static_cast<ParlecHyperLink*>(ItemAt(index)); }
};

#endif
