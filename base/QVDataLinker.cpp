// QVDataLinker: two subscribers whose events convert into each other.
#include "QVDataLinker.h"

// Couples two attributes by keeping one subscriber on each: an event that reaches either runs the
// matching convert method, which copies the values across and tells the other side's peers. The
// two names must differ, since the setter already holds the semaphore of its own attribute.
QVDataLinkerSubscriberA::QVDataLinkerSubscriberA(QVDataLinker* linker, const char* name)
    : QVDataSubscriber(name, 0), fLinker(linker) {}

void QVDataLinkerSubscriberA::DS_EventReceived(uint32 touched_what) {
  if (fLinker != nullptr) fLinker->DL_ConvertAB(this, fLinker->fB, touched_what);
}

QVDataLinkerSubscriberB::QVDataLinkerSubscriberB(QVDataLinker* linker, const char* name)
    : QVDataSubscriber(name, 0), fLinker(linker) {}

void QVDataLinkerSubscriberB::DS_EventReceived(uint32 touched_what) {
  if (fLinker != nullptr) fLinker->DL_ConvertBA(fLinker->fA, this, touched_what);
}

QVDataLinker::QVDataLinker(const char* name_a, const char* name_b) : fA(nullptr), fB(nullptr) {
  fA = new QVDataLinkerSubscriberA(this, name_a);
  fB = new QVDataLinkerSubscriberB(this, name_b);
}

QVDataLinker::~QVDataLinker() {
  delete fA;
  delete fB;
}

void QVDataLinker::DL_ConvertAB(QVDataSubscriber* a, QVDataSubscriber* b, uint32 touched_what) {
  if (a == nullptr || b == nullptr) return;
  *b = *a;
  // Reaches B's peers but not B itself, so the conversion does not bounce straight back to A.
  b->DS_SendEvent(touched_what);
}

void QVDataLinker::DL_ConvertBA(QVDataSubscriber* a, QVDataSubscriber* b, uint32 touched_what) {
  if (a == nullptr || b == nullptr) return;
  *a = *b;
  a->DS_SendEvent(touched_what);
}
