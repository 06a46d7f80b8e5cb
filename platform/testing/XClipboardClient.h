// Another program on the X desktop's clipboard, for tests: a plain Xlib
// client that reads the CLIPBOARD selection the way other programs do, and
// one that owns it and serves data of its choosing (by INCR when large),
// each through a connection of its own. Kept free of Xlib's names.
#ifndef PLATFORM_TESTING_X_CLIPBOARD_CLIENT_H
#define PLATFORM_TESTING_X_CLIPBOARD_CLIENT_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace x_clipboard_client {

// The targets the owner of CLIPBOARD lists; false when there is no owner
// or it does not answer. Any thread.
bool Targets(std::vector<std::string>* names);

// The owner's data as `target` (INCR transfers followed), with the type it
// gave; false when it refuses or does not answer.
bool Read(const std::string& target, std::string* bytes, std::string* type = nullptr);

// Owns CLIPBOARD from its construction and serves `items` (target name,
// bytes) from a thread of its own until destroyed or until another client
// takes the clipboard. Items larger than `chunk` go by INCR.
class Owner {
public:
  explicit Owner(std::vector<std::pair<std::string, std::string>> items, size_t chunk = 1 << 20);
  ~Owner();
  // Whether it became the owner.
  bool Owning() const;
  // Whether another client has taken the clipboard from it.
  bool Lost() const;
  // How many requests for data (not TARGETS) it answered.
  int Served() const;

  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;

private:
  struct State;
  std::unique_ptr<State> fState;
};

}  // namespace x_clipboard_client

#endif
