// A service that a later part of the mail client provides to an earlier
// one through a hook: the part installs it when the program starts. An
// unset service never quietly does nothing: calling it tells the gap at
// once, by a line in the log and an alert naming the service
// (parlec_missing_service), and answers the result type's empty value.
// Tests install their own stand-ins where they want one. It lives with the
// store, under every layer that hands services up, the folder and message
// layers included.
#ifndef PARLEC_SERVICE_H
#define PARLEC_SERVICE_H

#include <functional>
#include <utility>

// Writes "missing service: NAME" to the system log, standard error and the
// program's log window when it has one, and shows an alert naming it.
void parlec_missing_service(const char* name);
// The writer of the program's log window, which hands it in once it exists
// (that window lies above this layer); null when it has gone. Any thread.
void parlec_set_missing_service_log(void (*log)(const char* line));

template <class Signature>
class ParlecService;

template <class Result, class... Arguments>
class ParlecService<Result(Arguments...)> {
public:
  explicit ParlecService(const char* name) : fName(name) {}

  ParlecService& operator=(std::function<Result(Arguments...)> function)
  {
    fFunction = std::move(function);
    return *this;
  }

  Result operator()(Arguments... arguments) const
  {
    if (fFunction)
      return fFunction(std::forward<Arguments>(arguments)...);
    parlec_missing_service(fName);
    return Result();
  }

  // Whether the part that provides it has installed it.
  bool installed() const { return static_cast<bool>(fFunction); }
  // Takes the installed service away.
  void reset() { fFunction = nullptr; }
  const char* name() const { return fName; }

private:
  const char* fName;
  std::function<Result(Arguments...)> fFunction;
};

#endif
