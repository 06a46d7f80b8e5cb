// The FTP client's reply reader: the harness plays the server on a loopback
// connection, sends the fuzzer's bytes as everything the server says and
// closes; the engine connects and reads them as the greeting and the replies
// to PWD and PASV. The server's thread is joined after every input.
//
// Behind the fuzzer's bytes the server always sends a line end and one
// plain reply for each step, so that a wait for a reply does not reach the
// end of the connection, where the engine retries after a pause (which
// would only slow the fuzzer down).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "FTPcommand.h"

namespace {

int gListener = -1;
std::string gPort;

// Accepts the engine's connection, sends the bytes, ends the sending side
// and reads what the engine sends until it closes.
void Serve(const uint8_t* data, size_t size)
{
	pollfd waiting = {gListener, POLLIN, 0};
	if (poll(&waiting, 1, 10000) != 1)
		return;
	int peer = accept(gListener, nullptr, nullptr);
	if (peer < 0)
		return;
	static const char kTail[] = "\r\n220 ready\r\n257 \"/\"\r\n227 (127,0,0,1,0,1)\r\n";
	std::string said(reinterpret_cast<const char*>(data), size);
	said += kTail;
	size_t sent = 0;
	while (sent < said.size()) {
		ssize_t count = send(peer, said.data() + sent, said.size() - sent, MSG_NOSIGNAL);
		if (count <= 0)
			break;
		sent += static_cast<size_t>(count);
	}
	shutdown(peer, SHUT_WR);
	char sink[512];
	while (recv(peer, sink, sizeof(sink), 0) > 0) {
	}
	close(peer);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	gListener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t length = sizeof(address);
	if (gListener < 0
		|| bind(gListener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
		|| listen(gListener, 4) != 0
		|| getsockname(gListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
		perror("listening socket");
		abort();
	}
	gPort = std::to_string(ntohs(address.sin_port));
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::thread server(Serve, data, size);
	{
		FTPcommand engine;
		engine.SetConnectTimeout(10000);
		engine.SetReplyTimeout(10000);
		if (engine.Init("127.0.0.1", gPort.c_str(), nullptr, nullptr, nullptr) == 0) {
			engine.WaitFor("220", "220", "421", "500");
			std::string path;
			engine.PWD(path);
			engine.PASV();
		}
	}
	server.join();
	return 0;
}
