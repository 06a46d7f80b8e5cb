// Servers that try to exhaust the client's memory, scripted on loopback: a
// POP3 greeting or message line that never ends, an IMAP literal announced
// at almost a gigabyte, a reply of endless small lines. The client's peak memory is read from /proc
// around each attack: it stays far below what the server sent, the
// connection ends with an error that says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>

#include "ParlecIMAP.h"
#include "ParlecPOP3.h"
#include "ScriptedServer.h"
#include "SocketIPS.h"
#include "TransportTest.h"

namespace {

const size_t kMegabyte = 1024 * 1024;

// The process's peak resident memory since the last ResetPeak, in bytes.
size_t PeakMemory()
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stoul(line.substr(6)) * 1024;
  return 0;
}

void ResetPeak()
{
  int fd = open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd >= 0) {
    (void)!write(fd, "5", 1);
    close(fd);
  }
}

// Sends `total` bytes of `byte` in pieces, until the client stops reading
// (it closed the connection); how many went out.
size_t Flood(ScriptedConnection& connection, size_t total, char byte = 'A')
{
  const std::string piece(64 * 1024, byte);
  size_t sent = 0;
  while (sent < total && connection.Send(piece))
    sent += piece.size();
  return sent;
}

class HostileServerTest : public TransportTest {
protected:
  void SetUp() override
  {
    TransportTest::SetUp();
    ResetPeak();
    fBefore = PeakMemory();
  }

  // How much the peak memory grew during the attack.
  size_t Growth() const { return PeakMemory() > fBefore ? PeakMemory() - fBefore : 0; }

  size_t fBefore = 0;
};

TEST_F(HostileServerTest, AnEndlessPop3LineEndsTheConnectionWithinTheLineBound)
{
  // Where the line comes: as the greeting, or as the answer to a command.
  for (bool greeting : {true, false}) {
    SCOPED_TRACE(greeting ? "greeting" : "answer to USER");
    std::atomic<size_t> sent{0};
    ScriptedServer server([&](ScriptedConnection& connection) {
      if (!greeting) {
        connection.Send("+OK ready\r\n");
        connection.Expect("CAPA");
        connection.Send(Pop3Capabilities());
        connection.Expect("USER");
      }
      sent = Flood(connection, 512 * kMegabyte);
    });
    const char* account = greeting ? "Greeting" : "Answer";
    AddAccount(account, server.Port(), 25, "alice", "pw");
    ParlecPOP3 client(account, nullptr);
    client.charge_parametres();
    bool ok = client.start_connection() && client.capa() && client.authorization();
    EXPECT_FALSE(ok);
    char text[4096];
    client.erreur(text);
    EXPECT_STREQ("The server sent a line longer than 64 KB; the connection was closed.", text);
    EXPECT_TRUE(client.Socket()->LineTooLong());
  }
  EXPECT_LT(Growth(), 32 * kMegabyte);
}

TEST_F(HostileServerTest, AMessageThatNeverEndsIsRefusedPastItsAnnouncedSize)
{
  // A message announced at 1 KB whose one line never ends: it comes in
  // pieces to its file, and the file goes once the body passed twice its
  // size and a margin.
  std::atomic<size_t> sent{0};
  ScriptedServer server([&](ScriptedConnection& connection) {
    connection.Send("+OK ready\r\n");
    std::string line;
    while (connection.ReadLine(&line)) {
      if (line.rfind("USER", 0) == 0 || line.rfind("PASS", 0) == 0)
        connection.Send("+OK\r\n");
      else if (line == "CAPA")
        connection.Send(Pop3Capabilities());
      else if (line == "STAT")
        connection.Send("+OK 1 1024\r\n");
      else if (line == "LIST")
        connection.Send("+OK\r\n1 1024\r\n.\r\n");
      else if (line == "UIDL")
        connection.Send("+OK\r\n1 endless\r\n.\r\n");
      else if (line.rfind("RETR", 0) == 0) {
        connection.Send("+OK\r\nSubject: endless\r\n\r\n");
        sent = Flood(connection, 256 * kMegabyte);
        return;
      } else
        connection.Send("+OK\r\n");
    }
  });
  AddAccount("Hostile", server.Port(), 25, "alice", "pw");
  ParlecPOP3 client("Hostile", nullptr);
  client.charge_parametres();
  ASSERT_TRUE(client.start_connection() && client.capa() && client.authorization() && client.listage() &&
              client.purge_serveur_avant());
  EXPECT_EQ(-1, client.recuperation());
  char text[4096];
  client.erreur(text);
  EXPECT_NE(std::string::npos, std::string(text).find("The server sent more than")) << text;
  EXPECT_LT(sent.load(), 256 * kMegabyte);
  // Nothing of it is left in "in", and nothing was recorded.
  EXPECT_TRUE(Files(kIn).empty());
  EXPECT_EQ(0, liste_mails->CountItems());
  EXPECT_LT(Growth(), 32 * kMegabyte);
}

// A client logged in to the scripted server on `port`.
void OpenImap(ParlecIMAP* client, int port)
{
  client->host = "127.0.0.1";
  client->port = static_cast<int16>(port);
  client->login_name = "alice";
  client->password = "pw";
  client->timeout = 20;
  ASSERT_TRUE(client->start_connection() && client->capability() && client->login());
}

// Greets, answers every command with OK, and the first FETCH with
// `attack`.
ScriptedServer::Script ImapAttack(std::function<void(ScriptedConnection&)> attack)
{
  return [attack](ScriptedConnection& connection) {
    connection.Send("* OK ready\r\n");
    std::string line;
    while (connection.ReadLine(&line)) {
      if (line.find("FETCH") == std::string::npos) {
        connection.Send("* CAPABILITY IMAP4rev1\r\n1 OK done\r\n");
        continue;
      }
      attack(connection);
      return;
    }
  };
}

TEST_F(HostileServerTest, ImapRepliesAreHeldWithinTheirBounds)
{
  struct Case {
    const char* name;
    std::function<void(ScriptedConnection&)> attack;
    size_t bound;  // the most the peak memory may grow
  } cases[] = {
      // Almost a gigabyte announced for a header, then data: refused at
      // once, nothing of it read into memory.
      {"literal of 999999999 bytes",
       [](ScriptedConnection& connection) {
         connection.Send("* 1 FETCH (RFC822.HEADER {999999999}\r\n");
         Flood(connection, 256 * kMegabyte);
       },
       32 * kMegabyte},
      // Literals each under the bound, more than the reply may hold: it is
      // held up to its bound (64 MB, and what the copies of the literals
      // read cost), not to the 512 MB offered.
      {"many literals",
       [](ScriptedConnection& connection) {
         std::string literal = "* 1 FETCH (RFC822.HEADER {" + std::to_string(8 * kMegabyte) + "}\r\n" +
                               std::string(8 * kMegabyte, 'h') + ")\r\n";
         for (int i = 0; i < 64 && connection.Send(literal); i++) {
         }
       },
       200 * kMegabyte},
      // Endless small lines.
      {"endless untagged lines",
       [](ScriptedConnection& connection) {
         std::string lines;
         for (int i = 0; i < 4096; i++)
           lines += "* OK\r\n";
         for (size_t sent = 0; sent < 256 * kMegabyte && connection.Send(lines); sent += lines.size()) {
         }
       },
       160 * kMegabyte},
      // One line that never ends.
      {"endless line", [](ScriptedConnection& connection) { Flood(connection, 256 * kMegabyte); },
       32 * kMegabyte},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ResetPeak();
    fBefore = PeakMemory();
    ScriptedServer server(ImapAttack(test.attack));
    ParlecIMAP client("acct");
    OpenImap(&client, server.Port());
    String header;
    EXPECT_FALSE(client.fetch_header(1, &header));
    char text[255];
    EXPECT_EQ(20, client.erreur(text));
    EXPECT_NE(std::string::npos, std::string(text).find("the connection was closed")) << text;
    EXPECT_LT(Growth(), test.bound);
  }
}

TEST_F(HostileServerTest, AnImapMessageGoesToItsFileAsItComes)
{
  // A message text larger than any reply may hold in memory: it is written
  // to the message's file piece by piece, byte for byte.
  const size_t size = 80 * kMegabyte;
  ScriptedServer server(ImapAttack([size](ScriptedConnection& connection) {
    connection.Send("* 1 FETCH (RFC822 {" + std::to_string(size) + "}\r\n");
    std::string piece;
    for (int i = 0; i < 4096; i++)
      piece += "0123456789abcdef";
    for (size_t sent = 0; sent < size; sent += piece.size())
      connection.Send(piece);
    connection.Send(")\r\n1 OK done\r\n");
    std::string line;
    connection.ReadLine(&line);
  }));
  ParlecIMAP client("acct");
  OpenImap(&client, server.Port());
  entry_ref ref;
  {
    ParlecMail mail(BDirectory(kIn), "big");
    ASSERT_TRUE(client.get_content(1, &mail));
    ref = mail.GetRef();
  }
  BEntry entry(&ref);
  off_t stored = 0;
  entry.GetSize(&stored);
  EXPECT_EQ(static_cast<off_t>(size), stored);
  EXPECT_LT(Growth(), 48 * kMegabyte);
}

}  // namespace
