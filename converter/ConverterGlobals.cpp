// Definitions of the converter's program-wide state.
#include "ConverterGlobals.h"

#include "QVProgressBar.h"
#include "QVStatusText.h"

Converter30App* my_app = nullptr;
Converter30Window* fenetre = nullptr;
sem_id semaphore = -1;
bool dont_ask = false;

int32 compteur_mail = 0;
int32 index_mail = 0;
int64 taille_mail = 0;
int64 duree_mail = 0;
int32 index_adresses = 0;
int32 files_kept = 0;
std::string last_file_kept;

QVProgressBar* status_adresses = nullptr;
QVProgressBar* status_mail = nullptr;
QVStatusText* status_texte = nullptr;
QVStatusText* status_estimation = nullptr;

void show_status(QVStatusText* status, const char* text)
{
  if (status != nullptr && status->Lock()) {
    status->SetLabel(text, true);
    status->Unlock();
  }
}

void show_progress(QVProgressBar* bar, float value)
{
  if (bar != nullptr && bar->Lock()) {
    bar->SetValue(value);
    bar->Unlock();
  }
}

void show_maximum(QVProgressBar* bar, float maximum)
{
  if (bar != nullptr && bar->Lock()) {
    bar->SetMaxValue(maximum);
    bar->Unlock();
  }
}
