// The X CLIPBOARD selection owned and read through connections of the
// display's own (see SdlXClipboard.h). The serving thread follows the
// selection conventions of X: TARGETS lists what is offered, each offered
// type is written into the property the requestor names, and data larger
// than one property's share goes by INCR, a chunk each time the requestor
// deletes the property.
#include "SdlXClipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

namespace display_private {

namespace {

// The calls of libX11 the clipboard makes, found in the copy SDL's X11
// driver loaded (nothing links libX11 directly).
struct SelectionCalls {
  ::Display* (*openDisplay)(const char*) = nullptr;
  int (*closeDisplay)(::Display*) = nullptr;
  Window (*defaultRootWindow)(::Display*) = nullptr;
  Window (*createSimpleWindow)(::Display*, Window, int, int, unsigned, unsigned, unsigned,
                               unsigned long, unsigned long) = nullptr;
  int (*selectInput)(::Display*, Window, long) = nullptr;
  Atom (*internAtom)(::Display*, const char*, Bool) = nullptr;
  char* (*getAtomName)(::Display*, Atom) = nullptr;
  int (*free)(void*) = nullptr;
  int (*setSelectionOwner)(::Display*, Atom, Window, Time) = nullptr;
  Window (*getSelectionOwner)(::Display*, Atom) = nullptr;
  int (*convertSelection)(::Display*, Atom, Atom, Atom, Window, Time) = nullptr;
  Status (*sendEvent)(::Display*, Window, Bool, long, XEvent*) = nullptr;
  int (*changeProperty)(::Display*, Window, Atom, Atom, int, int, const unsigned char*,
                        int) = nullptr;
  int (*getWindowProperty)(::Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                           unsigned long*, unsigned long*, unsigned char**) = nullptr;
  int (*deleteProperty)(::Display*, Window, Atom) = nullptr;
  int (*pending)(::Display*) = nullptr;
  int (*nextEvent)(::Display*, XEvent*) = nullptr;
  int (*flush)(::Display*) = nullptr;
  int (*connectionNumber)(::Display*) = nullptr;
  // Newer libX11 only: lets a connection that broke (the server went
  // away) fail its calls instead of ending the program.
  void (*setIOErrorExitHandler)(::Display*, void (*)(::Display*, void*), void*) = nullptr;
};

template <typename Call>
bool Find(void* library, const char* name, Call* call) {
  *call = reinterpret_cast<Call>(dlsym(library, name));
  return *call != nullptr;
}

const SelectionCalls* Calls() {
  static SelectionCalls calls;
  static bool found = false;
  static std::once_flag once;
  std::call_once(once, [] {
    const char* server = std::getenv("DISPLAY");
    if (server == nullptr || server[0] == '\0') return;
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr) return;
    SelectionCalls& c = calls;
    found = Find(x11, "XOpenDisplay", &c.openDisplay) &&
            Find(x11, "XCloseDisplay", &c.closeDisplay) &&
            Find(x11, "XDefaultRootWindow", &c.defaultRootWindow) &&
            Find(x11, "XCreateSimpleWindow", &c.createSimpleWindow) &&
            Find(x11, "XSelectInput", &c.selectInput) && Find(x11, "XInternAtom", &c.internAtom) &&
            Find(x11, "XGetAtomName", &c.getAtomName) && Find(x11, "XFree", &c.free) &&
            Find(x11, "XSetSelectionOwner", &c.setSelectionOwner) &&
            Find(x11, "XGetSelectionOwner", &c.getSelectionOwner) &&
            Find(x11, "XConvertSelection", &c.convertSelection) &&
            Find(x11, "XSendEvent", &c.sendEvent) &&
            Find(x11, "XChangeProperty", &c.changeProperty) &&
            Find(x11, "XGetWindowProperty", &c.getWindowProperty) &&
            Find(x11, "XDeleteProperty", &c.deleteProperty) && Find(x11, "XPending", &c.pending) &&
            Find(x11, "XNextEvent", &c.nextEvent) && Find(x11, "XFlush", &c.flush) &&
            Find(x11, "XConnectionNumber", &c.connectionNumber);
    Find(x11, "XSetIOErrorExitHandler", &c.setIOErrorExitHandler);
  });
  return found ? &calls : nullptr;
}

const char kTextType[] = "text/plain;charset=utf-8";

// Opens a connection whose breaking sets `*broken` (any thread) rather
// than ending the program, where libX11 allows it.
::Display* OpenConnection(const SelectionCalls& x, std::atomic<bool>* broken) {
  ::Display* display = x.openDisplay(nullptr);
  if (display != nullptr && x.setIOErrorExitHandler != nullptr) {
    x.setIOErrorExitHandler(
        display,
        [](::Display*, void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); },
        broken);
  }
  return display;
}

// The atoms both sides use.
struct Atoms {
  Atom clipboard, targets, timestamp, incr, atom, integer, utf8, string, text, transfer;
  void Intern(::Display* display, const SelectionCalls& x) {
    clipboard = x.internAtom(display, "CLIPBOARD", False);
    targets = x.internAtom(display, "TARGETS", False);
    timestamp = x.internAtom(display, "TIMESTAMP", False);
    incr = x.internAtom(display, "INCR", False);
    atom = XA_ATOM;
    integer = XA_INTEGER;
    utf8 = x.internAtom(display, "UTF8_STRING", False);
    string = XA_STRING;
    text = x.internAtom(display, "TEXT", False);
    transfer = x.internAtom(display, "VANDORAL_CLIPBOARD", False);
  }
};

// Waits until the connection has events to read or `deadline` passed;
// false at the deadline.
bool WaitForEvents(::Display* display, const SelectionCalls& x,
                   std::chrono::steady_clock::time_point deadline) {
  while (x.pending(display) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{x.connectionNumber(display), POLLIN, 0};
    // A connection the server closed makes no more events.
    if (poll(&fd, 1, static_cast<int>(left.count())) > 0 && (fd.revents & (POLLHUP | POLLERR)))
      return false;
  }
  return true;
}

}  // namespace

// The serving side: its connection, window and the transfers in progress.
struct XClipboard::Server {
  const SelectionCalls* x = nullptr;
  ::Display* display = nullptr;
  std::atomic<bool> broken{false};
  Window window = 0;
  Atoms atoms{};
  // What is served, by target atom, once this program owns the selection.
  std::map<Atom, std::shared_ptr<const std::string>> served;
  Time ownedSince = 0;
  bool owning = false;
  // INCR transfers waiting for their requestor to delete the property.
  struct Transfer {
    Window requestor;
    Atom property;
    Atom type;
    std::shared_ptr<const std::string> bytes;
    size_t sent;
  };
  std::vector<Transfer> transfers;

  // A server time stamp, from a property change on the window.
  Time Now() {
    x->changeProperty(display, window, atoms.transfer, atoms.integer, 32, PropModeAppend, nullptr,
                      0);
    x->flush(display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    XEvent event;
    while (WaitForEvents(display, *x, deadline)) {
      x->nextEvent(display, &event);
      if (event.type == PropertyNotify && event.xproperty.window == window &&
          event.xproperty.atom == atoms.transfer)
        return event.xproperty.time;
      Handle(event);
    }
    return CurrentTime;
  }

  bool Own(const ClipboardOffer& offer) {
    served.clear();
    for (const auto& [type, bytes] : offer) {
      auto shared = std::make_shared<const std::string>(bytes);
      if (type == kTextType) {
        for (Atom atom : {atoms.utf8, atoms.string, atoms.text,
                          x->internAtom(display, "text/plain", False)})
          served.emplace(atom, shared);
      }
      served.emplace(x->internAtom(display, type.c_str(), False), shared);
    }
    const Time now = Now();
    x->setSelectionOwner(display, atoms.clipboard, window, now);
    owning = x->getSelectionOwner(display, atoms.clipboard) == window;
    ownedSince = now;
    if (!owning) served.clear();
    return owning;
  }

  void GiveUp() {
    if (owning && x->getSelectionOwner(display, atoms.clipboard) == window)
      x->setSelectionOwner(display, atoms.clipboard, None, ownedSince);
    owning = false;
    served.clear();
    x->flush(display);
  }

  void Answer(const XSelectionRequestEvent& request) {
    // Clients from before ICCCM name no property: the target stands for it.
    const Atom property = request.property != None ? request.property : request.target;
    bool given = false;
    if (owning && request.selection == atoms.clipboard) {
      if (request.target == atoms.targets) {
        std::vector<Atom> list{atoms.targets, atoms.timestamp};
        for (const auto& entry : served) list.push_back(entry.first);
        x->changeProperty(display, request.requestor, property, atoms.atom, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(list.data()),
                          static_cast<int>(list.size()));
        given = true;
      } else if (request.target == atoms.timestamp) {
        long stamp = static_cast<long>(ownedSince);
        x->changeProperty(display, request.requestor, property, atoms.integer, 32,
                          PropModeReplace, reinterpret_cast<const unsigned char*>(&stamp), 1);
        given = true;
      } else if (auto found = served.find(request.target); found != served.end()) {
        const std::string& bytes = *found->second;
        if (bytes.size() <= kChunk) {
          x->changeProperty(display, request.requestor, property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
        } else {
          // INCR: the property first holds the size; the chunks follow as
          // the requestor deletes it, ending with an empty one.
          long size = static_cast<long>(bytes.size());
          x->selectInput(display, request.requestor, PropertyChangeMask);
          x->changeProperty(display, request.requestor, property, atoms.incr, 32,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(&size), 1);
          transfers.push_back(
              Transfer{request.requestor, property, request.target, found->second, 0});
        }
        given = true;
      }
    }
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = request.display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = given ? property : None;
    reply.xselection.time = request.time;
    x->sendEvent(display, request.requestor, False, NoEventMask, &reply);
    x->flush(display);
  }

  // The requestor of an INCR transfer deleted its property: the next
  // chunk, or the empty one that ends the transfer.
  void Continue(const XPropertyEvent& event) {
    for (auto it = transfers.begin(); it != transfers.end(); ++it) {
      if (it->requestor != event.window || it->property != event.atom) continue;
      const size_t left = it->bytes->size() - it->sent;
      const size_t chunk = left < kChunk ? left : kChunk;
      x->changeProperty(display, it->requestor, it->property, it->type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(it->bytes->data() + it->sent),
                        static_cast<int>(chunk));
      it->sent += chunk;
      if (chunk == 0) {
        x->selectInput(display, it->requestor, NoEventMask);
        transfers.erase(it);
      }
      x->flush(display);
      return;
    }
  }

  void Handle(const XEvent& event) {
    switch (event.type) {
      case SelectionRequest:
        Answer(event.xselectionrequest);
        break;
      case SelectionClear:
        // Another client took the clipboard: this program stops serving.
        if (event.xselectionclear.selection == atoms.clipboard) {
          owning = false;
          served.clear();
        }
        break;
      case PropertyNotify:
        if (event.xproperty.state == PropertyDelete && event.xproperty.window != window)
          Continue(event.xproperty);
        break;
      default:
        break;
    }
  }
};

// The reading side: its connection and the hidden window the owners write
// into.
struct XClipboard::Reader {
  const SelectionCalls* x = nullptr;
  ::Display* display = nullptr;
  std::atomic<bool> broken{false};
  Window window = 0;
  Atoms atoms{};

  ~Reader() {
    if (display != nullptr) x->closeDisplay(display);
  }

  // Asks the owner for `target` and waits for its answer; false when it
  // refused or did not answer in time.
  bool Convert(Atom target, std::chrono::steady_clock::time_point deadline) {
    x->deleteProperty(display, window, atoms.transfer);
    x->convertSelection(display, atoms.clipboard, target, atoms.transfer, window, CurrentTime);
    x->flush(display);
    XEvent event;
    while (WaitForEvents(display, *x, deadline)) {
      x->nextEvent(display, &event);
      if (event.type == SelectionNotify && event.xselection.requestor == window &&
          event.xselection.target == target)
        return event.xselection.property != None;
    }
    return false;
  }

  // The transfer property's type and bytes, deleting it.
  bool Take(Atom* type, std::string* bytes) {
    bytes->clear();
    long offset = 0;
    for (;;) {
      Atom actual = None;
      int format = 0;
      unsigned long count = 0;
      unsigned long after = 0;
      unsigned char* data = nullptr;
      if (x->getWindowProperty(display, window, atoms.transfer, offset, 1 << 20, False,
                               AnyPropertyType, &actual, &format, &count, &after,
                               &data) != Success)
        return false;
      // Items of format 32 are longs on the client's side.
      const size_t unit = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
      if (data != nullptr) {
        bytes->append(reinterpret_cast<const char*>(data), count * unit);
        x->free(data);
      }
      *type = actual;
      if (actual == None) return false;
      if (after == 0) break;
      // Offsets count 32-bit units of the property as the server keeps it.
      offset += static_cast<long>(count * static_cast<unsigned long>(format / 8) / 4);
    }
    x->deleteProperty(display, window, atoms.transfer);
    x->flush(display);
    return true;
  }

  // Waits for the owner to write the next INCR chunk.
  bool NextChunk(std::chrono::steady_clock::time_point deadline) {
    XEvent event;
    while (WaitForEvents(display, *x, deadline)) {
      x->nextEvent(display, &event);
      if (event.type == PropertyNotify && event.xproperty.window == window &&
          event.xproperty.atom == atoms.transfer && event.xproperty.state == PropertyNewValue)
        return true;
    }
    return false;
  }

  bool Fetch(Atom target, std::string* bytes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    Atom type = None;
    if (!Convert(target, deadline) || !Take(&type, bytes)) return false;
    if (type != atoms.incr) return true;
    // Taking the INCR property deleted it, which asks for the first chunk.
    bytes->clear();
    std::string chunk;
    while (NextChunk(deadline)) {
      if (!Take(&type, &chunk)) return false;
      if (chunk.empty()) return true;
      bytes->append(chunk);
    }
    return false;
  }
};

XClipboard::XClipboard() = default;

XClipboard::~XClipboard() {
  {
    std::lock_guard<std::mutex> guard(fLock);
    fStop = true;
  }
  if (fWake[1] >= 0) {
    const char byte = 0;
    (void)!write(fWake[1], &byte, 1);
  }
  if (fThread.joinable()) fThread.join();
  // A connection the server closed is left alone: Xlib would report it as
  // a fatal error.
  if (fServer != nullptr && fServer->display != nullptr && !fServer->broken)
    fServer->x->closeDisplay(fServer->display);
  for (int fd : fWake)
    if (fd >= 0) close(fd);
}

bool XClipboard::StartServer() {
  if (fThread.joinable()) return !fServerGone;
  if (fServerFailed) return false;
  fServerFailed = true;
  const SelectionCalls* x = Calls();
  if (x == nullptr || pipe2(fWake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto server = std::make_unique<Server>();
  server->x = x;
  server->display = OpenConnection(*x, &server->broken);
  if (server->display == nullptr) return false;
  server->atoms.Intern(server->display, *x);
  server->window = x->createSimpleWindow(server->display, x->defaultRootWindow(server->display),
                                         -10, -10, 1, 1, 0, 0, 0);
  x->selectInput(server->display, server->window, PropertyChangeMask);
  x->flush(server->display);
  fServingWindow = server->window;
  fServer = std::move(server);
  fServerFailed = false;
  fThread = std::thread([this] { Serve(); });
  return true;
}

bool XClipboard::Offer(ClipboardOffer offer) {
  std::unique_lock<std::mutex> guard(fLock);
  if (!StartServer()) return false;
  fWanted = std::move(offer);
  const uint64_t request = ++fAsked;
  const char byte = 0;
  (void)!write(fWake[1], &byte, 1);
  fChanged.wait(guard, [&] { return fDone >= request || fStop || fServerGone; });
  return fDone == request && fOwned;
}

void XClipboard::Withdraw() {
  std::unique_lock<std::mutex> guard(fLock);
  if (!fThread.joinable() || fServerGone) return;
  fWanted.clear();
  const uint64_t request = ++fAsked;
  const char byte = 0;
  (void)!write(fWake[1], &byte, 1);
  fChanged.wait(guard, [&] { return fDone >= request || fStop || fServerGone; });
}

// The serving thread: answers the X server's events and carries out the
// offers asked for, until the clipboard is destroyed.
void XClipboard::Serve() {
  Server& server = *fServer;
  const SelectionCalls& x = *server.x;
  for (;;) {
    while (!server.broken && x.pending(server.display) > 0) {
      XEvent event;
      x.nextEvent(server.display, &event);
      server.Handle(event);
    }
    // The server went away (the session ends): nothing more to serve.
    if (server.broken) break;
    uint64_t asked = 0;
    ClipboardOffer wanted;
    {
      std::lock_guard<std::mutex> guard(fLock);
      if (fStop) break;
      if (fAsked != fDone) {
        asked = fAsked;
        wanted = fWanted;
      }
    }
    if (asked != 0) {
      const bool owned = wanted.empty() ? (server.GiveUp(), false) : server.Own(wanted);
      x.flush(server.display);
      std::lock_guard<std::mutex> guard(fLock);
      fDone = asked;
      fOwned = owned;
      fChanged.notify_all();
      continue;
    }
    pollfd fds[2] = {{x.connectionNumber(server.display), POLLIN, 0}, {fWake[0], POLLIN, 0}};
    if (x.pending(server.display) > 0 || server.broken) continue;
    poll(fds, 2, -1);
    // The server closed the connection (the session ends): left before
    // Xlib reads the end, which it reports through the program-wide
    // handler that SDL installed and that ends the program.
    char next = 0;
    if ((fds[0].revents & (POLLHUP | POLLERR)) ||
        ((fds[0].revents & POLLIN) && recv(fds[0].fd, &next, 1, MSG_PEEK | MSG_DONTWAIT) == 0)) {
      server.broken = true;
      break;
    }
    if (fds[1].revents & POLLIN) {
      char drain[64];
      while (read(fWake[0], drain, sizeof(drain)) > 0) {
      }
    }
  }
  if (!server.broken) server.GiveUp();
  std::lock_guard<std::mutex> guard(fLock);
  fServerGone = true;
  fChanged.notify_all();
}

bool XClipboard::Read(const std::vector<std::string>& types, std::string* type,
                      std::string* bytes) {
  std::lock_guard<std::mutex> guard(fReadLock);
  const SelectionCalls* x = Calls();
  if (x == nullptr) return false;
  if (fReader == nullptr) {
    auto reader = std::make_unique<Reader>();
    reader->x = x;
    reader->display = OpenConnection(*x, &reader->broken);
    if (reader->display == nullptr) return false;
    reader->atoms.Intern(reader->display, *x);
    reader->window = x->createSimpleWindow(
        reader->display, x->defaultRootWindow(reader->display), -10, -10, 1, 1, 0, 0, 0);
    x->selectInput(reader->display, reader->window, PropertyChangeMask);
    fReader = std::move(reader);
  }
  Reader& reader = *fReader;
  if (reader.broken) return false;
  const Window owner = x->getSelectionOwner(reader.display, reader.atoms.clipboard);
  unsigned long serving = 0;
  {
    std::lock_guard<std::mutex> serverGuard(fLock);
    serving = fServingWindow;
  }
  if (owner == None) return false;
  if (owner == serving) {
    type->clear();
    bytes->clear();
    return true;
  }

  std::string list;
  Atom listType = None;
  // Every Lock of the clipboard asks this: an owner that does not answer
  // holds the program up for a short while only.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  if (!reader.Convert(reader.atoms.targets, deadline) || !reader.Take(&listType, &list) ||
      listType != XA_ATOM)
    return false;
  std::vector<Atom> offered(list.size() / sizeof(long));
  for (size_t i = 0; i < offered.size(); i++) {
    long value = 0;
    std::memcpy(&value, list.data() + i * sizeof(long), sizeof(long));
    offered[i] = static_cast<Atom>(value);
  }
  for (const std::string& wanted : types) {
    const Atom atom = x->internAtom(reader.display, wanted.c_str(), False);
    for (Atom candidate : offered) {
      if (candidate != atom) continue;
      if (!reader.Fetch(atom, bytes)) return false;
      *type = wanted;
      return true;
    }
  }
  return false;
}

}  // namespace display_private
