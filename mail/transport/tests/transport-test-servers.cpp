// transport-test-servers: the transport tests' mail servers for the display
// check and for trying the driver by hand, on 127.0.0.1 at free ports. It
// prints "pop3 PORT" and "smtp PORT" for the servers it started, then
// "ready", and stops them (removing their folders) when its standard input
// closes or it is told to end.
//
//   transport-test-servers [--slow-pop3 N] [--delay MS] [--dovecot N] [--smtp]
//
//   --slow-pop3 N  a scripted POP3 server with N messages that waits MS
//                  milliseconds (100 by default) before each message it sends
//   --dovecot N    dovecot with N messages for the user "alice"
//   --smtp         aiosmtpd storing what it receives
//   --imap         dovecot's IMAP service as well ("imap PORT"), with the
//                  folders Archive, lists and lists/a (lists/a subscribed)
// Both real servers take the user "alice" with the password read from the
// first line of the standard input.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "MailServers.h"
#include "ScriptedServer.h"

namespace {

std::atomic<bool> gEnd{false};

void OnSignal(int) { gEnd = true; }

std::string Message(int n)
{
  return "From: Sender <sender@example.org>\r\nSubject: Test message " + std::to_string(n) +
         "\r\nMessage-Id: <t" + std::to_string(n) + "@example.org>\r\n\r\nThe text of message " +
         std::to_string(n) + ".\r\n";
}

// Answers a POP3 session: any login, N messages, each RETR after a delay.
void SlowPop3(ScriptedConnection& connection, int count, int delay)
{
  connection.Send("+OK slow server ready\r\n");
  std::string line;
  while (!gEnd && connection.ReadLine(&line)) {
    std::string command = line.substr(0, line.find(' '));
    if (command == "CAPA") {
      connection.Send(Pop3Capabilities());
    } else if (command == "STAT") {
      connection.Send("+OK " + std::to_string(count) + " " + std::to_string(count * 100) + "\r\n");
    } else if (command == "LIST" || command == "UIDL") {
      std::string answer = "+OK\r\n";
      for (int i = 1; i <= count; i++)
        answer += std::to_string(i) + (command == "LIST" ? " 100" : " slow-" + std::to_string(i)) + "\r\n";
      connection.Send(answer + ".\r\n");
    } else if (command == "RETR") {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay));
      connection.Send("+OK\r\n" + Message(std::stoi(line.substr(5))) + ".\r\n");
    } else if (command == "QUIT") {
      connection.Send("+OK bye\r\n");
      return;
    } else {
      connection.Send("+OK\r\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv)
{
  int slow = 0, delay = 100, dovecot_messages = -1;
  bool smtp = false;
  bool imap = false;
  for (int i = 1; i < argc; i++) {
    std::string option = argv[i];
    if (option == "--slow-pop3" && i + 1 < argc)
      slow = std::stoi(argv[++i]);
    else if (option == "--delay" && i + 1 < argc)
      delay = std::stoi(argv[++i]);
    else if (option == "--dovecot" && i + 1 < argc)
      dovecot_messages = std::stoi(argv[++i]);
    else if (option == "--smtp")
      smtp = true;
    else if (option == "--imap")
      imap = true;
    else {
      std::fprintf(stderr, "usage: transport-test-servers [--slow-pop3 N] [--delay MS] [--dovecot N] [--smtp] [--imap]\n");
      return 2;
    }
  }
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  std::string password;
  if (dovecot_messages >= 0 || smtp)
    std::getline(std::cin, password);

  std::unique_ptr<ScriptedServer> pop3;
  if (slow > 0) {
    pop3 = std::make_unique<ScriptedServer>(
        [&](ScriptedConnection& connection) { SlowPop3(connection, slow, delay); }, 1000);
    std::printf("pop3 %d\n", pop3->Port());
  }
  std::unique_ptr<DovecotServer> dovecot;
  if (dovecot_messages >= 0) {
    dovecot = std::make_unique<DovecotServer>();
    dovecot->AddUser("alice", password);
    for (int i = 1; i <= dovecot_messages; i++)
      dovecot->AddMessage("alice", Message(i));
    if (imap) {
      dovecot->EnableImap();
      for (const char* folder : {"Archive", "lists", "lists/a"})
        dovecot->AddFolder("alice", folder);
    }
    if (!dovecot->Start() || (imap && !dovecot->Imap("alice", password, {"b SUBSCRIBE lists/a"}))) {
      std::fprintf(stderr, "transport-test-servers: dovecot did not start\n");
      return 1;
    }
    std::printf("pop3 %d\n", dovecot->Port());
    if (imap)
      std::printf("imap %d\n", dovecot->ImapPort());
  }
  std::unique_ptr<SmtpServer> smtp_server;
  if (smtp) {
    smtp_server = std::make_unique<SmtpServer>();
    if (!smtp_server->Start("alice", password)) {
      std::fprintf(stderr, "transport-test-servers: the SMTP server did not start\n");
      return 1;
    }
    std::printf("smtp %d\n", smtp_server->Port());
  }
  std::printf("ready\n");
  std::fflush(stdout);
  // Until the standard input closes or a signal comes.
  std::thread reader([] {
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    gEnd = true;
  });
  reader.detach();
  while (!gEnd)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return 0;
}
