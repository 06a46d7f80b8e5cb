// Message codes of the application kit and the system messages that loopers,
// applications and windows exchange; the keyboard modifier state and the
// double-click speed that the display (or a test) keeps up to date.
#ifndef PLATFORM_APP_DEFS_H
#define PLATFORM_APP_DEFS_H

#include "SupportDefs.h"
#include "TypeConstants.h"

// Names the message codes and modifier bits that the application kit and its programs share, and
// declares the functions that read and set the keyboard state and the click speed. Each code packs
// four characters into a uint32, the form a BMessage keeps in its what field, so it compares equal
// to a literal such as 'UNDO'. The state behind the functions is kept in atomics in AppDefs.cpp,
// so it can be read from any thread without a lock.
enum : uint32 {
  // System messages, handled by the kits before MessageReceived.
  B_ABOUT_REQUESTED = platform_detail::FourCharCode("_ABR"),
  // Window and application activation have the same value. A handler tells them apart by who
  // receives the message, and one switch cannot have a case for both names.
  B_WINDOW_ACTIVATED = platform_detail::FourCharCode("_ACT"),
  B_APP_ACTIVATED = platform_detail::FourCharCode("_ACT"),
  B_ARGV_RECEIVED = platform_detail::FourCharCode("_ARG"),
  // Quit and close requests are also one code under two names, so handling either handles both.
  // The composer's Close item carries this code.
  B_QUIT_REQUESTED = platform_detail::FourCharCode("_QRQ"),
  B_CLOSE_REQUESTED = platform_detail::FourCharCode("_QRQ"),
  B_CANCEL = platform_detail::FourCharCode("_CNC"),
  B_KEY_DOWN = platform_detail::FourCharCode("_KYD"),
  B_KEY_UP = platform_detail::FourCharCode("_KYU"),
  B_UNMAPPED_KEY_DOWN = platform_detail::FourCharCode("_UKD"),
  B_UNMAPPED_KEY_UP = platform_detail::FourCharCode("_UKU"),
  B_MODIFIERS_CHANGED = platform_detail::FourCharCode("_MCH"),
  B_MINIMIZE = platform_detail::FourCharCode("_WMN"),
  B_MOUSE_DOWN = platform_detail::FourCharCode("_MDN"),
  B_MOUSE_MOVED = platform_detail::FourCharCode("_MMV"),
  B_MOUSE_ENTER_EXIT = platform_detail::FourCharCode("_MEX"),
  B_MOUSE_UP = platform_detail::FourCharCode("_MUP"),
  B_MOUSE_WHEEL_CHANGED = platform_detail::FourCharCode("_MWC"),
  B_OPEN_IN_WORKSPACE = platform_detail::FourCharCode("_OWS"),
  B_PRINTER_CHANGED = platform_detail::FourCharCode("_PCH"),
  B_PULSE = platform_detail::FourCharCode("_PUL"),
  B_READY_TO_RUN = platform_detail::FourCharCode("_RTR"),
  B_REFS_RECEIVED = platform_detail::FourCharCode("_RRC"),
  B_SCREEN_CHANGED = platform_detail::FourCharCode("_SCH"),
  B_VALUE_CHANGED = platform_detail::FourCharCode("_VCH"),
  B_VIEW_MOVED = platform_detail::FourCharCode("_VMV"),
  B_VIEW_RESIZED = platform_detail::FourCharCode("_VRS"),
  B_WINDOW_MOVED = platform_detail::FourCharCode("_WMV"),
  B_WINDOW_RESIZED = platform_detail::FourCharCode("_WRS"),
  B_WORKSPACES_CHANGED = platform_detail::FourCharCode("_WCG"),
  B_WORKSPACE_ACTIVATED = platform_detail::FourCharCode("_WAC"),
  B_ZOOM = platform_detail::FourCharCode("_WZM"),
  // Quitting has a code of its own here, different from the request to quit above.
  _QUIT_ = platform_detail::FourCharCode("_QIT"),
  _UPDATE_ = platform_detail::FourCharCode("_UPD"),
  _MESSAGE_DROPPED_ = platform_detail::FourCharCode("_MDP"),

  // Other messages with a meaning across programs.
  B_SET_PROPERTY = platform_detail::FourCharCode("PSET"),
  B_GET_PROPERTY = platform_detail::FourCharCode("PGET"),
  B_CREATE_PROPERTY = platform_detail::FourCharCode("PCRT"),
  B_DELETE_PROPERTY = platform_detail::FourCharCode("PDEL"),
  B_COUNT_PROPERTIES = platform_detail::FourCharCode("PCNT"),
  B_EXECUTE_PROPERTY = platform_detail::FourCharCode("PEXE"),
  B_GET_SUPPORTED_SUITES = platform_detail::FourCharCode("SUIT"),
  // The composer's Edit menu uses these same codes: 'UNDO', 'CCUT', 'COPY' and 'PSTE' must keep
  // their values for its routing to work.
  B_UNDO = platform_detail::FourCharCode("UNDO"),
  B_CUT = platform_detail::FourCharCode("CCUT"),
  B_COPY = platform_detail::FourCharCode("COPY"),
  B_PASTE = platform_detail::FourCharCode("PSTE"),
  B_SELECT_ALL = platform_detail::FourCharCode("SALL"),
  B_SAVE_REQUESTED = platform_detail::FourCharCode("SAVE"),
  B_MESSAGE_NOT_UNDERSTOOD = platform_detail::FourCharCode("MNOT"),
  B_NO_REPLY = platform_detail::FourCharCode("NONE"),
  B_REPLY = platform_detail::FourCharCode("RPLY"),
  B_SIMPLE_DATA = platform_detail::FourCharCode("DATA"),
  B_MIME_DATA = platform_detail::FourCharCode("MIME"),
  B_ARCHIVED_OBJECT = platform_detail::FourCharCode("ARCV"),
  B_NODE_MONITOR = platform_detail::FourCharCode("NDMN"),
  B_QUERY_UPDATE = platform_detail::FourCharCode("QUPD"),
  B_COPY_TARGET = platform_detail::FourCharCode("DDCP"),
  B_MOVE_TARGET = platform_detail::FourCharCode("DDMV"),
  B_TRASH_TARGET = platform_detail::FourCharCode("DDRM"),
  B_LINK_TARGET = platform_detail::FourCharCode("DDLN"),
  B_INPUT_METHOD_EVENT = platform_detail::FourCharCode("IMEV"),
  B_CONTROL_INVOKED = platform_detail::FourCharCode("CIVK"),
  B_CONTROL_MODIFIED = platform_detail::FourCharCode("CMOD")
};

// Modifier key bits, as modifiers() answers them.
enum {
  // Each key has one bit, so a set of held keys is the OR of their values and is tested with &.
  // Caps Lock with Shift gives 0x08 | 0x01 = 0x09.
  B_SHIFT_KEY = 0x00000001,
  B_COMMAND_KEY = 0x00000002,
  B_CONTROL_KEY = 0x00000004,
  B_CAPS_LOCK = 0x00000008,
  B_SCROLL_LOCK = 0x00000010,
  B_NUM_LOCK = 0x00000020,
  B_OPTION_KEY = 0x00000040,
  B_MENU_KEY = 0x00000080,
  // The side bits do not include the general ones. A test for B_SHIFT_KEY sees a left Shift only
  // if both are set, 0x100 | 0x001 = 0x101, because platform_set_modifiers stores the bits exactly
  // as given.
  B_LEFT_SHIFT_KEY = 0x00000100,
  B_RIGHT_SHIFT_KEY = 0x00000200,
  B_LEFT_COMMAND_KEY = 0x00000400,
  B_RIGHT_COMMAND_KEY = 0x00000800,
  B_LEFT_CONTROL_KEY = 0x00001000,
  B_RIGHT_CONTROL_KEY = 0x00002000,
  B_LEFT_OPTION_KEY = 0x00004000,
  B_RIGHT_OPTION_KEY = 0x00008000
};

// The modifier keys held down now.
uint32 modifiers();
// The longest time between the clicks of a double click, in microseconds.
status_t get_click_speed(bigtime_t* interval);
// Zero and negative intervals are refused with B_BAD_VALUE and the old speed stays. Until a first
// call it is 500000, half a second.
status_t set_click_speed(bigtime_t interval);

// Called by the display (and by tests) when the keyboard state changes.
void platform_set_modifiers(uint32 modifierBits);

#endif
