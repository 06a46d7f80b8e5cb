// Loopers of this program that answer a signature other than the
// application's own: a messenger made from that signature reaches the
// looper directly instead of looking for another program on the bus. The
// tray window of BDeskbar uses it for the tray's signature.
// Not for use outside the platform layer.
#ifndef PLATFORM_LOCAL_SIGNATURES_H
#define PLATFORM_LOCAL_SIGNATURES_H

#include "SupportDefs.h"

namespace app_private {

// The looper with that token answers `signature` (compared without case);
// a token of -1 takes the signature back.
void SetLocalSignature(const char* signature, int32 looperToken);
// The looper token answering `signature`, or -1.
int32 LocalSignatureLooper(const char* signature);

}  // namespace app_private

#endif
