// Whole copies of an envelope's keys, for undo steps that give an envelope
// back every key it had rather than the one key of one frame.
#ifndef QV_ENVELOP_KEYS_H
#define QV_ENVELOP_KEYS_H

#include <memory>
#include <vector>

#include "QVEnvelop.h"
#include "QVKeyFrame.h"
#include "QVMessage.h"

namespace undo_keys {

typedef std::vector<std::unique_ptr<QVKeyFrame>> Keys;

// Copies of the envelope's keys.
inline Keys
copy_of(QVEnvelop* envelope)
{
	Keys keys;
	QVList<QVKeyFrame*>* list = envelope != nullptr
		? envelope->KeyFrameList() : nullptr;
	for (int32 i = 0; list != nullptr && i < list->CountItems(); i++)
		keys.emplace_back(list->ItemAt(i)->Duplicate());
	return keys;
}

// Gives the envelope copies of `keys` and no other key.
inline void
restore(QVEnvelop* envelope, const Keys& keys)
{
	if (envelope == nullptr)
		return;
	envelope->RemoveAllKeyFrames();
	for (const std::unique_ptr<QVKeyFrame>& key : keys) {
		if (key != nullptr)
			envelope->AddKeyFrame(key->Duplicate(), true);
	}
}

// Whether the two lists hold the same keys, compared by their archives.
inline bool
same(const Keys& a, const Keys& b)
{
	auto bytes = [](QVKeyFrame* key) {
		QVMessage archive(uint32(0));
		key->Archive(&archive);
		std::vector<uint8_t> flat(size_t(archive.FlattenedSize()));
		int32 size = int32(flat.size());
		archive.Flatten(flat.data(), &size);
		return flat;
	};
	if (a.size() != b.size())
		return false;
	for (size_t i = 0; i < a.size(); i++) {
		if (bytes(a[i].get()) != bytes(b[i].get()))
			return false;
	}
	return true;
}

} // namespace undo_keys

#endif
