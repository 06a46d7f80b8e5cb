// The line socket against a scripted server: the three line ends (a lone CR
// keeps the byte after it), lines longer than a refill, Close from another
// thread ending a waiting read, the receive time-out, and sends after close.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "OS.h"
#include "PlatformTest.h"
#include "ScriptedServer.h"
#include "SocketIPS.h"
#include "SysLog.h"

namespace {

std::vector<std::string> ReadLines(SocketIPS& socket, int count, int how)
{
  std::vector<std::string> lines;
  for (int i = 0; i < count; i++) {
    String line;
    bool ok = how == 2 ? socket.RecvString_raw(&line) : socket.RecvString(&line, how == 1);
    lines.push_back(ok ? std::string(line.Text(), line.Length()) : "<failed>");
  }
  return lines;
}

}  // namespace

TEST(SocketIPSTest, CutsLinesAtEachLineEndAndKeepsTheByteAfterALoneCR)
{
  const std::string wire = "ab\r\nab\nab\rx\r\n\r\nab\rcd\r\n";
  struct Case {
    int how;  // 0 plain, 1 with LF, 2 raw
    std::vector<std::string> lines;
  } cases[] = {
      {0, {"ab", "ab", "ab", "x", "", "ab", "cd"}},
      {1, {"ab\n", "ab\n", "ab\n", "x\n", "\n", "ab\n", "cd\n"}},
      {2, {"ab\r\n", "ab\r\n", "ab\r\n", "x\r\n", "\r\n", "ab\r\n", "cd\r\n"}},
  };
  for (const Case& c : cases) {
    ScriptedServer server([&](ScriptedConnection& connection) {
      connection.Send(wire);
      connection.ReadToEnd();
    });
    SocketIPS socket;
    ASSERT_EQ(0, socket.Connect("127.0.0.1", server.Port()));
    EXPECT_EQ(c.lines, ReadLines(socket, static_cast<int>(c.lines.size()), c.how)) << c.how;
    socket.Close();
  }
}

TEST(SocketIPSTest, AssemblesLinesAcrossRefillsAndSends)
{
  std::string longLine(5000, 'q');
  longLine[2047] = 'x';
  longLine[2048] = 'y';
  ScriptedServer server([&](ScriptedConnection& connection) {
    connection.Send(longLine + "\r\nshort\r\n");
    std::string echoed;
    connection.ReadLine(&echoed);
  });
  SocketIPS socket;
  ASSERT_EQ(0, socket.Connect("localhost", server.Port()));
  EXPECT_EQ((std::vector<std::string>{longLine, "short"}), ReadLines(socket, 2, 0));
  EXPECT_EQ(0, socket.SendString(""));
  std::string command(3000, 'c');
  command += "\r\n";
  EXPECT_EQ(static_cast<int32>(command.size()), socket.SendString(command.c_str()));
  EXPECT_EQ('\0', socket.RecvCar());  // the server ends after the echo
  EXPECT_TRUE(socket.error);
  EXPECT_TRUE(socket.deconnecte());
  socket.Close();
  // The server read the command before it hung up.
  EXPECT_EQ(std::vector<std::string>{std::string(3000, 'c')}, server.Received());
}

// Lines longer than the receive buffer, sent in one piece or in many small
// ones (which end reads anywhere, also between a CR and its LF): a reader
// of pieces gets a long line whole, in pieces of at most the bound; a reader
// of whole lines gets those up to the bound, and a longer line ends the
// connection with LineTooLong, so that a server cannot fill the memory.
TEST(SocketIPSTest, LinesLongerThanTheBufferComeInPiecesOrAreRefused)
{
  std::string longLine(3 * SocketIPS::kBufferSize + 17, 'q');
  longLine[SocketIPS::kBufferSize - 1] = 'x';
  std::string split(SocketIPS::kBufferSize - 1, 's');
  for (bool pieces : {false, true}) {
    SCOPED_TRACE(pieces ? "sent in pieces" : "sent at once");
    ScriptedServer server([&](ScriptedConnection& connection) {
      std::string wire = split + "\r\n" + longLine + "\r\n" + split + "\r\nend\n" + longLine + "\r\n";
      if (!pieces) {
        connection.Send(wire);
      } else {
        for (size_t at = 0; at < wire.size(); at += 1000)
          connection.Send(wire.substr(at, 1000));
      }
      connection.ReadToEnd();
    });
    SocketIPS socket;
    ASSERT_EQ(0, socket.Connect("127.0.0.1", server.Port()));
    EXPECT_EQ(std::vector<std::string>{split + "\r\n"}, ReadLines(socket, 1, 2));
    // The long line in pieces, its line end with the last.
    std::string joined;
    bool ended = false;
    int count = 0;
    while (!ended) {
      const std::string* piece = socket.RecvLine_raw(&ended);
      ASSERT_NE(nullptr, piece);
      EXPECT_LE(piece->size(), SocketIPS::kMaxLine + 2);
      joined += *piece;
      count++;
    }
    EXPECT_EQ(longLine + "\r\n", joined);
    EXPECT_EQ(4, count);
    EXPECT_EQ((std::vector<std::string>{split + "\r\n", "end\r\n"}), ReadLines(socket, 2, 2));
    EXPECT_FALSE(socket.LineTooLong());
    // Read as a whole line, the same line is refused.
    EXPECT_EQ(std::vector<std::string>{"<failed>"}, ReadLines(socket, 1, 2));
    EXPECT_TRUE(socket.LineTooLong());
    socket.Close();
  }
}

TEST(SocketIPSTest, CloseFromAnotherThreadEndsAWaitingRead)
{
  syslog_private::Capture capture;
  ScriptedServer server([](ScriptedConnection& connection) {
    connection.Send("+OK hello\r\n");
    connection.ReadToEnd();
  });
  struct Reader {
    SocketIPS socket;
    bool first = false;
    std::atomic<bool> firstRead{false};
    bool second = true;
    static int32 Run(void* data)
    {
      Reader* self = static_cast<Reader*>(data);
      String line;
      self->first = self->socket.RecvString(&line, false);
      self->firstRead = true;
      self->second = self->socket.RecvString(&line, false);
      return 0;
    }
  } reader;
  ASSERT_EQ(0, reader.socket.Connect("127.0.0.1", server.Port()));
  thread_id thread = spawn_thread(&Reader::Run, "reader", B_NORMAL_PRIORITY, &reader);
  resume_thread(thread);
  // The greeting is read; the reader waits for the next line.
  EXPECT_TRUE(WaitForCondition([&] {
    thread_info info;
    return reader.firstRead && get_thread_info(thread, &info) == B_OK &&
           info.state == B_THREAD_WAITING;
  }));
  // What the closed connection says goes to the system log only: nothing
  // reaches the user's terminal.
  testing::internal::CaptureStdout();
  reader.socket.Close();
  status_t ended;
  wait_for_thread(thread, &ended);
  EXPECT_TRUE(reader.first);
  EXPECT_FALSE(reader.second);
  EXPECT_EQ(0, reader.socket.SendString("QUIT\r\n"));
  EXPECT_EQ(-1, reader.socket.Connect("127.0.0.1", server.Port()));
  String line = "kept";
  EXPECT_FALSE(reader.socket.RecvString(&line, false));
  EXPECT_STREQ("kept", line.Text());
  EXPECT_FALSE(reader.socket.RecvString_raw(&line));
  EXPECT_STREQ("", line.Text());
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  bool refillLine = false;
  for (const auto& entry : capture.Lines())
    refillLine |= entry.text.rfind("SocketIPS::RecvCar : nb == 0", 0) == 0;
  EXPECT_TRUE(refillLine);
}

TEST(SocketIPSTest, ASilentServerTimesOutAsALostConnection)
{
  syslog_private::Capture capture;
  ScriptedServer server([](ScriptedConnection& connection) { connection.ReadToEnd(); });
  SocketIPS socket;
  socket.SetTimeout(150000);
  ASSERT_EQ(0, socket.Connect("127.0.0.1", server.Port()));
  String line;
  EXPECT_FALSE(socket.RecvString(&line, false));
  EXPECT_TRUE(socket.deconnecte());
  std::vector<std::string> texts;
  for (const auto& entry : capture.Lines())
    texts.push_back(entry.text);
  ASSERT_EQ(2u, texts.size());
  EXPECT_EQ("SocketIPS::RecvCar : nb == -1 : Connection timed out : ffffffff", texts[0]);
  EXPECT_EQ("SocketIPS::RecvString : error receiving datas.", texts[1]);
}

TEST(SocketIPSTest, RefusedConnectLeavesTheSocketUnusable)
{
  int port;
  {
    ScriptedServer gone([](ScriptedConnection&) {}, 0);
    port = gone.Port();
  }
  SocketIPS socket;
  EXPECT_NE(0, socket.Connect("127.0.0.1", port));
  EXPECT_STREQ("127.0.0.1", socket.host.Text());
  EXPECT_EQ(port, socket.port);
  EXPECT_EQ(0, socket.SendString("x\r\n"));
  EXPECT_EQ(-1, socket.Connect("127.0.0.1", port));
}
