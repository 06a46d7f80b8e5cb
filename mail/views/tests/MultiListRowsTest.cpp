// Message rows: the Size texts of both refresh paths, the Address text of
// received and sent mail, the When text by the time zone preference, and
// the secondary click.
#include <gtest/gtest.h>

#include "Adresse.h"
#include "NodeInfo.h"
#include "ParlecDate.h"
#include "Preferences.h"
#include "PopUpMenu.h"
#include "ParlecGeneral.h"
#include "ViewsTest.h"

TEST(MultiListRowSizes, BothFormats)
{
  const struct {
    int64 size;
    const char* cached;
    const char* read;
  } cases[] = {
      {1023, "< 1 KB", "< 1 KB"},          {1024, "1 KB", "1.00 KB"},
      {1022976, "999 KB", "999.00 KB"},     {1022977, " 1.0 MB", "999.00 KB"},
      {1048576, " 1.0 MB", "1024.00 KB"},   {1025 * 1024, " 1.0 MB", "1.00 MB"},
      {int64(5) << 32, "20480.0 MB", "20480.00 MB"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(c.cached, parlec_size_text_cache(c.size).Text()) << c.size;
    EXPECT_STREQ(c.read, parlec_size_text_mail(c.size).Text()) << c.size;
  }
}

class MultiListRows : public ViewsTest {};

TEST_F(MultiListRows, AddressOfReceivedAndSentMail)
{
  ParlecDataCache received;
  received.status = 1;
  received.adresse_from = "\"Ann Smith\" <ann@example.org>";
  ParlecMultiListItem row;
  row.cache = &received;
  row.mise_a_jour_cache();
  EXPECT_EQ(1, received.sens);
  EXPECT_STREQ("Ann Smith", row.adresse.Text());

  // Without a display name the cleaned address shows.
  received.adresse_from = "  <bob@example.org>";
  row.mise_a_jour_cache();
  EXPECT_STREQ("bob@example.org", row.adresse.Text());

  // A sent message shows its first recipient, the contact's nickname when
  // the address book knows it, with "…" for more recipients.
  std::filesystem::create_directories(Real("/boot/home/people"));
  dossier_adresses.SetTo("/boot/home/people");
  WriteFile("/boot/home/people/Carl", "");
  BNode node("/boot/home/people/Carl");
  node.WriteAttr("META:name", B_STRING_TYPE, 0, "Carl", 5);
  node.WriteAttr("META:nickname", B_STRING_TYPE, 0, "Charlie", 8);
  node.WriteAttr("META:email", B_STRING_TYPE, 0, "carl@example.org", 17);
  BNodeInfo(&node).SetType("application/x-person");
  liste_adresse = new AdressesList;
  liste_adresse->initialisation();

  ParlecDataCache sent;
  sent.status = 4;
  sent.adresse_to = "Carl <CARL@example.org>, dan@example.org";
  sent.comptage_dest = 2;
  row.cache = &sent;
  row.mise_a_jour_cache();
  EXPECT_EQ(0, sent.sens);
  EXPECT_STREQ("Charlie\xe2\x80\xa6", row.adresse.Text());
  sent.adresse_to = "eve@example.org";
  sent.comptage_dest = 1;
  row.mise_a_jour_cache();
  EXPECT_STREQ("eve@example.org", row.adresse.Text());
  row.cache = nullptr;
  dossier_adresses = BDirectory();
}

TEST_F(MultiListRows, WhenFollowsTheTimeZonePreference)
{
  // 2026-06-15 12:00:00 UTC, written at +0200; the machine runs in UTC.
  ParlecDataCache record;
  record.status = 2;
  record.date = 1781524800;
  record.timezoneoffset = 7200;
  ParlecMultiListItem row;
  row.cache = &record;
  preferences->date_format = 0;
  preferences->time_zone = 0;
  row.mise_a_jour_cache();
  const int32 shift = timezone_hiver() ? 0 : 3600;
  EXPECT_EQ(int32(1781524800 + 7200 + shift), row.date_tri);
  std::string zone0 = row.date_text().Text();
  preferences->time_zone = 1;
  row.mise_a_jour_cache();
  std::string zone1 = row.date_text().Text();
  preferences->time_zone = 2;
  row.mise_a_jour_cache();
  std::string zone2 = row.date_text().Text();
  // 1: the record's date with its zone text; 2: the record's date alone;
  // 0: the sort date, two hours later.
  EXPECT_EQ(0u, zone1.find(zone2));
  EXPECT_GT(zone1.size(), zone2.size());
  EXPECT_NE(zone0, zone2);
  // The sort date never follows the preference.
  EXPECT_EQ(int32(1781524800 + 7200 + shift), row.date_tri);
  row.cache = nullptr;
}

TEST_F(MultiListRows, ReadFromTheMessageFile)
{
  ParlecMultiListItem* row =
      Message("in", "m1",
              "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: Lunch\r\n"
              "Message-ID: <one@example.org>\r\nIn-Reply-To: <zero@example.org>\r\n"
              "Date: Mon, 15 Jun 2026 12:00:00 +0000\r\n",
              1);
  EXPECT_STREQ("Lunch", row->cache->sujet.Text());
  EXPECT_EQ(1, row->cache->status);
  EXPECT_EQ(1, row->cache->sens);
  EXPECT_STREQ("Ann", row->adresse.Text());
  EXPECT_STREQ("one@example.org", row->cache->message_id.Text());
  EXPECT_STREQ("zero@example.org", row->cache->in_reply_to.Text());
  // References take In-Reply-To when the message has none.
  EXPECT_STREQ("<zero@example.org>", row->cache->references.Text());
  EXPECT_STREQ("< 1 KB", row->size_text().Text());
  delete row;
}

TEST_F(MultiListRows, SecondaryClickOpensThePopUpOnlyWithASelection)
{
  static int opened = 0;
  opened = 0;
  auto saved = ParlecMultiListItem::open_popup;
  ParlecMultiListItem::open_popup = [](BPopUpMenu*, BPoint, BRect) { opened++; };
  general = new ParlecGeneral;
  general->update_popup();
  fList->AddItem(Row("a"), false);
  fList->AddItem(Row("b"), false);
  auto* row = static_cast<ParlecMultiListItem*>(fList->ItemAt(1));
  // Nothing selected: the toolkit's click, no pop-up.
  row->MouseDown(QVPoint<int32>(5, 5), B_SECONDARY_MOUSE_BUTTON, 1);
  EXPECT_EQ(0, opened);
  fList->Select(0, false);
  row->MouseDown(QVPoint<int32>(5, 5), B_SECONDARY_MOUSE_BUTTON, 1);
  EXPECT_EQ(1, opened);
  ParlecMultiListItem::open_popup = saved;
  delete general;
  general = nullptr;
}
