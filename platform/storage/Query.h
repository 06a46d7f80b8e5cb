// BQuery: finds the entries of a volume whose attributes satisfy a predicate,
// answered from the attribute store's index. A query is fetched once and then
// read like a folder; it does not watch for later changes.
//
// The predicate is given as text (SetPredicate) or built on a stack in
// postfix order: PushAttr and a Push of a value, then PushOp of a comparison;
// PushOp(B_AND), PushOp(B_OR) and PushOp(B_NOT) combine what is on the stack.
#ifndef PLATFORM_QUERY_H
#define PLATFORM_QUERY_H

#include <memory>

#include "EntryList.h"
#include "SupportDefs.h"

class BString;
class BVolume;

enum query_op {
  B_INVALID_OP = 0,
  B_EQ,
  B_GT,
  B_GE,
  B_LT,
  B_LE,
  B_NE,
  B_CONTAINS,
  B_BEGINS_WITH,
  B_ENDS_WITH,
  B_AND = 0x101,
  B_OR,
  B_NOT
};

class BQuery : public BEntryList {
public:
  BQuery();
  ~BQuery() override;

  // Forgets the predicate, the volume and any results.
  status_t Clear();

  status_t PushAttr(const char* attrName);
  status_t PushOp(query_op op);
  status_t PushUInt32(uint32 value);
  status_t PushInt32(int32 value);
  status_t PushUInt64(uint64 value);
  status_t PushInt64(int64 value);
  status_t PushFloat(float value);
  status_t PushDouble(double value);
  // With caseInsensitive, each letter matches either case.
  status_t PushString(const char* value, bool caseInsensitive = false);

  // B_NOT_ALLOWED once fetched.
  status_t SetPredicate(const char* expression);
  status_t SetVolume(const BVolume* volume);

  // The predicate's length counting its terminating zero (0 when there is
  // none), and the predicate itself; a stack of pushes is turned into text
  // first. GetPredicate gives B_BAD_VALUE when `length` cannot hold the text
  // and its zero.
  size_t PredicateLength();
  status_t GetPredicate(char* buffer, size_t length);
  status_t GetPredicate(BString* predicate);

  bool IsLive() const { return false; }

  // Runs the query: B_NO_INIT without a volume or predicate, B_BAD_VALUE for
  // a predicate that does not parse, B_NOT_ALLOWED when already fetched.
  status_t Fetch();

  // Entries that exist and are still the nodes the index knows.
  status_t GetNextEntry(BEntry* entry, bool traverse = false) override;
  status_t GetNextRef(entry_ref* ref) override;
  int32 GetNextDirents(struct dirent* buffer, size_t length, int32 count = INT32_MAX) override;
  status_t Rewind() override;
  int32 CountEntries() override;

private:
  BQuery(const BQuery&) = delete;
  BQuery& operator=(const BQuery&) = delete;

  struct Data;
  std::unique_ptr<Data> fData;
};

#endif
