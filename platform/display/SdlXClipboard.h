// The X desktop's CLIPBOARD selection for data that is more than plain text
// (pictures, a program's own data): owned and served by a connection of its
// own with a hidden window and a thread that answers the other clients, and
// read from other clients through a second connection. SDL keeps its own
// connection and its text clipboard; this one takes over the selection only
// when the program commits such data, and lets go when another client takes
// it. Private to the SDL display.
#ifndef PLATFORM_SDL_X_CLIPBOARD_H
#define PLATFORM_SDL_X_CLIPBOARD_H

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace display_private {

// What is offered: MIME types with their bytes, in the order of preference.
// "text/plain;charset=utf-8" stands for text, offered to X clients as
// UTF8_STRING, STRING and TEXT as well.
using ClipboardOffer = std::vector<std::pair<std::string, std::string>>;

class XClipboard {
public:
  // Opens nothing yet; the connections open at first use.
  XClipboard();
  // Stops serving (the selection goes with the connection) and joins the
  // thread.
  ~XClipboard();

  XClipboard(const XClipboard&) = delete;
  XClipboard& operator=(const XClipboard&) = delete;

  // Owns CLIPBOARD and serves `offer` until another client takes it or the
  // next Offer or Withdraw; waits until the server has made this program
  // the owner. False outside an X session or when the server refused.
  // Any thread.
  bool Offer(ClipboardOffer offer);
  // Gives CLIPBOARD up when this program still serves it. Any thread.
  void Withdraw();

  // When another X client (not this program's serving window) owns
  // CLIPBOARD and offers one of `types`, fetches the first of them that it
  // offers: its type and bytes. While this program's own offer is there,
  // true with an empty type. Waits at most a few seconds for an owner that
  // does not answer. Any thread; reads are one at a time.
  bool Read(const std::vector<std::string>& types, std::string* type, std::string* bytes);

  // Bytes at most in one property; larger data goes by the INCR protocol.
  static constexpr size_t kChunk = 256 * 1024;

private:
  struct Server;
  struct Reader;

  // Starts the serving thread on its connection; false outside X.
  bool StartServer();
  void Serve();

  std::mutex fLock;
  std::condition_variable fChanged;
  // What the thread is asked to serve (empty: give the selection up), the
  // request's number and the last one the thread has carried out.
  ClipboardOffer fWanted;
  uint64_t fAsked = 0;
  uint64_t fDone = 0;
  bool fOwned = false;  // the answer to request fDone
  bool fStop = false;
  bool fServerFailed = false;
  bool fServerGone = false;  // the thread ended with its connection
  // The serving window, so that reads pass over this program's own data.
  unsigned long fServingWindow = 0;
  int fWake[2] = {-1, -1};
  std::unique_ptr<Server> fServer;
  std::thread fThread;

  std::mutex fReadLock;
  std::unique_ptr<Reader> fReader;
};

}  // namespace display_private

#endif
