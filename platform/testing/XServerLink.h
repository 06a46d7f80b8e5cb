// A journey's own connection to the X server: input through the server's
// test extension and what the window manager shows, in the platform's
// terms. Windows are X window ids. Private to the journey driver (Xlib's
// names stay in its source, apart from the platform's).
#ifndef PLATFORM_TESTING_X_SERVER_LINK_H
#define PLATFORM_TESTING_X_SERVER_LINK_H

#include <memory>
#include <string>
#include <vector>

#include "SupportDefs.h"

namespace journey_private {

class XServerLink {
public:
  // NULL, and why, without a server or its test extension.
  static std::unique_ptr<XServerLink> Open(std::string* why);
  ~XServerLink();

  void MovePointer(int x, int y);
  // X's button numbers (1 left, 2 middle, 3 right, 4 to 7 the wheel).
  void Button(unsigned int button, bool down);
  // A key by its key symbol; false when the server has no key for it.
  bool Key(unsigned long symbol, bool down);
  // The same, with the window that has the keyboard focus as the server
  // delivers the key in `focus`: the server takes no other client's request
  // between the two, so a window the program destroys meanwhile (an alert
  // closed by the key's press) is never named while the key goes elsewhere.
  bool KeyToFocus(unsigned long symbol, bool down, unsigned long* focus);
  // The round trip that makes the server take what was sent before.
  void Sync();

  // The deepest window under the pointer, 0 for none; the window with the
  // keyboard's focus; the one the window manager calls active.
  unsigned long WindowUnderPointer();
  unsigned long KeyboardFocus();
  unsigned long ActiveWindow();
  // The root's children, bottom first, and the one of them that holds
  // `window`.
  std::vector<unsigned long> TopLevels();
  unsigned long TopLevelOf(unsigned long window);
  // Where the window's inside is on the screen; false when it is gone.
  bool Frame(unsigned long window, int* x, int* y, int* width, int* height);
  bool Viewable(unsigned long window);
  // The window's pixels, B_RGB32 rows without padding.
  bool Pixels(unsigned long window, int width, int height, std::vector<uint32>* pixels);
  // Asks for the window's map and configure changes, and waits for the
  // next change the server tells (at most `timeout`).
  void Follow(unsigned long window);
  void WaitForChange(bigtime_t timeout);

private:
  XServerLink() = default;
  struct Connection;
  std::unique_ptr<Connection> fConnection;
};

// The X key symbol of a key the platform names: a key byte (B_ENTER ...),
// a Latin-1 character, or the number of a modifier key; 0 for none.
unsigned long KeySymbolFor(char special, char plain, int32 key);

}  // namespace journey_private

#endif
