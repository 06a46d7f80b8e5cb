// A plain Xlib client on the CLIPBOARD selection, for tests (see
// XClipboardClient.h): what another program on the desktop does when it
// copies or pastes, written apart from the display's own code.
#include "XClipboardClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace x_clipboard_client {

namespace {

using Clock = std::chrono::steady_clock;

// The next event for `window` of `type`, waiting until `deadline`.
bool NextEvent(::Display* display, int type, ::Window window, XEvent* event,
               Clock::time_point deadline) {
  // Events that do not match are dropped, so a later call cannot find them; callers have to wait
  // for events in the order they arrive.
  for (;;) {
    // Xlib may already hold events it has read from the socket, which poll would not report, so
    // its queue is emptied before each wait. XPending also flushes requests still buffered.
    while (XPending(display) > 0) {
      XNextEvent(display, event);
      if (event->type == type && event->xany.window == window) return true;
    }
    // Rounded down to whole milliseconds: with 0.6 ms left this gives 0 and the wait ends.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
}

// The whole property as bytes (items of format 32 as 4 bytes each), and
// its type; the property is deleted.
bool TakeProperty(::Display* display, ::Window window, Atom property, std::string* bytes,
                  Atom* type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length counts 4-byte units, so up to about 2 GiB is asked for at once. The server deletes
  // the property once nothing is left unread, and an INCR sender takes that deletion as the
  // request for its next chunk.
  if (XGetWindowProperty(display, window, property, 0, 0x7fffffff / 4, True, AnyPropertyType,
                         &actual, &format, &count, &after, &data) != Success)
    return false;
  bytes->clear();
  if (format == 32) {
    for (unsigned long i = 0; i < count; i++) {
      // Xlib hands over format 32 items as longs, 8 bytes each on 64-bit Linux, so each is
      // narrowed: three atoms become 12 bytes, not 24.
      const uint32_t value = static_cast<uint32_t>(reinterpret_cast<long*>(data)[i]);
      bytes->append(reinterpret_cast<const char*>(&value), 4);
    }
  } else if (data != nullptr) {
    bytes->assign(reinterpret_cast<const char*>(data), count * (format / 8));
  }
  if (data != nullptr) XFree(data);
  *type = actual;
  // No type means the property did not exist. An existing but empty one returns true with no
  // bytes, which is how Convert sees the end of an INCR transfer.
  return actual != None;
}

// Does one whole paste over a connection and a window that is never mapped: asks for the
// conversion, waits for the notice, then takes the property. After a failed INCR transfer `bytes`
// may hold the chunks that did arrive.
bool Convert(const std::string& target, std::string* bytes, std::string* typeName) {
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return false;
  const ::Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  // Selected before the request, since the chunks of an INCR transfer are announced by property
  // changes alone.
  XSelectInput(display, window, PropertyChangeMask);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  const Atom property = XInternAtom(display, "TEST_CLIPBOARD_READ", False);
  const Atom incr = XInternAtom(display, "INCR", False);
  const Atom wanted = XInternAtom(display, target.c_str(), False);
  // One deadline covers the entire exchange, all chunks included, not 20 seconds for each.
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  bool ok = false;
  XConvertSelection(display, clipboard, wanted, property, window, CurrentTime);
  XFlush(display);
  XEvent event;
  Atom type = None;
  // A notice without a property is a refusal, or means that nobody owns the selection.
  if (NextEvent(display, SelectionNotify, window, &event, deadline) &&
      event.xselection.property != None && TakeProperty(display, window, property, bytes, &type)) {
    ok = true;
    if (type == incr) {
      // Deleting the property asked for the first chunk; an empty one ends.
      bytes->clear();
      // Success now depends on the empty chunk; a transfer that stops before it counts as failed.
      ok = false;
      std::string chunk;
      while (NextEvent(display, PropertyNotify, window, &event, deadline)) {
        // Taking a chunk deletes the property, and that deletion is reported here too; a new value
        // is what brings data.
        if (event.xproperty.atom != property || event.xproperty.state != PropertyNewValue)
          continue;
        if (!TakeProperty(display, window, property, &chunk, &type)) break;
        if (chunk.empty()) {
          ok = true;
          break;
        }
        bytes->append(chunk);
      }
    }
    if (ok && typeName != nullptr) {
      char* name = XGetAtomName(display, type);
      *typeName = name != nullptr ? name : "";
      if (name != nullptr) XFree(name);
    }
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return ok;
}

}  // namespace

bool Targets(std::vector<std::string>* names) {
  std::string list;
  std::string type;
  // The type is checked because the bytes are read below as 4-byte atoms.
  if (!Convert("TARGETS", &list, &type) || type != "ATOM") return false;
  ::Display* display = XOpenDisplay(nullptr);
  // Convert has closed its connection. Atoms are numbered by the server, not per connection, so a
  // new one can name them.
  if (display == nullptr) return false;
  names->clear();
  for (size_t i = 0; i + 4 <= list.size(); i += 4) {
    uint32_t atom = 0;
    std::memcpy(&atom, list.data() + i, 4);
    char* name = XGetAtomName(display, atom);
    names->push_back(name != nullptr ? name : "");
    if (name != nullptr) XFree(name);
  }
  XCloseDisplay(display);
  return true;
}

bool Read(const std::string& target, std::string* bytes, std::string* type) {
  return Convert(target, bytes, type);
}

// The constructor uses the display until it starts the thread; from then on the thread alone does,
// until the destructor has joined it. The atomics are what other threads may read meanwhile.
struct Owner::State {
  ::Display* display = nullptr;
  ::Window window = 0;
  Atom clipboard = None;
  // Filled before the thread starts and left unchanged after, because transfers point into these
  // strings.
  std::vector<std::pair<Atom, std::string>> items;
  size_t chunk = 0;
  std::atomic<bool> owning{false};
  std::atomic<bool> lost{false};
  std::atomic<int> served{0};
  // A pipe whose read end is polled beside the X connection, so that a byte written to it ends the
  // thread.
  int stop[2] = {-1, -1};
  std::thread thread;

  struct Transfer {
    ::Window requestor;
    Atom property;
    Atom type;
    const std::string* bytes;
    size_t sent;
  };
  std::vector<Transfer> transfers;

  void Answer(const XSelectionRequestEvent& request) {
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom incr = XInternAtom(display, "INCR", False);
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    // Stays None, which tells the requestor it is refused, unless a target matches below.
    reply.xselection.property = None;
    reply.xselection.time = request.time;
    if (request.target == targets) {
      std::vector<long> list{static_cast<long>(targets)};
      for (const auto& item : items) list.push_back(static_cast<long>(item.first));
      XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(list.data()),
                      static_cast<int>(list.size()));
      reply.xselection.property = request.property;
    } else {
      for (const auto& item : items) {
        if (item.first != request.target) continue;
        // An item of exactly `chunk` bytes still goes in one piece.
        if (item.second.size() > chunk) {
          long size = static_cast<long>(item.second.size());
          // Needed to hear the requestor delete the property. Event masks are kept per client, so
          // the requestor's own choice of events is untouched.
          XSelectInput(display, request.requestor, PropertyChangeMask);
          XChangeProperty(display, request.requestor, request.property, incr, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&size), 1);
          transfers.push_back(
              Transfer{request.requestor, request.property, item.first, &item.second, 0});
        } else {
          XChangeProperty(display, request.requestor, request.property, item.first, 8,
                          PropModeReplace,
                          reinterpret_cast<const unsigned char*>(item.second.data()),
                          static_cast<int>(item.second.size()));
        }
        reply.xselection.property = request.property;
        // Counted when the answer begins: an INCR transfer counts once, however many chunks follow
        // and even if it is abandoned.
        served++;
        break;
      }
    }
    // Sent after the property is written, so the data is there when the requestor hears of it.
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
  }

  // Sends one chunk for each deletion by the requestor. With a chunk of 4, an item of 10 bytes
  // goes as 4, 4, 2 and then 0 bytes.
  void Continue(const XPropertyEvent& event) {
    for (auto it = transfers.begin(); it != transfers.end(); ++it) {
      if (it->requestor != event.window || it->property != event.atom) continue;
      const size_t size = std::min(chunk, it->bytes->size() - it->sent);
      XChangeProperty(display, it->requestor, it->property, it->type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(it->bytes->data() + it->sent),
                      static_cast<int>(size));
      it->sent += size;
      // The empty write just made is the end mark, so the transfer is dropped. The iterator is
      // invalid after this, hence the return below.
      if (size == 0) transfers.erase(it);
      XFlush(display);
      return;
    }
  }

  void Run() {
    for (;;) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest) {
          Answer(event.xselectionrequest);
        } else if (event.type == SelectionClear) {
          // Only recorded: the loop goes on, so transfers already begun can still finish.
          lost = true;
        } else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
          Continue(event.xproperty);
        }
      }
      pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {stop[0], POLLIN, 0}};
      // No time limit: X traffic or the stop byte wakes it.
      poll(fds, 2, -1);
      if (fds[1].revents != 0) return;
    }
  }
};

// An early return leaves Owning() false and no thread running, which the destructor allows for.
Owner::Owner(std::vector<std::pair<std::string, std::string>> items, size_t chunk)
    : fState(std::make_unique<State>()) {
  State& state = *fState;
  state.chunk = chunk;
  state.display = XOpenDisplay(nullptr);
  if (state.display == nullptr || pipe2(state.stop, O_CLOEXEC) != 0) return;
  state.window =
      XCreateSimpleWindow(state.display, DefaultRootWindow(state.display), 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(state.display, state.window, PropertyChangeMask);
  state.clipboard = XInternAtom(state.display, "CLIPBOARD", False);
  for (auto& item : items)
    state.items.emplace_back(XInternAtom(state.display, item.first.c_str(), False),
                             std::move(item.second));
  // The time of a property change on its own window stamps the ownership.
  const Atom stamp = XInternAtom(state.display, "TEST_CLIPBOARD_STAMP", False);
  // Appending nothing still raises a property change, and its event carries the server's time.
  XChangeProperty(state.display, state.window, stamp, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
  XEvent event;
  if (!NextEvent(state.display, PropertyNotify, state.window, &event,
                 Clock::now() + std::chrono::seconds(20)))
    return;
  XSetSelectionOwner(state.display, state.clipboard, state.window, event.xproperty.time);
  // The server ignores a request stamped earlier than the selection's last change, so ownership is
  // read back.
  state.owning = XGetSelectionOwner(state.display, state.clipboard) == state.window;
  state.thread = std::thread([&state] { state.Run(); });
}

Owner::~Owner() {
  State& state = *fState;
  if (state.thread.joinable()) {
    const char byte = 0;
    (void)!write(state.stop[1], &byte, 1);
    // Joined before the display is closed, as the thread may still be using it.
    state.thread.join();
  }
  if (state.display != nullptr) XCloseDisplay(state.display);
  for (int fd : state.stop)
    if (fd >= 0) close(fd);
}

// Tells how the construction went; it stays true after the clipboard is lost, which Lost()
// reports.
bool Owner::Owning() const { return fState->owning; }
bool Owner::Lost() const { return fState->lost; }
int Owner::Served() const { return fState->served; }

}  // namespace x_clipboard_client
