// ParlecMailLooper: finishes every message the POP3 client wrote into the
// "in" folder, one at a time in its own thread: stores the header length,
// parses the message, names the file after its subject, marks an unfinished
// message new, adds its summary record to the "in" folder and hands it to
// the filters looper with 'mare'. One looper serves the program: looper_mail.
#ifndef PARLEC_MAIL_LOOPER_H
#define PARLEC_MAIL_LOOPER_H

#include "Entry.h"
#include "Looper.h"

// What codes: a message to finish (fields "ref" and "index_header") and the
// hand-over to the filters ("ref", "affiche", "reception", "manual").
const uint32 kParlecMailArrived = 'mart';
const uint32 kParlecMailReceived = 'mare';

class ParlecMailLooper : public BLooper {
public:
  // Creates and starts the looper.
  ParlecMailLooper();

  void MessageReceived(BMessage* message) override;
  void traitement_mail(entry_ref* ref, int32 index_header);
  void safe_quit();
};

// Finishes one message file as a fetched message is finished: parsed, the
// header length stored (when not negative), status 10 made 1, named after
// its subject, its summary record added to folder (null: "in" of the folder
// tree). Answers the file's new location. When a field could not be written
// (a full disk) the file keeps its name and gets no summary record, and
// *finished (when given) is false.
class FolderData;
entry_ref parlec_finish_message(const entry_ref* ref, int32 index_header, FolderData* folder,
                                bool* finished = nullptr);

extern ParlecMailLooper* looper_mail;
// The filters looper, which takes 'mare'; none until the filters start.
extern BLooper* looper_filtres;

#endif
