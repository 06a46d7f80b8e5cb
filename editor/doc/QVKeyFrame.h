// Key frames: a frame number with a value, the keys of an envelope. The base
// holds the frame number; each typed key adds its value after it. Keys are
// archived as "QVK:_frame_number", "Class" and their data items.
#ifndef QV_KEY_FRAME_H
#define QV_KEY_FRAME_H

#include "QVColor.h"
#include "QVPoint.h"
#include "SupportDefs.h"

class QVMessage;

class QVKeyFrame {
public:
	explicit QVKeyFrame(int32 frame);
	// Frame number 0, then "QVK:_frame_number" where present.
	explicit QVKeyFrame(QVMessage* archive);
	virtual ~QVKeyFrame();

	// Adds "QVK:_frame_number"; the typed keys add "Class" and their data.
	virtual void Archive(QVMessage* archive);
	// A new key of the same class with the same frame and data.
	virtual QVKeyFrame* Duplicate() = 0;

	int32 FrameNumber() const { return _frame_number; }
	void SetFrameNumber(int32 frame) { _frame_number = frame; }
	// Frames are numbered from 1.
	bool IsValid() const { return _frame_number >= 1; }

	// Copies the frame number only.
	QVKeyFrame& operator=(const QVKeyFrame& other);
	// Same frame number.
	bool operator==(const QVKeyFrame& other) const;

protected:
	QVKeyFrame(const QVKeyFrame& other) = default;

	int32 _frame_number;
};


// The typed keys share their shape: the value in `_data`, read and set
// directly by their envelope.
template <typename T>
class QVTypedKeyFrame : public QVKeyFrame {
public:
	typedef T value_type;

	QVTypedKeyFrame(int32 frame, T data) : QVKeyFrame(frame), _data(data) {}
	QVTypedKeyFrame(QVMessage* archive, T data)
		: QVKeyFrame(archive), _data(data) {}

	T Data() const { return _data; }
	void SetData(T data) { _data = data; }

	T _data;
};


class QVKeyFrameBool : public QVTypedKeyFrame<bool> {
public:
	explicit QVKeyFrameBool(int32 frame);
	explicit QVKeyFrameBool(QVMessage* archive);
	void Archive(QVMessage* archive) override;
	QVKeyFrame* Duplicate() override;
	QVKeyFrameBool& operator=(const QVKeyFrameBool& other) = default;
	bool operator==(const QVKeyFrameBool& other) const;
};


class QVKeyFrameUint8 : public QVTypedKeyFrame<uint8> {
public:
	explicit QVKeyFrameUint8(int32 frame);
	explicit QVKeyFrameUint8(QVMessage* archive);
	void Archive(QVMessage* archive) override;
	QVKeyFrame* Duplicate() override;
	QVKeyFrameUint8& operator=(const QVKeyFrameUint8& other) = default;
	bool operator==(const QVKeyFrameUint8& other) const;
};


// Also reads the archive of an 8-bit key, taking its byte as 0 to 255.
class QVKeyFrameInt32 : public QVTypedKeyFrame<int32> {
public:
	explicit QVKeyFrameInt32(int32 frame);
	explicit QVKeyFrameInt32(QVMessage* archive);
	void Archive(QVMessage* archive) override;
	QVKeyFrame* Duplicate() override;
	QVKeyFrameInt32& operator=(const QVKeyFrameInt32& other) = default;
	bool operator==(const QVKeyFrameInt32& other) const;
};


class QVKeyFrameDouble : public QVTypedKeyFrame<double> {
public:
	explicit QVKeyFrameDouble(int32 frame);
	explicit QVKeyFrameDouble(QVMessage* archive);
	void Archive(QVMessage* archive) override;
	QVKeyFrame* Duplicate() override;
	QVKeyFrameDouble& operator=(const QVKeyFrameDouble& other) = default;
	bool operator==(const QVKeyFrameDouble& other) const;
};


// Archived as "QVK:_data1" (x) and "QVK:_data2" (y).
class QVKeyFrameQVPointInt32 : public QVTypedKeyFrame<QVPoint<int32> > {
public:
	explicit QVKeyFrameQVPointInt32(int32 frame);
	explicit QVKeyFrameQVPointInt32(QVMessage* archive);
	void Archive(QVMessage* archive) override;
	QVKeyFrame* Duplicate() override;
	QVKeyFrameQVPointInt32& operator=(const QVKeyFrameQVPointInt32& other)
		= default;
	bool operator==(const QVKeyFrameQVPointInt32& other) const;
};


class QVKeyFrameQVPointDouble : public QVTypedKeyFrame<QVPoint<double> > {
public:
	explicit QVKeyFrameQVPointDouble(int32 frame);
	explicit QVKeyFrameQVPointDouble(QVMessage* archive);
	void Archive(QVMessage* archive) override;
	QVKeyFrame* Duplicate() override;
	QVKeyFrameQVPointDouble& operator=(const QVKeyFrameQVPointDouble& other)
		= default;
	bool operator==(const QVKeyFrameQVPointDouble& other) const;
};


// Opaque black when made at a frame; archived as eight 8-bit items,
// "QVK:_data1" to "QVK:_data8" (red, green, blue, alpha, cyan, magenta,
// yellow, black). Equality is the base rule: the same frame.
class QVKeyFrameColor : public QVTypedKeyFrame<qv_color> {
public:
	explicit QVKeyFrameColor(int32 frame);
	explicit QVKeyFrameColor(QVMessage* archive);
	void Archive(QVMessage* archive) override;
	QVKeyFrame* Duplicate() override;
	QVKeyFrameColor& operator=(const QVKeyFrameColor& other) = default;
};

#endif
