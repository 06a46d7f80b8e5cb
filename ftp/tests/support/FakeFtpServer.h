// A scripted FTP server on 127.0.0.1, run by a thread of the test: it takes
// one control connection and plays a script against it, to drive the odd
// replies, drops and slow lines a real server does not produce. Every wait
// of the fake is bounded, so a script out of step fails instead of hanging.
#ifndef DROVI_FAKE_FTP_SERVER_H
#define DROVI_FAKE_FTP_SERVER_H

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class FakeSession {
public:
	explicit FakeSession(int control);
	~FakeSession();

	// Raw bytes on the control connection.
	void Send(const std::string& bytes);
	// One reply line, CR LF added.
	void Reply(const std::string& line);
	// The next command line without its end; empty at end of stream or after
	// the bounded wait.
	std::string ReadCommand();
	// Reads the next command and checks that it begins with prefix.
	bool Expect(const std::string& prefix, std::string* line = nullptr);
	std::vector<std::string> Commands() const;

	// Passive mode: listens on a new port and returns the 227 reply for it.
	std::string OpenPassive();
	// Accepts the data connection on the passive port.
	bool AcceptData();
	// Active mode: connects to the address of a "PORT h1,h2,h3,h4,p1,p2" line.
	bool ConnectData(const std::string& portLine);
	void SendData(const std::string& bytes);
	// Everything the client sends on the data connection, to its end.
	std::string ReceiveData();
	void CloseData();
	// Ends the data connection with a reset, which the client sees as a
	// receive error.
	void ResetData();
	// Waits until the client closes the control connection.
	bool WaitClosed();
	void CloseControl();

	// Steps most scripts share: the greeting and a logon with any user and
	// password; MODE S; one passive LIST answered with `listing` and the PWD
	// after it answered with `pwd`; QUIT answered, then the close awaited.
	void ServeLogon();
	void ServeStreamMode();
	void ServeListing(const std::string& listing, const std::string& pwd);
	// The listing alone, for a client that knows its folder already.
	void ServeList(const std::string& listing);
	void ServeQuit();

private:
	int fControl;
	int fPassive;
	int fData;
	std::string fPending;
	mutable std::mutex fLock;
	std::vector<std::string> fCommands;
};

class FakeFtpServer {
public:
	typedef std::function<void(FakeSession&)> Script;

	explicit FakeFtpServer(Script script);
	~FakeFtpServer();

	int Port() const { return fPort; }
	std::string PortText() const { return std::to_string(fPort); }
	// Waits for the script to end.
	void Join();
	std::vector<std::string> Commands() const;

private:
	void Run();

	Script fScript;
	int fListener;
	int fPort;
	std::thread fThread;
	mutable std::mutex fLock;
	std::vector<std::string> fCommands;
};

// A listening socket on the loopback whose queue is full: connections to it
// are neither accepted nor refused, so a connect waits until its time-out,
// or until Close, after which the next try of the connect is refused.
class SilentListener {
public:
	SilentListener();
	~SilentListener();
	SilentListener(const SilentListener&) = delete;
	SilentListener& operator=(const SilentListener&) = delete;

	int Port() const { return fPort; }
	std::string PortText() const { return std::to_string(fPort); }
	void Close();

private:
	int fListener;
	int fPort;
	int fFillers[2];
};

#endif
