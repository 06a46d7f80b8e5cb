// Preferences: factory values without a file, the conversions made while
// reading, the flags that guard their dependent values, and the two write
// groups.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Directory.h"
#include "ParlecGlobals.h"
#include "ParlecNode.h"
#include "Preferences.h"
#include "StoreTestFolder.h"
#include "TypeConstants.h"

namespace {

// Plants attributes in the settings file before a Preferences object reads them, or inspects the
// file after one has written. Each test calls demarrage on a Preferences object before any other
// call, and uses a second object where a value must be shown to come from the file.
class PreferencesTest : public StoreTestFolder {
protected:
  // Writes one attribute of ParlecPrefs directly.
  template <class T>
  void Store(const char* key, T value) {
    // The type of the argument selects the ecrire_attr overload and with it the stored type, which
    // is why callers spell out int32(...) or int8(...).
    Prefs()->ecrire_attr(key, value);
  }

  // Creates the file only when it is absent, so attributes stored earlier survive, and points
  // fNode at it again on each call. Calling it therefore has the side effect of making the file
  // exist.
  ParlecNode* Prefs() {
    if (!Exists(Settings("ParlecPrefs"))) Write(Settings("ParlecPrefs").substr(1), "");
    fNode.SetTo(Settings("ParlecPrefs").c_str());
    return &fNode;
  }

  bool Stored(const char* key) { return Prefs()->exists(key); }

  ParlecNode fNode;
};

}  // namespace

TEST_F(PreferencesTest, WithoutAFileTheFactoryValuesStandAndTheFileIsMade) {
  Preferences prefs;
  prefs.demarrage();
  prefs.lire();
  // Starting and reading is enough to create the file; no write call comes before this check.
  EXPECT_TRUE(Exists(Settings("ParlecPrefs")));
  EXPECT_EQ(-1, prefs.check_mail_every);
  EXPECT_EQ(1, prefs.after_sending_mails);
  EXPECT_EQ(int32('iso1'), prefs.text_charset);
  EXPECT_EQ(uint32('ba64'), prefs.enclosures_encoding);
  EXPECT_EQ(78, prefs.line_length);
  EXPECT_STREQ(">", prefs.quoting_char.Text());
  EXPECT_STREQ("Main Address Book", prefs.add_sender_addressbook_ab.Text());
  EXPECT_EQ(BRect(100, 50, 700, 300), prefs.frame_mail_window);
  EXPECT_EQ(BPoint(-1, -1), prefs.index_sep_file_g);
  EXPECT_STREQ("label 3", prefs.color_label[3].Text());
  EXPECT_EQ(255, prefs.color[4].red);
  EXPECT_EQ(102, prefs.color[4].green);
  EXPECT_EQ(190, prefs.search_largeur[5]);
  EXPECT_EQ(9, prefs.search_id[9]);
  EXPECT_EQ(BRect(50, 100, 620, 425), prefs.search_taille_fenetre);
  EXPECT_EQ(uint32('euc '), prefs.font_charset[23]);
  EXPECT_EQ(11.0f, prefs.font_liste.Size());
  EXPECT_EQ(120, prefs.folders_largeur_dossiers);
}

TEST_F(PreferencesTest, ReadingConvertsCharsetsSizesAndLabelAlpha) {
  // One stored charset value and the value expected after reading: 'sjis' becomes 'jis ', the
  // small numbers 0 and 1 become 'usas' and 'iso1', and 'utf8' passes through unchanged.
  struct Case {
    int32 stored;
    int32 read;
  };
  for (const Case& c : {Case{int32('sjis'), int32('jis ')}, Case{0, int32('usas')},
                        Case{1, int32('iso1')}, Case{int32('utf8'), int32('utf8')}}) {
    Store("text charset", c.stored);
    // A new object for each case, so the result depends on the stored value and not on the
    // previous round.
    Preferences prefs;
    prefs.demarrage();
    prefs.lire();
    EXPECT_EQ(c.read, prefs.text_charset);
  }

  // 100 and 101 sit on both sides of the limit: a size of 100 is kept, while 101 is replaced by
  // 11. The print fonts follow the same rule with 250.
  Store("font:taille_3", int32(101));
  Store("font:taille_4", int32(100));
  Store("font_print:taille_5", int32(250));
  // Stored with alpha 0 and expected back with alpha 255, the other components unchanged.
  Store("color_2", rgb_color{1, 2, 3, 0});
  Store("font_liste_taille", int32(120));
  Preferences prefs;
  prefs.demarrage();
  prefs.lire();
  EXPECT_EQ(11.0f, prefs.font[3].Size());
  EXPECT_EQ(100.0f, prefs.font[4].Size());
  EXPECT_EQ(11.0f, prefs.font_print[5].Size());
  EXPECT_EQ(255, prefs.color[2].alpha);
  EXPECT_EQ(3, prefs.color[2].blue);
  EXPECT_EQ(120.0f, prefs.font_liste.Size());  // the list font keeps what is stored
}

TEST_F(PreferencesTest, FontsPerCharsetShareTheJapaneseSlot) {
  Preferences prefs;
  prefs.demarrage();
  // Slot 6 serves both 'jis ' and 'sjis', so one change must show through both lookups.
  prefs.font[6].SetSize(17);
  EXPECT_EQ(17.0f, prefs.get_font('jis ').Size());
  EXPECT_EQ(17.0f, prefs.get_font('sjis').Size());
  // A character set without a slot prints in the fallback font: the
  // plain font until one is set, then the one set, kept across a run.
  auto describe = [](const BFont& font) {
    font_family family;
    font_style style;
    font.GetFamilyAndStyle(&family, &style);
    return std::string(family) + "/" + style + "/" + std::to_string(int(font.Size()));
  };
  EXPECT_EQ(describe(*be_plain_font), describe(prefs.get_print_font('none')));
  BFont chosen;
  chosen.SetFamilyAndStyle("Courier10 BT", "Bold");
  chosen.SetSize(15);
  // If the chosen font equalled the plain one, the final comparison would pass even when nothing
  // had been saved.
  ASSERT_NE(describe(*be_plain_font), describe(chosen));
  prefs.font_print_fallback = chosen;
  ASSERT_EQ(B_OK, prefs.ecrire());
  // A second object has only the file to learn from, so a match proves that the fallback font was
  // written and read back.
  Preferences again;
  again.demarrage();
  again.lire();
  EXPECT_EQ(describe(chosen), describe(again.get_print_font('none')));
}

TEST_F(PreferencesTest, DependentValuesFollowTheirFlags) {
  // Both flags are off while their dependent values are present in the file; reading must then
  // ignore the stored frame and sound and leave the factory ones.
  Store("Keep last position_size", int32(0));
  Store("frame mail window", BRect(1, 2, 3, 4));
  Store("Notify Sound", int32(0));
  Store("Notify_Sound_file", "/old.wav");
  {
    Preferences prefs;
    prefs.demarrage();
    prefs.lire();
    EXPECT_EQ(BRect(100, 50, 700, 300), prefs.frame_mail_window);
    EXPECT_STREQ("", prefs.notify_sound_file.Text());
    // Turning a flag off and on within one run keeps its value.
    prefs.notify_sound = 1;
    // Written once with the flag on; the next write happens with it off and must neither clear the
    // member nor remove the path from the file, which is checked further down.
    prefs.notify_sound_file = "/new.wav";
    prefs.ecrire();
    prefs.notify_sound = 0;
    prefs.ecrire();
    prefs.notify_sound = 1;
    EXPECT_STREQ("/new.wav", prefs.notify_sound_file.Text());
    // The frames are not rewritten while the flag is off.
    prefs.ecrire_position();
  }
  BRect frame;
  Prefs()->lire_attr("frame mail window", &frame);
  // The frame planted at the start is still there, although the object held the factory frame when
  // ecrire_position ran.
  EXPECT_EQ(BRect(1, 2, 3, 4), frame);
  String sound;
  Prefs()->lire_attr("Notify_Sound_file", &sound);
  EXPECT_STREQ("/new.wav", sound.Text());

  Store("Mark mail as read", int8(1));
  Store("Mark mail as read_v", int32(7));
  Preferences prefs;
  prefs.demarrage();
  prefs.lire();
  EXPECT_EQ(7, prefs.mark_mail_as_read_v);
  // A delay of 0 is not written over the stored one: after ecrire the file still holds 7.
  prefs.mark_mail_as_read_v = 0;
  prefs.ecrire();
  // Starts at 0, so the 7 expected below must come from the attribute.
  int32 delay = 0;
  Prefs()->lire_attr("Mark mail as read_v", &delay);
  EXPECT_EQ(7, delay);
}

TEST_F(PreferencesTest, EachWriteCoversItsOwnGroup) {
  Preferences prefs;
  prefs.demarrage();
  // Changes members of both groups before the first write, so the checks can tell which call
  // stores which: ecrire covers the settings, ecrire_position the window layout.
  prefs.check_mail_every = 15;
  prefs.index_sep_file_g = BPoint(120, 0);
  prefs.folders_largeur_total = 66;
  prefs.color_label[1] = "Urgent";
  prefs.ecrire();
  EXPECT_TRUE(Stored("Check mail every"));
  EXPECT_TRUE(Stored("color label_1"));
  EXPECT_TRUE(Stored("font:charset_23"));
  EXPECT_FALSE(Stored("index-sep-file_g"));
  EXPECT_FALSE(Stored("folders:largeur_total"));
  prefs.ecrire_position();
  EXPECT_TRUE(Stored("index-sep-file_g"));

  // Reads both groups back in a new object, which shows that the second write left the values of
  // the first in place.
  Preferences again;
  again.demarrage();
  again.lire();
  EXPECT_EQ(15, again.check_mail_every);
  EXPECT_EQ(BPoint(120, 0), again.index_sep_file_g);
  EXPECT_EQ(66, again.folders_largeur_total);
  EXPECT_STREQ("Urgent", again.color_label[1].Text());
}

TEST_F(PreferencesTest, ListFontsComeFromTheFamilysStyles) {
  Preferences prefs;
  prefs.demarrage();
  prefs.font_liste.SetFamilyAndStyle("DejaVu Sans", "Book");
  // Derives the bold and italic list fonts from the family of font_liste, so it has to run after
  // that font is set.
  prefs.calcul_font_liste();
  font_family family;
  font_style style;
  prefs.font_liste_bold.GetFamilyAndStyle(&family, &style);
  EXPECT_STREQ("DejaVu Sans", family);
  EXPECT_STREQ("Bold", style);
  // The family has no "Italic" style (its slanted face is "Oblique"), so
  // the italic list font is the bold one.
  prefs.font_liste_italic.GetFamilyAndStyle(&family, &style);
  EXPECT_STREQ("Bold", style);
}

TEST_F(PreferencesTest, WritingTellsWhyTheFileWasNotWritten) {
  Preferences prefs;
  prefs.demarrage();
  prefs.check_mail_every = 15;
  EXPECT_EQ(B_OK, prefs.ecrire());
  // chmod and unlink below work on the real file system, so the virtual path has to be translated
  // first; the folder is whatever stands before the last slash.
  std::string file = Real(Settings("ParlecPrefs"));
  std::string folder = file.substr(0, file.rfind('/'));

  // A file or folder marked read-only is left as it is, whoever runs.
  struct Case {
    // The mode that blocks writing and the one that restores access; the restore has to come
    // before the stored value is read back and before the next case starts.
    const char* what;
    std::string path;
    mode_t mode, restore;
  } const cases[] = {{"read-only file", file, 0444, 0644}, {"read-only folder", folder, 0555, 0755}};
  for (const Case& c : cases) {
    ASSERT_EQ(0, chmod(c.path.c_str(), c.mode)) << c.what;
    // Differs from the 15 already stored, so a write that went through in spite of the error would
    // show up when the file is read again.
    prefs.check_mail_every = 30;
    EXPECT_EQ(B_PERMISSION_DENIED, prefs.ecrire()) << c.what;
    ASSERT_EQ(0, chmod(c.path.c_str(), c.restore)) << c.what;
    Preferences stored;
    stored.demarrage();
    stored.lire();
    EXPECT_EQ(15, stored.check_mail_every) << c.what;
  }

  ASSERT_EQ(0, unlink(file.c_str()));
  // Writing does not recreate a deleted file; it reports the missing entry instead.
  EXPECT_EQ(B_ENTRY_NOT_FOUND, prefs.ecrire());
  // An uninitialised settings folder gives its own error, distinct from a missing file. The
  // fixture's SetUp sets the folder again for the next test.
  dossier_settings = BDirectory();
  EXPECT_EQ(B_NO_INIT, prefs.ecrire());
}
