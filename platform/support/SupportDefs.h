// Basic types of the platform layer: fixed-width integers, status codes,
// time values and the small helpers every kit and program uses.
#ifndef PLATFORM_SUPPORT_DEFS_H
#define PLATFORM_SUPPORT_DEFS_H

#include <cstddef>
#include <cstdint>

#include "Errors.h"

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef volatile int8 vint8;
typedef volatile uint8 vuint8;
typedef volatile int16 vint16;
typedef volatile uint16 vuint16;
typedef volatile int32 vint32;
typedef volatile uint32 vuint32;
typedef volatile int64 vint64;
typedef volatile uint64 vuint64;

typedef int32 status_t;
typedef int64 bigtime_t;   // microseconds
typedef uint32 type_code;
typedef uint32 perform_code;
typedef int64 off_t_64;

typedef unsigned char uchar;
typedef unsigned short unichar;

#ifndef B_INFINITE_TIMEOUT
#define B_INFINITE_TIMEOUT (INT64_MAX)
#endif

#endif
