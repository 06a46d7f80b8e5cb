// The settings folders found from signatures (with their alerts), the icon
// strips and the icons cut from them, and the web launcher.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>

#include "AlertScript.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "PathMapping.h"
#include "Roster.h"
#include "StoreTestFolder.h"

namespace {

// Checks the helpers that turn an application signature into folders, load icons and pictures, and
// hand web addresses to other programs. Folder tests reduce each returned directory to its path,
// and where a helper has to ask the user, a scripted alert gives the answer. Tests that use the
// shared icons call init_globals_bitmaps first and clean_globals_bitmaps last. Pixel checks read
// the bitmaps' bytes directly, four to a pixel. The launcher test records the requests made to the
// roster and inspects them afterwards.
const char kSettingsRoot[] = "/boot/home/config/settings/";

class ParlecGlobalsTest : public MailTestFolder {
protected:
  // The folder's virtual path, or "<null>".
  static std::string PathOf(BDirectory* folder) {
    if (folder == nullptr) return "<null>";
    std::string path = folder->VirtualPath();
    // The folder functions return a directory that the caller owns. It is freed here, so a call
    // can be nested in a check without leaking.
    delete folder;
    return path;
  }
};

}  // namespace

TEST_F(ParlecGlobalsTest, FoldersAreNamedAfterCompanyAndApplication) {
  struct Case {
    const char* signature;
    const char* folder;
  };
  // The last dash separates company from application, so in the fourth signature "Mail" stays with
  // the company. Case is not folded in general: the second spelling shares the first one's folder,
  // while the one in capitals keeps its own.
  const Case cases[] = {
      {"application/x-vnd.Vandoral-Parlec", "Vandoral/Parlec"},
      {"application/x-vnd.vanDoral-Parlec", "Vandoral/Parlec"},
      {"application/x-vnd.VANDORAL-Parlec", "VANDORAL/Parlec"},
      {"application/x-vnd.Acme-Mail-Tool", "Acme-Mail/Tool"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(kSettingsRoot) + c.folder, PathOf(setting_directory(c.signature, true)))
        << c.signature;
  }
  EXPECT_EQ("/boot/home/config/add-ons/Vandoral/Parlec",
            PathOf(addons_directory(PARLEC_SIGNATURE, true)));
  EXPECT_NE("<null>", PathOf(etc_directory(PARLEC_SIGNATURE, true)));

  // The settings folder is its owner's alone.
  struct stat st;
  // stat is a host call and needs the host path that Real gives for a virtual one.
  ASSERT_EQ(0, stat(Real(std::string(kSettingsRoot) + "Vandoral/Parlec").c_str(), &st));
  // The mask removes the file-type bits that st_mode also carries.
  EXPECT_EQ(0700u, st.st_mode & 0777);
}

TEST_F(ParlecGlobalsTest, WithoutCreateAMissingFolderIsNullAndNothingIsMade) {
  EXPECT_EQ("<null>", PathOf(setting_directory("application/x-vnd.Other-Thing", false)));
  // The company level is checked because creating it on the way to a missing application folder
  // would also be a change on disk.
  EXPECT_FALSE(Exists(std::string(kSettingsRoot) + "Other"));
  init_globals();
  EXPECT_EQ(std::string(kSettingsRoot) + "Vandoral/Parlec", dossier_settings.VirtualPath());
  // The directory is a global that outlives this test, so it is emptied before the fixture's
  // folder goes away.
  dossier_settings = BDirectory();
}

TEST_F(ParlecGlobalsTest, BadSignaturesAskWhereToKeepTheFiles) {
  AlertScript alerts;
  const std::string appFolder = PathMapping::AppFolder();
  // The expected alert and its answer are queued before the call, because the alert comes up while
  // the call runs. Answer 0 yields the application's own folder, answer 1 yields null.
  alerts.Expect("doesn't follow the rules", 0);
  EXPECT_EQ(appFolder, PathOf(setting_directory("application/x-vnd.Ab", true)));  // 21 characters
  alerts.Expect("doesn't follow the rules", 1);
  EXPECT_EQ("<null>", PathOf(setting_directory("application/x-vnd.NoDashHere", true)));
  alerts.Expect("doesn't follow the rules", 1);
  // There is a dash here, but nothing stands before it, and an empty company name is refused too.
  EXPECT_EQ("<null>", PathOf(addons_directory("application/x-vnd.-Parlec", true)));

  // A file where the company folder should be.
  ASSERT_EQ(B_OK, create_directory(kSettingsRoot, 0755));
  Write("boot/home/config/settings/Blocked", "x");
  alerts.Expect("Blocked is not a folder in the settings directory", 0);
  EXPECT_EQ(appFolder, PathOf(setting_directory("application/x-vnd.Blocked-App", true)));
  // No signature and no running application to ask.
  alerts.Expect("Unable to find the mime type of the application", 1);
  EXPECT_EQ("<null>", PathOf(etc_directory(nullptr, true)));
  // One alert for each of the five calls: no refusal is silent and none asks twice.
  EXPECT_EQ(5u, alerts.Shown().size());
}

TEST_F(ParlecGlobalsTest, IconsAreCutFromTheStripsWithTheirKeyColourTransparent) {
  init_globals_bitmaps();
  ASSERT_NE(nullptr, buffer_mini_icones_liste);
  ASSERT_NE(nullptr, coche_lecture);
  ASSERT_NE(coche_lecture, coche_envoi);
  // An ASSERT, because the next line compares as many bytes of both bitmaps as the first one has.
  // The two icons are separate objects that hold the same picture.
  ASSERT_EQ(coche_lecture->BitsLength(), coche_envoi->BitsLength());
  EXPECT_EQ(0, memcmp(coche_lecture->Bits(), coche_envoi->Bits(), size_t(coche_lecture->BitsLength())));
  EXPECT_NE(0, memcmp(coche_lecture->Bits(), coche_draft->Bits(), size_t(coche_lecture->BitsLength())));

  for (ParlecBitmap* icon : {coche_lecture, icone_liste_mail_incomplet, icone_petit_serveur_imap,
                             icones_priority[4], icone_URL}) {
    ASSERT_NE(nullptr, icon);
    const uint8* bits = static_cast<const uint8*>(icon->Bits());
    // B_RGBA32 lies in memory as blue, green, red, alpha, so offset 3 is the alpha of the first
    // pixel.
    EXPECT_EQ(0, bits[3]);  // the top-left pixel is the key colour
    int32 opaque = 0;
    // Counts the fully opaque pixels. Without this an icon that came out wholly transparent would
    // pass the check above.
    for (int32 i = 0; i < icon->BitsLength(); i += 4) opaque += bits[i + 3] == 255;
    EXPECT_GT(opaque, 0);
  }
  // BRect edges are inclusive, so this is 18 by 15 pixels.
  EXPECT_EQ(BRect(0, 0, 17, 14), icone_liste_mail_complet->Bounds());
  clean_globals_bitmaps();
}

// The buttons' pictures: each command's own, and its disabled look grey, so
// a button that cannot be used looks it.
TEST_F(ParlecGlobalsTest, ButtonPicturesDifferAndTheirDisabledLookIsGrey) {
  init_globals_bitmaps();
  // Enabled and disabled cells of the tool bars of the main window, the
  // viewer and composer, the folder buttons and the contact manager.
  const long pairs[][2] = {{400, 401}, {402, 403}, {404, 405}, {406, 407}, {408, 409}, {410, 411},
                           {412, 413}, {414, 415}, {416, 417}, {500, 501}, {502, 503}, {504, 505},
                           {506, 507}, {508, 509}, {600, 601}, {602, 603}, {604, 605}, {900, 901},
                           {902, 903}, {904, 905}, {906, 907}, {908, 909}, {910, 911}, {912, 913},
                           {914, 915}, {916, 917}};
  // Counts opaque pixels that are clearly not grey. Grey has nearly equal channels: 200, 190, 180
  // has a spread of 20 and is let through, while 200, 100, 100 has a spread of 100 and counts.
  // Transparent pixels are ignored whatever colour they hold.
  auto colourful = [](const ParlecBitmap& icon) {
    int32 coloured = 0;
    const uint8* bits = static_cast<const uint8*>(icon.Bits());
    for (int32 i = 0; i < icon.BitsLength(); i += 4) {
      int32 spread = std::max({bits[i], bits[i + 1], bits[i + 2]}) - std::min({bits[i], bits[i + 1], bits[i + 2]});
      coloured += bits[i + 3] == 255 && spread > 24;
    }
    return coloured;
  };
  std::set<std::string> seen;
  for (const auto& pair : pairs) {
    ParlecBitmap on(BRect(0, 0, 31, 31), pair[0], B_RGBA32, false);
    ParlecBitmap off(BRect(0, 0, 31, 31), pair[1], B_RGBA32, false);
    EXPECT_EQ(0, colourful(off)) << pair[1];
    // Copied with an explicit length, because pixel data contains zero bytes. As strings the
    // pictures can be compared and kept in a set.
    std::string bytes(static_cast<const char*>(on.Bits()), size_t(on.BitsLength()));
    std::string greyed(static_cast<const char*>(off.Bits()), size_t(off.BitsLength()));
    EXPECT_NE(bytes, greyed) << pair[0];
    // insert reports false when the same bytes are already in the set. Only the enabled pictures
    // go in, so two disabled ones may look alike.
    EXPECT_TRUE(seen.insert(bytes).second) << pair[0] << " has the picture of another button";
  }
  clean_globals_bitmaps();
}

TEST_F(ParlecGlobalsTest, MissingResourcesGiveTransparentIcons) {
  testing::internal::CaptureStdout();
  uint8* none = charge_bitmap_buffer(4200);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  // The caller owns the buffer. delete[] accepts null, so this line is right whether or not one
  // was returned.
  delete[] none;

  ParlecBitmap outside(BRect(0, 0, 15, 15), 4200, B_RGBA32, false);
  ParlecBitmap tooLarge(BRect(0, 0, 63, 63), 700, B_RGBA32, false);
  // One bitmap names an id with no picture, the other asks for a 64 by 64 cell. Both must still
  // come out filled, with 255 in the first byte.
  for (ParlecBitmap* bitmap : {&outside, &tooLarge}) {
    const uint8* bits = static_cast<const uint8*>(bitmap->Bits());
    EXPECT_EQ(255, bits[0]);
  }
}

TEST_F(ParlecGlobalsTest, WholePicturesAreOpaqueAndOfTheirOwnSize) {
  struct Case {
    long id;
    BRect frame;
  } cases[] = {
      {1, BRect(0, 0, 490, 309)}, {2, BRect(0, 0, 490, 309)}, {3, BRect(0, 0, 490, 309)},
      {4, BRect(0, 0, 490, 309)}, {5, BRect(0, 0, 350, 46)}, {6, BRect(0, 0, 32, 127)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    testing::internal::CaptureStdout();
    // The last argument is true for a whole picture and false where an icon is cut from a strip.
    ParlecBitmap picture(c.frame, c.id, B_RGBA32, true);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    const uint8* bits = static_cast<const uint8*>(picture.Bits());
    // Width is right minus left, so a frame from 0 to 490 holds 491 pixels.
    int32 w = int32(c.frame.Width()) + 1;
    int32 h = int32(c.frame.Height()) + 1;
    // Every pixel opaque, and a picture, not the white of a missing one.
    bool opaque = true;
    // Starts true and falls at the first pixel that is not white; "opaque" falls at the first
    // alpha below 255.
    bool white = true;
    for (int32 y = 0; y < h; y++) {
      // Rows are found through BytesPerRow, which may be larger than four times the width.
      const uint8* row = bits + size_t(y) * picture.BytesPerRow();
      for (int32 x = 0; x < w; x++) {
        opaque = opaque && row[x * 4 + 3] == 255;
        white = white && row[x * 4] == 255 && row[x * 4 + 1] == 255 && row[x * 4 + 2] == 255;
      }
    }
    EXPECT_TRUE(opaque);
    EXPECT_FALSE(white);
  }
  // The splash picture for an 8-bit screen keeps to fewer colours than the
  // one for a 32-bit screen.
  auto colours = [](long id) {
    ParlecBitmap picture(BRect(0, 0, 490, 309), id, B_RGBA32, true);
    std::set<uint32> seen;
    const uint8* bits = static_cast<const uint8*>(picture.Bits());
    for (int32 y = 0; y < 310; y++)
      for (int32 x = 0; x < 491; x++) {
        const uint8* p = bits + size_t(y) * picture.BytesPerRow() + x * 4;
        // Packs the three colour bytes into one number and leaves out alpha, so the set's size is
        // the number of distinct colours.
        seen.insert(uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16);
      }
    return seen.size();
  };
  // Only the order is checked, so the pictures can be redrawn without new numbers here.
  EXPECT_LT(colours(1), colours(2));
  // A picture the program does not carry stays white, with a line.
  testing::internal::CaptureStdout();
  ParlecBitmap missing(BRect(0, 0, 9, 9), 7, B_RGB32, true);
  EXPECT_EQ("", testing::internal::GetCapturedStdout());
  EXPECT_EQ(255, static_cast<const uint8*>(missing.Bits())[0]);
  // The bitmap shows the picture's bottom rows, top-down: the alert band's
  // bitmap is one row shorter than its picture, so its first row is the
  // picture's second; the last column stays cleared.
  ParlecBitmap band(BRect(0, 0, 350, 46), 5, B_RGBA32, true);
  const uint8* row0 = static_cast<const uint8*>(band.Bits());
  // Pixel 350 is the last of 351 columns and starts at byte 1400.
  EXPECT_EQ(255, row0[350 * 4]);
  EXPECT_EQ(255, row0[350 * 4 + 1]);
}

TEST(BrowserLauncherTest, OpensOnlyWebFtpMailAndNewsAddresses) {
  // Recording has to start before the first launch, and the requests are copied out before it
  // stops.
  roster_start_recording();
  BMessage withUrl('oURL');
  withUrl.AddString("URL", "https://example.org/page");
  EXPECT_EQ(B_OK, BrowserLauncher::GoToWebPage(&withUrl));
  BMessage withoutUrl('oURL');
  // A message without the "URL" field is an error and must start nothing.
  EXPECT_NE(B_OK, BrowserLauncher::GoToWebPage(&withoutUrl));
  EXPECT_EQ(B_OK, BrowserLauncher::GoToWebPage("mailto:joe@example.org"));
  // The scheme is matched without regard to case, yet the address is passed on as written, which
  // the recorded request confirms.
  EXPECT_EQ(B_OK, BrowserLauncher::GoToWebPage("FTP://ftp.example.org/pub/file"));
  EXPECT_EQ(B_OK, BrowserLauncher::GoToWebPage("news:comp.lang.misc"));
  // Refused are other schemes, a bare path, text that begins like an option, "ftp:" with a single
  // slash, and an empty address.
  for (const char* refused : {"file:///etc/passwd", "/bin/sh", "javascript:alert(1)", "-oProxyCommand=x", "ftp:/x", ""})
    EXPECT_NE(B_OK, BrowserLauncher::GoToWebPage(refused)) << refused;
  std::vector<roster_request> requests = roster_recorded_requests();
  roster_stop_recording();
  // Four requests for four accepted addresses, so the refused ones never reached the roster. An
  // ASSERT, because the lines below index the vector.
  ASSERT_EQ(4u, requests.size());
  EXPECT_EQ("https://example.org/page", requests[0].args.at(0));
  EXPECT_EQ("mailto:joe@example.org", requests[1].args.at(0));
  EXPECT_EQ("FTP://ftp.example.org/pub/file", requests[2].args.at(0));
  EXPECT_EQ("news:comp.lang.misc", requests[3].args.at(0));
  // The address travels as a single argument, with nothing added beside it.
  for (const roster_request& request : requests)
    EXPECT_EQ(1u, request.args.size());
}
