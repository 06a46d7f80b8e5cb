// BBitmapStream: a bitmap seen as a stream in the common bitmap format, the
// form in which image translators take and hand over bitmaps.
#ifndef PLATFORM_BITMAP_STREAM_H
#define PLATFORM_BITMAP_STREAM_H

#include <vector>

#include "DataIO.h"
#include "SupportDefs.h"

class BBitmap;

class BBitmapStream : public BPositionIO {
public:
  // Takes the bitmap over (it is deleted with the stream unless detached).
  // Without one, the stream is empty and a translator writes one into it.
  BBitmapStream(BBitmap* bitmap = nullptr);
  ~BBitmapStream() override;

  ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
  ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
  off_t Seek(off_t position, uint32 seekMode) override;
  off_t Position() const override;
  status_t SetSize(off_t size) override;
  off_t Size() const;

  // Hands the bitmap to the caller, who then owns it; the stream forgets it.
  // B_ERROR when there is none, or what was written is no valid bitmap.
  status_t DetachBitmap(BBitmap** outBitmap);

  // The bitmap the stream was made with while nothing was written over
  // it, for the built-in translators to read without copying; otherwise
  // null.
  const BBitmap* Bitmap() const { return fWritten ? nullptr : fBitmap; }

private:
  // Lays the bitmap out in fData if that is not done yet.
  void _LayOut();

  BBitmap* fBitmap;
  std::vector<uint8> fData;  // header and pixels
  bool fWritten;             // fData changed since fBitmap was laid out
  bool fLaidOut;             // fData holds the layout (or what was written)
  off_t fPosition;
};

#endif
