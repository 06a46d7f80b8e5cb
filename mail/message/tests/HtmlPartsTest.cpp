// The enriched and HTML parts of a message: which part they are, and an HTML
// part written for a browser with its "cid:" pictures beside it.
#include <gtest/gtest.h>

#include <string>

#include "Roster.h"
#include "WriterTestFolder.h"

namespace {

class HtmlPartsTest : public WriterTestFolder {};

const char kHtmlOnly[] =
    "Subject: h\r\nMime-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
    "<p>hi</p>\r\n";

const char kRelated[] =
    "Subject: r\r\nMime-Version: 1.0\r\n"
    "Content-Type: multipart/related; boundary=\"r\"\r\n\r\n"
    "--r\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
    "--a\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
    "--a\r\nContent-Type: text/html; charset=us-ascii\r\n\r\n"
    "<html><head><title>t</title></head><body><img src=\"CID:pic1@x\"><script>alert(1)</script>"
    "</body></html>\r\n"
    "--a--\r\n"
    "--r\r\nContent-Type: image/png; name=\"p.png\"\r\nContent-ID: <pic1@x>\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\niVBORw0KGgo=\r\n"
    "--r\r\nContent-Type: application/octet-stream; name=\"n.bin\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nAAAA\r\n"
    "--r--\r\n";

TEST_F(HtmlPartsTest, WhichPartIsHtmlOrEnriched)
{
  auto html = Parsed("h", kHtmlOnly);
  EXPECT_EQ(0, html->is_html());
  EXPECT_EQ(-1, html->is_enriched_text());
  auto related = Parsed("r", kRelated);
  EXPECT_EQ(1, related->is_html());
  auto enriched = Parsed("e", "Subject: e\r\nMime-Version: 1.0\r\n"
                              "Content-Type: text/enriched\r\n\r\n<bold>b</bold>\r\n");
  EXPECT_EQ(0, enriched->is_enriched_text());
  EXPECT_EQ(-1, enriched->is_html());
}

TEST_F(HtmlPartsTest, ExportWritesAGuardedPageWithItsPictures)
{
  auto mail = Parsed("r", kRelated);
  entry_ref file;
  uint32 charset = 0;
  ASSERT_TRUE(mail->export_as_html(1, &file, &charset));
  BPath path(&file);
  std::string page = Read(path.Path());
  std::string folder = std::string(path.Path()).substr(0, std::string(path.Path()).rfind('/'));
  EXPECT_EQ(0u, folder.find("/boot/var/tmp/Parlec-"));
  // The policy stands in the head and forbids scripts.
  size_t policy = page.find("Content-Security-Policy");
  ASSERT_NE(std::string::npos, policy);
  EXPECT_LT(page.find("<head>"), policy);
  EXPECT_NE(std::string::npos, page.find("script-src 'none'"));
  // The link names the picture extracted beside the page.
  EXPECT_NE(std::string::npos, page.find("src=\"CID_pic1@x\""));
  EXPECT_TRUE(Exists(folder + "/cid_pic1@x"));
  EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), Read(folder + "/cid_pic1@x"));
  // An enclosure without content id stays in the message.
  EXPECT_FALSE(Exists(folder + "/n.bin"));

  // Viewing writes the whole part (one byte more) and hands it to the
  // browser; an earlier page is never overwritten.
  roster_start_recording();
  EXPECT_TRUE(mail->view_as_html(1));
  auto requests = roster_recorded_requests();
  roster_stop_recording();
  ASSERT_EQ(1u, requests.size());
  std::string viewed = requests[0].args[0].substr(strlen("file://"));
  EXPECT_EQ(page.size() + 1, ReadReal(viewed).size());
  EXPECT_EQ(page, Read(path.Path()));
}

// Each view gets a page of its own whose name still ends in ".html" (so a
// browser opens it as a page); at quit the pages and their pictures go, and
// nothing else of the private folder does.
TEST_F(HtmlPartsTest, ViewPagesKeepTheirExtensionAndGoAtQuit)
{
  auto mail = Parsed("r", kRelated);
  roster_start_recording();
  EXPECT_TRUE(mail->view_as_html(1));
  EXPECT_TRUE(mail->view_as_html(1));
  auto requests = roster_recorded_requests();
  roster_stop_recording();
  ASSERT_EQ(2u, requests.size());
  std::string first = requests[0].args[0], second = requests[1].args[0];
  EXPECT_EQ("Parlec_tmp.html", first.substr(first.rfind('/') + 1));
  EXPECT_EQ("Parlec_tmp_2.html", second.substr(second.rfind('/') + 1));
  entry_ref file;
  uint32 charset = 0;
  ASSERT_TRUE(mail->export_as_html(1, &file, &charset));
  EXPECT_STREQ("export_Parlec_tmp.html", file.name);

  std::string folder;
  ASSERT_TRUE(parlec_private_temp_folder(&folder));
  Write(folder.substr(1) + "/Parlec_tmp_notes.html", "not a page of ours");
  Write(folder.substr(1) + "/kept.txt", "an extracted file");
  parlec_remove_html_pages();
  EXPECT_FALSE(Exists(folder + "/Parlec_tmp.html"));
  EXPECT_FALSE(Exists(folder + "/Parlec_tmp_2.html"));
  EXPECT_FALSE(Exists(folder + "/export_Parlec_tmp.html"));
  EXPECT_FALSE(Exists(folder + "/cid_pic1@x"));
  EXPECT_TRUE(Exists(folder + "/Parlec_tmp_notes.html"));
  EXPECT_TRUE(Exists(folder + "/kept.txt"));

  // The names are free again.
  roster_start_recording();
  EXPECT_TRUE(mail->view_as_html(1));
  requests = roster_recorded_requests();
  roster_stop_recording();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ(first, requests[0].args[0]);
}

TEST_F(HtmlPartsTest, ExportFailsWithoutAPartOrAFolder)
{
  auto mail = Parsed("r", kRelated);
  entry_ref file;
  uint32 charset = 0;
  EXPECT_FALSE(mail->export_as_html(9, &file, &charset));
  // The private folder cannot be made: no page, no reference.
  std::filesystem::create_directories(Real("/boot/var/tmp"));
  std::string folder;
  ASSERT_TRUE(parlec_private_temp_folder(&folder));
  std::filesystem::remove_all(Real(folder));
  std::ofstream(Real(folder)) << "not a folder";
  entry_ref untouched;
  EXPECT_FALSE(mail->export_as_html(1, &untouched, &charset));
  EXPECT_EQ(nullptr, untouched.name);
}

}  // namespace
