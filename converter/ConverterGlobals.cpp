// Definitions of the converter's program-wide state.
#include "ConverterGlobals.h"

Converter30App* my_app = nullptr;
Converter30Window* fenetre = nullptr;
sem_id semaphore = -1;
bool dont_ask = false;

int32 compteur_mail = 0;
int32 index_mail = 0;
int64 taille_mail = 0;
int64 duree_mail = 0;

QVProgressBar* status_adresses = nullptr;
QVProgressBar* status_mail = nullptr;
QVStatusText* status_texte = nullptr;
QVStatusText* status_estimation = nullptr;
