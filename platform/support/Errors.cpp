// Texts of the platform layer's status codes.
#include "Errors.h"

#include <cstring>

// Turns a status code into a fixed English text with a single switch. The answers are string
// literals: callers must not free or change them, and they stay valid as long as the program runs.
// No state is kept, so any thread may call it at any time.
const char* strerror_status(int32_t status)
{
  // The case values must all differ, or the switch does not compile. A second name for a value
  // already listed therefore cannot have its own text.
  switch (status) {
    // Success has a text too, so a caller can print a status without testing it first.
    case B_OK: return "No error";
    case B_ERROR: return "General error";
    case B_NO_MEMORY: return "Out of memory";
    case B_IO_ERROR: return "I/O error";
    case B_PERMISSION_DENIED: return "Permission denied";
    case B_BAD_INDEX: return "Index not in range for the data set";
    case B_BAD_TYPE: return "Bad argument type passed to function";
    case B_BAD_VALUE: return "Bad value";
    case B_MISMATCHED_VALUES: return "Mismatched values passed to function";
    case B_NAME_NOT_FOUND: return "Name not found";
    case B_NAME_IN_USE: return "Name in use";
    case B_TIMED_OUT: return "Operation timed out";
    case B_INTERRUPTED: return "Interrupted system call";
    case B_WOULD_BLOCK: return "Operation would block";
    case B_CANCELED: return "Operation canceled";
    case B_NO_INIT: return "Initialization failed";
    case B_BUSY: return "Device/File/Resource busy";
    case B_NOT_ALLOWED: return "Operation not allowed";
    case B_BAD_DATA: return "Bad data";
    case B_DONT_DO_THAT: return "Don't do that";
    case B_BAD_SEM_ID: return "Bad semaphore ID";
    case B_NO_MORE_SEMS: return "No more semaphores";
    case B_BAD_THREAD_ID: return "Bad thread ID";
    case B_NO_MORE_THREADS: return "No more threads";
    case B_BAD_THREAD_STATE: return "Thread is inappropriate state";
    case B_BAD_TEAM_ID: return "Operation on invalid team";
    case B_BAD_IMAGE_ID: return "Bad image ID";
    case B_MISSING_SYMBOL: return "Symbol not found";
    case B_BAD_REPLY: return "Bad reply";
    case B_BAD_HANDLER: return "Bad handler";
    case B_NOT_A_MESSAGE: return "Not a message";
    case B_FILE_ERROR: return "File error";
    case B_FILE_EXISTS: return "File or directory already exists";
    case B_ENTRY_NOT_FOUND: return "No such file or directory";
    case B_NAME_TOO_LONG: return "File or directory name too long";
    case B_NOT_A_DIRECTORY: return "Not a directory";
    case B_DIRECTORY_NOT_EMPTY: return "Directory not empty";
    case B_DEVICE_FULL: return "No space left on device";
    case B_READ_ONLY_DEVICE: return "Read-only file system";
    case B_IS_A_DIRECTORY: return "Is a directory";
    case B_UNSUPPORTED: return "Operation not supported";
    case B_NO_TRANSLATOR: return "No translator found";
    case B_ILLEGAL_DATA: return "Illegal data";
    case B_BUFFER_OVERFLOW: return "Value too large";
    // Catches every value not listed above, so the answer is never null and can go straight into a
    // format string. A new status code reads as this text until it gets its own case.
    default: return "Unknown error";
  }
}
