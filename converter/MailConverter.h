// Conversion of the attributes of mail and stationery files of earlier
// versions into the single compressed structure attribute "Parlec_St".
#ifndef CONVERTER_MAIL_CONVERTER_H
#define CONVERTER_MAIL_CONVERTER_H

#include <string>
#include <vector>

#include "Directory.h"
#include "Node.h"
#include "SupportDefs.h"

// Walks the folder and its sub-folders: with convert false it only counts
// the files into compteur_mail and taille_mail, with convert true it
// converts each one and keeps index_mail, duree_mail and the estimate.
void converti_dossier_mail(BDirectory folder, bool convert);

// Converts the attributes of one file. The file is converted whole or not
// at all: the new attribute is written and read back before any old one is
// removed, so an interrupted run leaves it old or new, and a later run
// finishes what an interrupted one left. An old attribute that cannot be
// read stays on the file untouched while the others are converted; the
// answer is then false and unread (when given) names them.
bool converti_dossier(BNode* node, std::vector<std::string>* unread = nullptr);

// Seconds that `remaining` more files will take when each takes
// `duration` microseconds; never negative.
int64 conversion_estimate(int32 remaining, bigtime_t duration);

#endif
