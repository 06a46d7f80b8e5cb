// The shape every typed envelope shares: one key-frame class, one value type,
// and the typed forms of reading, setting, fixing, copying and comparing a
// value. The seven envelope classes derive from it; what differs between them
// (the rule between two keys, the type code) is theirs.
//
// Reading a value at a frame: the key on the frame, else the value between
// the nearest keys before and after it, weighted by their distances; before
// the first key the first key's value, after the last the last key's.
// Setting a value at a frame changes the key there or adds one; a key beyond
// the manager's frame count extends the animation, with an undo step.
#ifndef QV_ENVELOP_OF_H
#define QV_ENVELOP_OF_H

#include "QVEnvelop.h"

template <class Self, class Key>
class QVEnvelopOf : public QVEnvelop {
public:
	typedef typename Key::value_type value_type;

	QVEnvelopOf(uint32 owner, const char* name);
	// The common fields, then one key per nested "QVE:QVKeyFrame".
	QVEnvelopOf(QVMessage* archive, uint32 owner);
	~QVEnvelopOf() override;

	void UnArchive(QVMessage* archive, uint32 owner) override;
	void Archive(QVMessage* archive) override;
	void InterpolateFunctionsNames(QVList<char*>* names) override;
	int32 GetType() override;

	// The value at the current frame, or at `frame`; the type's zero when no
	// key gives one.
	value_type Value();
	value_type Value(int32 frame);
	void Value(void* out) override;
	void Value(void* out, int32 frame) override;

	void SetValue(value_type value);
	void SetValue(value_type value, int32 frame);
	void SetValue(const void* value) override;
	void SetValue(const void* value, int32 frame) override;
	// Leaves one key, at the current frame.
	void SetUniqueValue(value_type value);

	// A source of another class is ignored.
	void FixValue(QVEnvelop* source) override;
	// Owner 0 and no name, then the common state and every key; the copy
	// keeps the manager link but is not registered.
	QVEnvelop* Duplicate() override;
	bool IsValueModified(int32 frame) override;
	void PrintToStream() override;

	QVEnvelopOf& operator=(const QVEnvelopOf& other);

protected:
	Key* _KeyAt(int32 frame) const;
	void _ReadKeys(QVMessage* archive);
	void _CopyKeys(const QVEnvelopOf& other);
};

#endif
