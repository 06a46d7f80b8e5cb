// The enriched and HTML parts of a message: which part they are, and an HTML
// part written for a browser with its "cid:" pictures beside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ParlecHtmlText.h"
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

  // Viewing writes the same page and hands it to the browser; an earlier
  // page is never overwritten. The page ends as the part does.
  roster_start_recording();
  EXPECT_TRUE(mail->view_as_html(1));
  auto requests = roster_recorded_requests();
  roster_stop_recording();
  ASSERT_EQ(1u, requests.size());
  std::string viewed = requests[0].args[0].substr(strlen("file://"));
  EXPECT_EQ(page.size(), ReadReal(viewed).size());
  EXPECT_EQ("</html>", page.substr(page.size() - 7));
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

TEST(HtmlText, ThePageAsPlainText)
{
  const struct {
    const char* html;
    const char* text;
  } cases[] = {
      {"<p>hi</p>", "hi"},
      {"<html><head><title>T</title><style>p{x:1}</style></head><body>a<script>x()</script> b</body></html>",
       "a b"},
      {"<p>one</p><p>two</p>", "one\n\ntwo"},
      {"line<br>next<BR/>last", "line\nnext\nlast"},
      {"  many   \n blanks\t here ", "many blanks here"},
      {"<ul><li>a</li><li>b</li></ul>", "- a\n- b"},
      {"caf&eacute; &amp; &lt;b&gt; &#233;&#xE9; &euro;&nbsp;5 &unknown; & x", "caf\xC3\xA9 & <b> \xC3\xA9\xC3\xA9 \xE2\x82\xAC 5 &unknown; & x"},
      {"<a href=\"https://example.org/x\">the site</a>", "the site <https://example.org/x>"},
      {"<a href=\"https://example.org/\">https://example.org/</a>", "https://example.org/"},
      {"<a href=\"mailto:ann@x.org\">Ann</a>", "Ann <mailto:ann@x.org>"},
      {"<pre>a  b\n  c</pre>", "a  b\n  c"},
      {"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", "1 2\n3"},
      {"a<!-- <p>hidden</p> -->b", "ab"},
      {"unclosed <b", "unclosed"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.text, parlec_html_text(c.html)) << c.html;
}

// Without asking for HTML, a reader gets the plain alternative, or the
// page's text when the message's text is HTML alone.
TEST_F(HtmlPartsTest, TheTextOfAMessageWithHtml)
{
  const char kMixed[] =
      "Subject: m\r\nMime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"m\"\r\n\r\n"
      "--m\r\nContent-Type: multipart/alternative; boundary=\"a\"\r\n\r\n"
      "--a\r\nContent-Type: text/plain\r\n\r\nthe plain text\r\n"
      "--a\r\nContent-Type: TEXT/HTML\r\n\r\n<p>the <b>page</b></p>\r\n"
      "--a--\r\n"
      "--m\r\nContent-Type: application/pdf; name=\"r.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
      "JVBERi0=\r\n--m--\r\n";
  struct Case {
    const char* name;
    const char* bytes;
    int32 html;
    std::vector<std::string> shown;
  } cases[] = {
      {"h", kHtmlOnly, 0, {"hi"}},
      {"r", kRelated, 1, {"plain"}},
      {"m", kMixed, 1, {"the plain text"}},
  };
  for (const Case& c : cases) {
    auto mail = Parsed(c.name, c.bytes);
    EXPECT_EQ(c.html, mail->is_html()) << c.name;
    std::vector<std::string> shown;
    for (int32 i = 0; i < mail->compte_content_bloc(); i++) {
      String text;
      uint32 charset = 0xFFFFFFFFu;
      if (mail->get_content_bloc(i, &text, &charset, false))
        shown.push_back(text.Text());
    }
    EXPECT_EQ(c.shown, shown) << c.name;
    // Asked for, the HTML part comes as it is.
    String page;
    uint32 charset = 0xFFFFFFFFu;
    ASSERT_TRUE(mail->get_content_bloc(c.html, &page, &charset, true)) << c.name;
    EXPECT_NE(std::string::npos, std::string(page.Text()).find("<")) << c.name;
  }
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
