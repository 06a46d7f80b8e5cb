// The composer's batch spell check through a text service, its filling from
// scripting messages, and the choices of the address selector menus.
#include <cstdio>
#include <cstring>

#include "Entry.h"
#include "Message.h"
#include "Messenger.h"
#include "Node.h"
#include "OS.h"
#include "ParlecDestString.h"
#include "ParlecEnclosuresList.h"
#include "ParlecNewsDestWindow.h"
#include "ParlecTempFiles.h"
#include "ParlecWidgets.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "Path.h"
#include "Roster.h"
#include "WSTextView.h"

namespace {

SelectionClient* Client(void* client)
{
  return static_cast<SelectionClient*>(client);
}

// The running program of the server file; launched when it is not running.
// False when it is not running and cannot be started. Programs are reached
// by their signature, which the file names in its "BEOS:APP_SIG" attribute.
bool RunningServer(const entry_ref& server, app_info* info)
{
  char signature[B_MIME_TYPE_LENGTH] = "";
  BNode node(&server);
  const ssize_t length = node.ReadAttr("BEOS:APP_SIG", B_MIME_STRING_TYPE, 0, signature, sizeof(signature) - 1);
  if (length <= 0)
    return false;
  signature[length] = 0;
  if (!be_roster->IsRunning(&server)) {
    team_id team = -1;
    if (be_roster->Launch(&server, nullptr, &team) != B_OK)
      return false;
    snooze(100000);
    // A program takes a moment to join the message bus.
    for (int32 i = 0; i < 50 && !be_roster->IsRunning(&server); i++)
      snooze(100000);
  }
  if (be_roster->GetAppInfo(&server, info) != B_OK)
    return false;
  snprintf(info->signature, sizeof(info->signature), "%s", signature);
  // The program answers once its application object has joined the bus.
  for (int32 i = 0; i < 50 && !BMessenger(info->signature, info->team).IsValid(); i++)
    snooze(100000);
  return BMessenger(info->signature, info->team).IsValid();
}

}  // namespace

void ParlecWriter_Window::StartBatchCheck(BMessage* request)
{
  // Only this program's own Services menu starts a check, and only with a
  // server file of the text services query that is a program.
  entry_ref server;
  if (request == nullptr || request->IsSourceRemote() || request->FindRef("Server", &server) != B_OK)
    return;
  BPath path;
  if (!is_WordServices_server(server) || BEntry(&server).GetPath(&path) != B_OK ||
      !parlec_is_program(path.Path()))
    return;
  app_info info;
  if (!RunningServer(server, &info))
    return;
  delete Client(spell_client);
  auto* client = new SelectionClient(text_view, new BMessenger(info.signature, info.team));
  spell_client = client;
  BMessage batch(kWordServiceBatch);
  batch.AddMessenger("Target", BMessenger(client->GetHandler()));
  int32 index = 0;
  request->FindInt32("Index", &index);
  batch.AddInt32("Index", index);
  client->GetServerMessenger()->SendMessage(&batch, BMessenger(this));
}

void ParlecWriter_Window::HandleCheckTermination()
{
  delete Client(spell_client);
  spell_client = nullptr;
}

void ParlecWriter_Window::WindowActivated(bool active)
{
  if (active && spell_client != nullptr) {
    Client(spell_client)->GetServerMessenger()->SendMessage(kWordServiceAbort);
    HandleCheckTermination();
  }
  ParlecMailWindow::WindowActivated(active);
}

void ParlecWriter_Window::scripting(BMessage* request)
{
  const char* text = nullptr;
  if (request->FindString("Parlec:subject", &text) == B_OK && text != nullptr) {
    subject_field->SetText(text, true);
    SetTitle(text);
  }
  if (request->FindString("Parlec:priority", &text) == B_OK && text != nullptr) {
    // Tested in this order, so that "Highest" is not taken for "High" nor
    // "Lowest" for "Low".
    static const struct {
      const char* word;
      int32 index;
    } kPriorities[] = {{"Highest", 0}, {"High", 1}, {"Normal", 2}, {"Lowest", 4}, {"Low", 3}};
    int32 chosen = 2;
    for (const auto& priority : kPriorities)
      if (strstr(text, priority.word) != nullptr) {
        chosen = priority.index;
        break;
      }
    priority_cycle->SetCurrentSelection(chosen);
  }
  static const char* const kFields[] = {"Parlec:to", "Parlec:cc", "Parlec:bcc"};
  ParlecDestString* fields[] = {to_field, cc_field, bcc_field};
  for (int32 f = 0; f < 3; f++)
    for (int32 i = 0; request->FindString(kFields[f], i, &text) == B_OK; i++)
      if (text != nullptr && fields[f] != nullptr)
        fields[f]->AddEntry(text, true);
  if (request->FindString("Parlec:text", &text) == B_OK && text != nullptr)
    text_view->Insert(text);
  entry_ref ref;
  for (int32 i = 0; request->FindRef("Parlec:enclosure", i, &ref) == B_OK; i++)
    enclosures_view->enclosures_list->AddRef(&ref, 0, true);
}

void ParlecWriter_Window::traitement_popup(BMessage* choice)
{
  int8 field = -1;
  if (choice->FindInt8("field", &field) != B_OK || field < 0 || field > 5)
    return;
  ParlecDestString* addresses[] = {to_field, cc_field, bcc_field, reply_to_field};
  ParlecNewsString* groups[] = {newsgroups_field, followup_field};
  const char* text = nullptr;
  if (choice->what == 'igps') {
    if (choice->FindString("nom", &text) == B_OK && text != nullptr && field < 4 && addresses[field] != nullptr)
      addresses[field]->AddEntry(text, false);
    return;
  }
  if (choice->FindString("email", &text) != B_OK || text == nullptr)
    return;
  if (field < 4) {
    if (addresses[field] != nullptr)
      addresses[field]->AddEntry(text, true);
  } else if (groups[field - 4] != nullptr) {
    groups[field - 4]->AddEntry(text);
  }
}
