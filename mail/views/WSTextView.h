// The client side of text services: the "Services" menus listing the
// service programs found by their file attribute, the session that gives a
// service access to one text view through scripting requests, and the text
// view that answers those requests and keeps the worked-on range drawn
// while its window is in the background.
#ifndef PARLEC_WS_TEXT_VIEW_H
#define PARLEC_WS_TEXT_VIEW_H

#include "Entry.h"
#include "Handler.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Messenger.h"
#include "PopUpMenu.h"
#include "TextView.h"

class BBitmap;
class BNode;

// Codes of the protocol.
enum : uint32 {
  kWordServiceChosen = 'WsBC',
  kWordServiceBatch = 'Btch',
  kWordServiceStopped = 'WStp',
  kWordServiceAbort = 'WSAb',
  kScriptGet = 'PGET',
  kScriptSet = 'PSET',
  kScriptReply = 'RPLY'
};

class WSTextView : public BTextView {
public:
  WSTextView(BRect frame, const char* name, BRect text_rect, long resizing_mode, long flags);

  void MessageReceived(BMessage* message) override;
  void Draw(BRect update) override;
  void WindowActivated(bool active) override;
  // Selects the range and keeps it drawn highlighted (with `on`) while the
  // window is in the background.
  virtual void BackgroundHilite(bool on, long from, long to);

  bool IsBackgroundHilite() const { return fBackgroundHilite; }

  // The scripting requests it answers; false for those it does not.
  bool HandleGet(BMessage* message);
  bool HandleSet(BMessage* message);

protected:
  void HandleSize(BMessage* message);
  void HandleSetBackgroundHilite(BMessage* message);
  void SetReverseRangeHilite(BMessage* message, const BMessage& specifier);

private:
  bool fBackgroundHilite;
};

// The base of client sessions.
class WSClientSession {
public:
  virtual ~WSClientSession() = default;
};

// Answers a service's requests on the part of the text its session works
// on: the selection when the session starts, or the whole text. The end of
// the range is kept as a distance from the end of the text so that edits
// inside the range keep it right. Requests outside the range, or with a
// negative index or range, are answered B_BAD_VALUE and change nothing.
class SelectionHandler : public BHandler {
public:
  explicit SelectionHandler(WSTextView* view);
  ~SelectionHandler() override;

  void MessageReceived(BMessage* message) override;

  int32 RangeStart() const { return fStart; }
  int32 RangeEnd() const;

  // The scripting requests it answers; false for those it does not.
  bool HandleGet(BMessage* message);
  bool HandleSet(BMessage* message);

private:
  void Construct(BLooper* looper);
  void HandleGetSize(BMessage* message);
  void HandleGetText(BMessage* message, const BMessage& specifier);
  void HandleSetText(BMessage* message, const BMessage& specifier);
  void HandleSetBackgroundHilite(BMessage* message, const BMessage& specifier);

  WSTextView* fView;
  BTextView* fText;
  int32 fStart;
  int32 fEndDistance;
};

// One running service session on one text view.
class SelectionClient : public WSClientSession {
public:
  // Takes the messenger; the view's window is locked by the caller.
  SelectionClient(WSTextView* view, BMessenger* server);
  ~SelectionClient() override;

  SelectionHandler* GetHandler() const { return fHandler; }
  BMessenger* GetServerMessenger() const { return fServer; }

private:
  SelectionHandler* fHandler;
  BMessenger* fServer;
};

// A menu item with an optional 16 x 16 icon of 8-bit palette pixels.
class IconMenuItem : public BMenuItem {
public:
  IconMenuItem(const char* label, BMessage* message, char shortcut, unsigned long modifiers,
               BNode* node);
  IconMenuItem(const char* label, BMessage* message, char shortcut, unsigned long modifiers,
               const BBitmap* icon);
  IconMenuItem(const char* label, BMessage* message, char shortcut, unsigned long modifiers,
               const char* bits);
  ~IconMenuItem() override;

  // The label's width and room for the icon before it.
  void GetContentSize(float* width, float* height) override;
  void DrawContent() override;
  void Highlight(bool on) override;

  const BBitmap* Icon() const { return fIcon; }

private:
  void MakeBitmap(const char* bits, unsigned long length);

  BBitmap* fIcon;
};

// "Services": every service of every server found on the mounted volumes.
class ServicePopupMenu : public BPopUpMenu {
public:
  explicit ServicePopupMenu(BHandler* target);
  void AddEntry(BEntry& entry);

private:
  BHandler* fTarget;
};

// The same services as a submenu of a menu bar.
class ServiceMenu : public BMenu {
public:
  explicit ServiceMenu(BHandler* target);
  void AddEntry(BEntry& entry);

private:
  BHandler* fTarget;
};

// The number of server files found on the mounted volumes.
int32 count_WordServices();
// Whether the file is one of the server files found on the mounted volumes.
bool is_WordServices_server(const entry_ref& ref);

#endif
