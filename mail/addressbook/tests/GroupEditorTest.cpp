// The group editor on the headless display over a scratch people folder:
// members dropped and removed, the commit's rewrites of the members' group
// lists with its notice, names it refuses, and the close box's question.
#include <gtest/gtest.h>

#include "AlertScript.h"
#include "ContactWindows.h"
#include "ParlecSaisieGroupeWindow.h"
#include "ParlecWrappers.h"

namespace {

using Editor = ParlecSaisieGroupeWindow;

// Drives group editor windows through the messages they handle and reads their rows, title and
// flags back under the window lock. The window tests write person files, load them and make the
// manager, and only then open an editor, which is constructed on fManager. Edits pass from Drop,
// Name and the delete message into the editor's list; Confirm commits them, and the outcome is
// checked in the people's META:group attributes and the notices. An editor that confirmed or
// closed is gone, so its pointer must not be used again.
class GroupEditorTest : public ContactWindows {
protected:
  Editor* Open(BMessage* message)
  {
    auto* editor = new Editor(fManager, "Main Address Book");
    editor->PostMessage(message);
    // Callers read the title, rows and flags as soon as Open returns, so the opening message has
    // to be handled first.
    SyncLooper(editor);
    return editor;
  }
  Editor* OpenNew()
  {
    BMessage message('ngro');
    return Open(&message);
  }
  Editor* OpenGroup(const char* group)
  {
    BMessage message('maad');
    message.AddString("groupe", group);
    return Open(&message);
  }

  // Group entries come first and carry no ref, so positions in "type" and "refs" differ: one group
  // and two contacts give types 1,0,0 but only two refs, and the second type belongs to the first
  // ref.
  static void Drop(Editor* editor, const std::vector<entry_ref>& refs, int32 groups = 0)
  {
    BMessage drag('daus');
    drag.AddString("addressbook", "Main Address Book");
    for (int32 i = 0; i < groups; i++) {
      drag.AddInt32("type", 1);
      drag.AddString("group", "other");
    }
    for (const entry_ref& ref : refs) {
      drag.AddInt32("type", 0);
      drag.AddRef("refs", &ref);
    }
    Post(editor, &drag);
  }

  // Joins the nicknames in row order, so comparing with "a,c" checks order as well as membership;
  // an empty list gives "".
  static std::string Members(Editor* editor)
  {
    std::string text;
    editor->Lock();
    for (int32 i = 0; i < editor->liste_membres->CountItems(); i++)
      text += (text.empty() ? "" : ",") + std::string(editor->liste_membres->Row(i)->surnom.Text());
    editor->Unlock();
    return text;
  }

  static void Name(Editor* editor, const char* name)
  {
    editor->Lock();
    editor->champ_nom->SetText(name);
    editor->Unlock();
  }

  // The messenger is made before the commit is posted, because the window may be gone right after;
  // its validity is tested instead of the pointer. A refused commit leaves the window open and
  // ends in false after the timeout.
  static bool Confirm(Editor* editor)
  {
    BMessenger messenger(editor);
    editor->PostMessage('okad');
    return WaitForCondition([&] { return !messenger.IsValid(); }, 3000000);
  }
};

TEST_F(GroupEditorTest, DropsAddEachContactOnceAndDeleteSelectsTheNextRow)
{
  entry_ref a = Person("a", {{"nickname", "a"}, {"email", "a@x.org"}});
  entry_ref b = Person("b", {{"nickname", "b"}});
  entry_ref c = Person("c", {{"nickname", "c"}});
  entry_ref d = Person("d", {{"nickname", "d"}});
  Load();
  Manager();
  Editor* editor = OpenNew();
  editor->Lock();
  EXPECT_FALSE(editor->bouton_ok->IsEnabled());
  editor->Unlock();
  Drop(editor, {a});
  // The same contact again: the list must still read "a", not "a,a".
  Drop(editor, {a});
  EXPECT_EQ("a", Members(editor));
  // A group in the drag adds nothing of its own.
  Drop(editor, {b, c}, 1);
  Drop(editor, {d});
  EXPECT_EQ("a,b,c,d", Members(editor));
  editor->Lock();
  EXPECT_TRUE(editor->bouton_ok->IsEnabled());
  EXPECT_EQ("a@x.org", std::string(editor->liste_membres->Row(0)->adresse_email.Text()));
  // Rows 2 and 4 selected and deleted: the former row 3 is selected.
  editor->liste_membres->Row(1)->SetSelect(true);
  // Indexes count from 0, so 1 and 3 are b and d. Passing false keeps the selection already on row
  // 1; otherwise only d would be deleted.
  editor->liste_membres->Select(3, false);
  editor->Unlock();
  Post(editor, 'suad');
  EXPECT_EQ("a,c", Members(editor));
  editor->Lock();
  // c stood at index 2 and moved to 1 when b went.
  EXPECT_EQ(1, editor->liste_membres->CurrentSelection());
  editor->Unlock();
  Post(editor, 'clli');
  // Every row gone: nothing selected, OK off.
  editor->Lock();
  editor->liste_membres->Row(0)->SetSelect(true);
  editor->liste_membres->Select(1, false);
  editor->Unlock();
  Post(editor, 'suad');
  EXPECT_EQ("", Members(editor));
  editor->Lock();
  EXPECT_EQ(-1, editor->liste_membres->CurrentSelection());
  EXPECT_FALSE(editor->bouton_ok->IsEnabled());
  // An editor with marked edits answers a close with a question, so the mark is cleared before the
  // test leaves the window behind.
  editor->liste_membres->modifie = false;
  editor->Unlock();
}

TEST_F(GroupEditorTest, RenamingWhileRemovingAMember)
{
  Person("x", {{"nickname", "x"}, {"group", "A,home"}});
  Person("y", {{"nickname", "y"}, {"group", "A"}});
  Load();
  Manager();
  Editor* editor = OpenGroup("A");
  EXPECT_EQ("x,y", Members(editor));
  editor->Lock();
  EXPECT_STREQ("Edit Group", editor->Title());
  // Filling the list from an existing group must not count as an edit.
  EXPECT_FALSE(editor->liste_membres->modifie);
  editor->liste_membres->Select(1, false);
  editor->Unlock();
  Post(editor, 'suad');
  Name(editor, "B");
  ASSERT_TRUE(Confirm(editor));
  // x had "A,home": the old name is taken out and the new one appended, giving "home,B" rather
  // than "B,home".
  EXPECT_EQ("home,B", Attr("x", "META:group"));
  // A was y's only group, so the attribute itself goes instead of staying as an empty string.
  EXPECT_EQ("<missing>", Attr("y", "META:group"));
  // Confirm waits only for the editor to go; the manager has to catch up before the notices and
  // its rows are read.
  ASSERT_TRUE(SyncLooper(fManager));
  std::vector<BMessage> notices = fNotices->Messages();
  ASSERT_EQ(1u, notices.size());
  EXPECT_EQ("A", Field(notices[0], "ancien_nom"));
  EXPECT_EQ("B", Field(notices[0], "nouveau_nom"));
  // 0 goes with a change to an existing group; a new group gives 1, as the next test shows.
  EXPECT_EQ(0, Number(notices[0], "etat"));
  // The index follows the files.
  int32 at = liste_adresse->recherche_people("x", true);
  // A negative index means not found, and the next line would use it, hence the assert.
  ASSERT_GE(at, 0);
  EXPECT_STREQ("home,B", liste_adresse->retourne(at)->groupes.Text());
  fManager->Lock();
  bool shown = false;
  for (int32 i = 0; i < fManager->vue_contacts->CountItems(); i++)
    shown = shown || (fManager->vue_contacts->Row(i)->type == 1 && fManager->vue_contacts->Row(i)->nom == "B");
  fManager->Unlock();
  EXPECT_TRUE(shown);
}

TEST_F(GroupEditorTest, EditingAddsToOtherGroupsAndNewGroupsStartLists)
{
  Person("x", {{"nickname", "x"}, {"group", "A"}});
  Person("y", {{"nickname", "y"}, {"group", "A"}});
  entry_ref z = Person("z", {{"nickname", "z"}, {"group", "C"}});
  entry_ref p = Person("p", {{"nickname", "p"}});
  entry_ref q = Person("q", {{"nickname", "q"}});
  Load();
  Manager();
  Editor* editor = OpenGroup("A");
  editor->Lock();
  editor->liste_membres->Select(1, false);
  editor->Unlock();
  Post(editor, 'suad');
  Drop(editor, {z});
  ASSERT_TRUE(Confirm(editor));
  EXPECT_EQ("A", Attr("x", "META:group"));
  EXPECT_EQ("<missing>", Attr("y", "META:group"));
  // Joining A keeps z's earlier group: the name is appended to "C".
  EXPECT_EQ("C,A", Attr("z", "META:group"));

  Editor* fresh = OpenNew();
  Drop(fresh, {p, q});
  Name(fresh, "F");
  ASSERT_TRUE(Confirm(fresh));
  EXPECT_EQ("F", Attr("p", "META:group"));
  EXPECT_EQ("F", Attr("q", "META:group"));
  ASSERT_TRUE(SyncLooper(fManager));
  std::vector<BMessage> notices = fNotices->Messages();
  // One notice per commit: the first is from editing A, the second from creating F, which has no
  // old name.
  ASSERT_EQ(2u, notices.size());
  EXPECT_EQ("", Field(notices[1], "ancien_nom"));
  EXPECT_EQ("F", Field(notices[1], "nouveau_nom"));
  EXPECT_EQ(1, Number(notices[1], "etat"));
}

TEST_F(GroupEditorTest, RefusedNamesKeepTheEditsAndTheCloseBoxAsks)
{
  entry_ref a = Person("a", {{"nickname", "a"}});
  Load();
  Manager();
  Editor* editor = OpenNew();
  Drop(editor, {a});
  // An empty name: nothing happens, the edits stay marked.
  Post(editor, 'okad');
  editor->Lock();
  EXPECT_TRUE(editor->liste_membres->modifie);
  editor->Unlock();
  // A pasted comma or slash would split the name or make a path.
  for (const char* bad : {"a,b", "a/b"}) {
    Name(editor, bad);
    {
      // The expected answer is in place before the commit is posted, since the alert comes up
      // while that message is handled.
      AlertScript alerts;
      alerts.Expect("Invalid group name", 0);
      Post(editor, 'okad');
    }
    // A refused name must stop the commit before any member's file is written.
    EXPECT_EQ("<missing>", Attr("a", "META:group")) << bad;
  }
  // The close box asks; "No" keeps the editor, "Yes" drops the edits.
  {
    AlertScript alerts;
    alerts.Expect("modified", 0);
    Post(editor, B_QUIT_REQUESTED);
  }
  editor->Lock();
  EXPECT_FALSE(editor->IsHidden());
  editor->Unlock();
  {
    AlertScript alerts;
    alerts.Expect("modified", 1);
    BMessenger messenger(editor);
    // "Yes" ends the window, so this waits on the messenger as Confirm does.
    editor->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }, 3000000));
  }

  // Loaded without change, the close box closes at once.
  Person("b", {{"nickname", "b"}, {"group", "G"}});
  Editor* loaded = OpenGroup("G");
  {
    AlertScript alerts;
    BMessenger messenger(loaded);
    loaded->PostMessage(B_QUIT_REQUESTED);
    EXPECT_TRUE(WaitForCondition([&] { return !messenger.IsValid(); }, 3000000));
    // Closing alone is not enough: no alert may have come up on the way.
    EXPECT_TRUE(alerts.Shown().empty());
  }
  EXPECT_TRUE(parlec_group_name_ok("Team 2"));
  EXPECT_FALSE(parlec_group_name_ok(""));
}

// The addresses sort as amy, bob, zed, which puts AB before c before ab, while by nickname ab and
// AB tie ahead of c. A comparison reading the wrong column would therefore fail. Passing false as
// the last argument reverses the sign.
TEST(GroupEditorRows, SortingComparesWithoutCaseBothWays)
{
  ParlecSaisieGroupeListItem ab(nullptr, "ab", "zed@x.org");
  ParlecSaisieGroupeListItem AB(nullptr, "AB", "amy@x.org");
  ParlecSaisieGroupeListItem c(nullptr, "c", "bob@x.org");
  EXPECT_EQ(0, compare_mail_nickname(&ab, &AB, true));
  EXPECT_LT(compare_mail_nickname(&ab, &c, true), 0);
  EXPECT_GT(compare_mail_nickname(&ab, &c, false), 0);
  EXPECT_LT(compare_mail_email(&AB, &c, true), 0);
  EXPECT_GT(compare_mail_email(&ab, &c, true), 0);
}

}  // namespace
