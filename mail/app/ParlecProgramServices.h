// The services that the program's later layers (the address book, the
// filters, the accounts and preferences windows, the viewer, composer,
// signature and stationery windows) hand down to the layers below them.
#ifndef PARLEC_PROGRAM_SERVICES_H
#define PARLEC_PROGRAM_SERVICES_H

// Installs them all. The program calls it first thing in main, before the
// application is made: every hook it fills then exists already, whatever
// order the program's files were made in. The application's start installs
// the services of its own layer over what is left.
void install_parlec_services();

#endif
