// The converter's window: the two check boxes, the two progress bars, "Go"
// and the status lines; it starts the workers and counts their completion
// notices.
#ifndef CONVERTER_CONVERTER30_WINDOW_H
#define CONVERTER_CONVERTER30_WINDOW_H

#include "OS.h"
#include "QVWindow.h"

class QVButton;
class QVCheckBox;

// Message codes of the window.
enum : uint32 {
  kConverterGo = 'GO!!',       // start the conversion
  kConverterFinished = 'finc'  // one part of the run is complete
};

class Converter30Window : public QVWindow {
public:
  Converter30Window();
  ~Converter30Window() override;

  void MessageReceived(BMessage* message) override;
  bool QuitRequested() override;

  // For tests: the gadgets and whether a run is going on. Read them with
  // the window locked.
  QVCheckBox* AddressesBox() const { return coche_adresses; }
  QVCheckBox* MailBox() const { return coche_mail; }
  QVButton* GoButton() const { return bouton_go; }
  bool Busy() const { return occupe; }
  int32 FinishedCount() const { return compteur_fin; }

private:
  void Start();
  void Finished();

  QVCheckBox* coche_adresses;
  QVCheckBox* coche_mail;
  QVButton* bouton_go;
  thread_id id_thread_adresses;
  thread_id id_thread_mail;
  int32 compteur_fin;
  bool occupe;
};

// The workers: each runs in a thread of its own and posts 'finc' to the
// window when done.
int32 thread_conversion_adresses(void* data);
int32 thread_conversion_mail(void* data);

// Whether the program's arguments ask for an unattended run: a first
// argument whose leading decimal number is 1.
bool unattended_arguments(int argc, char** argv);

#endif
