// QVDataLinker: joins two attributes. A change that reaches the first is
// converted and passed on to the second, and the other way round; the
// default conversion copies the values.
#ifndef QVDATALINKER_H
#define QVDATALINKER_H

#include "QVDataSubscriber.h"
#include "SupportDefs.h"

class QVDataLinker;

class QVDataLinkerSubscriberA : public QVDataSubscriber {
public:
  QVDataLinkerSubscriberA(QVDataLinker* linker, const char* name);
  void DS_EventReceived(uint32 touched_what) override;

private:
  QVDataLinker* fLinker;
};

class QVDataLinkerSubscriberB : public QVDataSubscriber {
public:
  QVDataLinkerSubscriberB(QVDataLinker* linker, const char* name);
  void DS_EventReceived(uint32 touched_what) override;

private:
  QVDataLinker* fLinker;
};

class QVDataLinker {
public:
  QVDataLinker(const char* name_a, const char* name_b);
  virtual ~QVDataLinker();

  QVDataLinker(const QVDataLinker&) = delete;
  QVDataLinker& operator=(const QVDataLinker&) = delete;

  // A changed: copy it to B and tell B's peers. Subclasses convert here.
  virtual void DL_ConvertAB(QVDataSubscriber* a, QVDataSubscriber* b, uint32 touched_what);
  // B changed: copy it to A and tell A's peers.
  virtual void DL_ConvertBA(QVDataSubscriber* a, QVDataSubscriber* b, uint32 touched_what);

protected:
  friend class QVDataLinkerSubscriberA;
  friend class QVDataLinkerSubscriberB;

  QVDataLinkerSubscriberA* fA;
  QVDataLinkerSubscriberB* fB;
};

#endif
