// Cleaning of contact files: person attributes that earlier versions left
// behind holding an empty text are removed.
#ifndef CONVERTER_ADDRESS_CONVERTER_H
#define CONVERTER_ADDRESS_CONVERTER_H

#include "Directory.h"
#include "Node.h"

// Walks the folder and its sub-folders and cleans every file found.
void addresses_converter(BDirectory folder);

// The number of files the walk above cleans.
int32 compte_adresses(BDirectory folder);

// Removes the attribute when it holds data whose first byte is NUL.
void addresses_converter(BNode* node, const char* attribute);

#endif
