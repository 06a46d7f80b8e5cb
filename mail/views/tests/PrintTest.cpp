// Printing of the mail client to PDF files, rendered back with pdftoppm:
// pages of whole lines and no blank last page, page ranges with and without
// a driver counting from 0, the header blocks of a printed mail, a line
// taller than the page refused, cancelled dialogs, and the printouts of
// address books and accounts (never a password).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AdressesList.h"
#include "Message.h"
#include "PageSetupScript.h"
#include "ParlecAccounts.h"
#include "ParlecGlobals.h"
#include "ParlecMail.h"
#include "ParlecPrint.h"
#include "PdfPages.h"
#include "Preferences.h"
#include "PrintJob.h"
#include "PrintPanelScript.h"
#include "ShellTest.h"

namespace {

class PrintTest : public ShellTest {
protected:
  void SetUp() override
  {
    ShellTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    printer.Cleanup();
    // Every printout starts with page set-up (no settings kept yet).
    fPages.Confirm("A4", B_PRINT_PORTRAIT);
  }

  void TearDown() override
  {
    printer.Cleanup();
    ShellTest::TearDown();
  }

  std::string Out(const std::string& name) { return Real("/boot/home/" + name); }

  // "line 000" to "line <count - 1>", one a line.
  static std::string Lines(int count)
  {
    std::string text;
    for (int i = 0; i < count; i++) {
      char line[32];
      snprintf(line, sizeof(line), "line %03d\n", i);
      text += line;
    }
    return text;
  }

  std::vector<RenderedPage> PrintText(const std::string& text, const std::string& name,
                                      int32 first = 0, int32 last = 0)
  {
    fPrints.Confirm(Out(name), B_PRINT_FORMAT_PDF, "", first, last);
    printer.PrintMail(text.c_str(), "mail writer", 0);
    return RenderPdf(Out(name));
  }

  PageSetupScript fPages;
  PrintPanelScript fPrints;
};

// The print job's printable rectangle on A4 portrait.
const int kTop = 18;

TEST_F(PrintTest, PagesHoldWholeLinesAndTheLastOneIsNeverBlank)
{
  std::vector<RenderedPage> one = PrintText("a short note\n", "short.pdf");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0].HasInk(0, 0, one[0].width - 1, one[0].height - 1));
  EXPECT_EQ(printer.LastPages(), 1);

  std::vector<RenderedPage> pages = PrintText(Lines(150), "long.pdf");
  ASSERT_GE(pages.size(), 2u);
  EXPECT_EQ(int32(pages.size()), printer.LastPages());
  for (size_t p = 0; p < pages.size(); p++) {
    SCOPED_TRACE(p);
    const RenderedPage& page = pages[p];
    std::vector<int> rows = page.InkedRows(0, page.height - 1);
    ASSERT_FALSE(rows.empty());  // no blank page, the last one included
    // No glyph touches the first row of the printed area or runs past
    // the last whole line.
    EXPECT_GT(rows.front(), kTop);
    EXPECT_LT(rows.back(), page.height - kTop);
  }
}

TEST_F(PrintTest, RangesCountFromOneUnlessTheDriverCountsFromZero)
{
  std::vector<RenderedPage> all = PrintText(Lines(170), "all.pdf");
  ASSERT_GE(all.size(), 3u);
  const int32 count = int32(all.size());

  // Pages 2 and 3 are the second and third pages of the text.
  std::vector<RenderedPage> range = PrintText(Lines(170), "range.pdf", 2, 3);
  ASSERT_EQ(range.size(), 2u);
  EXPECT_EQ(range[0].rgb, all[1].rgb);
  EXPECT_EQ(range[1].rgb, all[2].rgb);

  // A driver whose settings hold "EPST_page_rect" counts from 0: page 2
  // starts two pages down; pages past the text are not printed.
  ASSERT_NE(printer.settings, nullptr);
  printer.settings->AddRect("EPST_page_rect", BRect(0, 0, 595, 842));
  std::vector<RenderedPage> driver = PrintText(Lines(170), "driver.pdf", 2, count);
  ASSERT_EQ(int32(driver.size()), count - 2);
  EXPECT_EQ(driver[0].rgb, all[2].rgb);

  // ... unless the settings also say they are this platform's.
  printer.settings->AddBool("EPST_VANDORAL", true);
  std::vector<RenderedPage> own = PrintText(Lines(170), "own.pdf", 2, 3);
  ASSERT_EQ(own.size(), 2u);
  EXPECT_EQ(own[0].rgb, all[1].rgb);

  // Printing everything always starts at the top.
  std::vector<RenderedPage> again = PrintText(Lines(170), "again.pdf");
  ASSERT_EQ(int32(again.size()), count);
  EXPECT_EQ(again[0].rgb, all[0].rgb);
  // Page set-up ran once only, for the first printout.
  EXPECT_EQ(fPages.Shown().size(), 1u);
}

TEST_F(PrintTest, MailHeaderBlocks)
{
  const std::string path = "/boot/home/mail/in/letter";
  std::filesystem::create_directories(Real("/boot/home/mail/in"));
  std::ofstream(Real(path), std::ios::binary)
      << "From: Ann Smith <ann@example.org>\r\n"
         "To: bob@example.org, carl@example.org, dora@example.org\r\n"
         "Subject: Hello\r\n"
         "Date: Tue, 15 Dec 2026 10:20:30 +0000\r\n"
         "\r\n"
         "> quoted\r\nbody text\r\n";
  entry_ref ref;
  ASSERT_EQ(BEntry(path.c_str()).GetRef(&ref), B_OK);
  {
    ParlecMail mail(&ref);
    mail.re_parse(true);
  }
  fPages.Confirm();  // not asked again: settings are kept after the first
  fPages.Cancel();
  struct Case {
    int8 headers;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::string separator = "__________________________________________\n\n";
  const Case cases[] = {
      {0, {"> quoted\nbody text"}, {"Subject", separator}},
      {1, {"Subject: Hello\r\n", separator + "> quoted"}, {"Subject     :"}},
      {2,
       {"Subject     : Hello\n", "From        : Ann Smith <ann@example.org>\n",
        "To          : bob@example.org\n              carl@example.org\n"
        "              dora@example.org\n",
        "Date        : ", separator + "> quoted"},
       {"Newsgroup", "Reply-To", "Cc"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.headers));
    preferences->printingoptions_headers = c.headers;
    const std::string name = "mail" + std::to_string(n++) + ".pdf";
    fPrints.Confirm(Out(name));
    printer.PrintMail(&ref, "mail list", 0xFFFFFFFF);
    const std::string& text = printer.LastText();
    for (const std::string& piece : c.present)
      EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    for (const std::string& piece : c.absent)
      EXPECT_EQ(text.find(piece), std::string::npos) << piece << "\n" << text;
    EXPECT_EQ(RenderPdf(Out(name)).size(), 1u);
  }
  // The unused steps of the page set-up script.
  printer.Cleanup();
  printer.PageSetup("mail list");
  printer.PageSetup("mail list");
}

TEST_F(PrintTest, TallLineCancelAndEmptyPrintoutsPrintNothing)
{
  // A cancelled print dialog: no file, the settings of the page set-up
  // kept.
  fPrints.Cancel();
  printer.PrintMail("text\n", "mail writer", 0);
  EXPECT_EQ(printer.LastPages(), 0);
  ASSERT_NE(printer.settings, nullptr);
  EXPECT_EQ(fPrints.Shown().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(fPrints.Shown()[0].file));

  // A cancelled page set-up: not even the print dialog.
  printer.Cleanup();
  fPages.Cancel();
  printer.PrintMail("text\n", "mail writer", 0);
  EXPECT_EQ(fPrints.Shown().size(), 1u);
  EXPECT_EQ(printer.settings, nullptr);

  // A line taller than the printable area: refused.
  fPages.Confirm("A5", B_PRINT_LANDSCAPE);
  for (BFont& font : preferences->font_print)
    font.SetSize(900);
  fPrints.Confirm(Out("tall.pdf"));
  printer.PrintMail("tall\n", "mail writer", preferences->font_charset[0]);
  EXPECT_EQ(printer.LastPages(), 0);
  EXPECT_FALSE(std::filesystem::exists(Out("tall.pdf")));

  // A mail that cannot be read, an address book no contact carries, and
  // no accounts: no dialog, no window.
  entry_ref missing;
  BEntry("/boot/home/no-such-mail").GetRef(&missing);
  printer.PrintMail(&missing, "mail list", 0);
  EXPECT_EQ(printer.window, nullptr);
  delete liste_adresse;
  liste_adresse = new AdressesList;
  printer.PrintAddressBook("Nobody");
  EXPECT_EQ(printer.window, nullptr);
  delete liste_adresse;
  liste_adresse = nullptr;
  liste_mail_accounts = new ParlecMailAccountsList;
  printer.PrintMailAccount();
  EXPECT_EQ(printer.window, nullptr);
  EXPECT_EQ(fPrints.Shown().size(), 2u);
  delete liste_mail_accounts;
  liste_mail_accounts = nullptr;
}

TEST_F(PrintTest, AccountPrintoutsShowNoPassword)
{
  liste_mail_accounts = new ParlecMailAccountsList;
  auto* account = new ParlecMailAccountData;
  account->account_name = "Home";
  account->email = "ann@example.org";
  account->password = "s3cret-word";
  account->SMTP_authentification_password = "smtp-s3cret";
  liste_mail_accounts->AddItem(account);
  fPrints.Confirm(Out("accounts.pdf"));
  printer.PrintMailAccount();
  const std::string text = printer.LastText();
  EXPECT_NE(text.find("ann@example.org"), std::string::npos) << text;
  EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
  EXPECT_EQ(RenderPdf(Out("accounts.pdf")).size(), 1u);
  delete liste_mail_accounts;
  liste_mail_accounts = nullptr;
}

}  // namespace
