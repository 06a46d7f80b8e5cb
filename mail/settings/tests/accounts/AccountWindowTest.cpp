// The accounts window on the headless display: the relay of the check,
// send and news requests, the buttons and the selection, reordering and
// deleting accounts, the Default radios and the flags of the rows, closing,
// the File menu, and the rows of its list.
#include <gtest/gtest.h>

#include <string.h>
#include <sys/stat.h>

#include "AccountsTest.h"
#include "EventInjector.h"
#include "Bitmap.h"
#include "InterfaceDefs.h"
#include "Menu.h"
#include "MenuItem.h"
#include "ParlecNewsWindows.h"
#include "ParlecTransportServices.h"
#include "ParlecWrappers.h"
#include "PlatformTest.h"
#include "QVListColumn.h"
#include "QVTabGroup.h"

namespace {

// Puts the highest byte of a message code first and ends the text with the fifth, zero element, so
// a failed comparison prints "clam" instead of a large number. A code with a zero byte would come
// out cut short at that byte.
std::string Code(uint32 code) {
  char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
  return text;
}

}  // namespace

// Posts the same seven requests twice, first to the hidden window and then to the shown one, and
// reads what reaches the recorder. The recorder is not emptied in between, so the second pass has
// to skip the messages of the first.
TEST_F(AccountsTest, RelaysEveryRequestToTheConnectionsLooperShownOrHidden) {
  struct Case {
    uint32 sent;
    uint32 relayed;
    // False for 'rmct' alone: its relayed form 'mext' has to arrive without the fields of the
    // request, while the other six carry them through unchanged.
    bool fields_kept;
  } const cases[] = {
      {'rmct', 'mext', false}, {'rmca', 'mexg', true}, {'rmgm', 'rmgm', true},
      {'rmsm', 'rmsm', true},  {'rngm', 'rngm', true}, {'rnca', 'rnca', true},
      {'rnsm', 'rnsm', true},
  };
  // Hidden has to come first, because nothing in the loop hides the window again once ShowWindow
  // has run.
  for (bool shown : {false, true}) {
    if (shown) ShowWindow();
    for (const Case& c : cases) {
      BMessage message(c.sent);
      message.AddString("account_name", "Work");
      message.AddInt32("extra", 7);
      window->PostMessage(&message);
    }
    // The news twins find no news account to act on and do nothing.
    for (uint32 code : {'upan', 'doan', 'moan', 'sean', 'dean', 'clan', 'sedn', 'sacn', 'cgen', 'cpun'})
      window->PostMessage(code);
    // The order of the two syncs matters. Once the window has worked through its queue, its
    // relayed messages are in the recorder's queue, and only then does waiting for the recorder
    // prove that they have all been stored.
    ASSERT_TRUE(SyncLooper(window));
    ASSERT_TRUE(SyncLooper(sRecorder));
    std::vector<BMessage> got = sRecorder->Messages();
    // Seven messages after the hidden pass and fourteen after the shown one. The exact count also
    // shows that none of the ten news codes was passed on.
    ASSERT_EQ((shown ? 2 : 1) * std::size(cases), got.size());
    for (size_t i = 0; i < std::size(cases); i++) {
      // In the shown pass the messages start at index 7, right after those of the hidden pass.
      const BMessage& m = got[(shown ? std::size(cases) : 0) + i];
      EXPECT_EQ(Code(cases[i].relayed), Code(m.what));
      const char* account = nullptr;
      int32 extra = 0;
      // Compared in both directions: a field that should be dropped but still arrives fails just
      // as a lost one does.
      EXPECT_EQ(cases[i].fields_kept, m.FindString("account_name", &account) == B_OK);
      EXPECT_EQ(cases[i].fields_kept, m.FindInt32("extra", &extra) == B_OK);
      if (cases[i].fields_kept) {
        EXPECT_STREQ("Work", account);
      }
    }
  }
  EXPECT_EQ(0, CountEditors<ParlecSaisieNewsAccountWindow>());
}

// Hands a request to accounts_relay and follows it through the window to the recorder. 'rmca' must
// come out as 'mexg', the same translation the window makes for a message posted to it directly.
TEST_F(AccountsTest, TheConnectionsLooperForwardsItsRequestsToTheWindow) {
  install_account_window();
  BMessage message('rmca');
  message.AddString("account_name", "Home");
  transport_services().accounts_relay(&message);
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_TRUE(WaitForCondition([] { return sRecorder->Messages().size() == 1; }));
  EXPECT_EQ(Code('mexg'), Code(sRecorder->Messages()[0].what));
  // install_account_window must have filled this global hook. It is cleared by hand, and the
  // transport services are reset, because both outlive the test and would otherwise still be set
  // in the next one.
  ASSERT_NE(nullptr, make_account_window);
  make_account_window = nullptr;
  reset_transport_services();
}

// A news server row's "Server Settings…" opens the editor of the account
// of that name, as Modify on the news page does; it used to note the name
// and open nothing.
TEST_F(AccountsTest, ANewsServersSettingsOpenItsAccountsEditor) {
  liste_news_accounts->Lock();
  for (const char* name : {"Usenet", "Local"}) {
    auto* record = new ParlecNewsAccountData;
    record->account_name = name;
    liste_news_accounts->AddItem(record);
  }
  // The pointer is taken under the lock and used after it. That holds because nothing below
  // removes a record from the list.
  ParlecNewsAccountData* local = liste_news_accounts->Record(1);
  liste_news_accounts->Unlock();
  install_account_window();
  // No record has this name, so the request opens nothing, and the one editor awaited below has to
  // come from the second call.
  parlec_news_account_editor("Nowhere");
  parlec_news_account_editor("Local");
  ASSERT_TRUE(WaitForCondition([&] { return CountEditors<ParlecSaisieNewsAccountWindow>() == 1; }));
  ParlecSaisieNewsAccountWindow* editor = FindWindowOf<ParlecSaisieNewsAccountWindow>();
  ASSERT_NE(nullptr, editor);
  ASSERT_TRUE(SyncLooper(editor));
  // The editor works on the list's own record, not on a copy, so the pointers have to be equal.
  // Position 1 is the index of "Local" behind "Usenet".
  Locked(editor, [&] {
    EXPECT_EQ(local, editor->record);
    EXPECT_EQ(1, editor->position);
    EXPECT_EQ(1, editor->edit);
  });
  CloseEditors();
  make_account_window = nullptr;
  reset_transport_services();
  parlec_news_account_editor.reset();
}

TEST_F(AccountsTest, ButtonsFollowTheSelection) {
  Mail("One", 1);
  Mail("Two");
  Mail("Three");
  ShowWindow();
  // Gives one digit for each button in the order Remove, Modify, Up, Down, read under the window's
  // lock. "1101" therefore means that everything but Up is enabled.
  auto states = [&] {
    std::string s;
    Locked(window, [&] {
      for (ParlecButton* b : {window->remove, window->modify, window->up, window->down})
        s += b->IsEnabled() ? '1' : '0';
    });
    return s;
  };
  EXPECT_EQ("0000", states());
  struct Case {
    // The row sent as "Value" in 'clam'. With three accounts row 0 cannot go up, row 2 cannot go
    // down and row 1 can do both, while -1 stands for no selection and turns all four buttons off.
    int32 value;
    const char* expected;
    // What last_mail_row must hold afterwards: the window remembers the row it was told, including
    // -1.
    int32 last;
  } const cases[] = {{0, "1101", 0}, {1, "1111", 1}, {2, "1110", 2}, {-1, "0000", -1}};
  for (const Case& c : cases) {
    BMessage clam('clam');
    clam.AddInt32("Value", c.value);
    window->PostMessage(&clam);
    ASSERT_TRUE(SyncLooper(window));
    EXPECT_EQ(c.expected, states()) << c.value;
    EXPECT_EQ(c.last, window->last_mail_row);
  }
  // Without "Value" nothing happens.
  BMessage clam('clam');
  clam.AddInt32("Value", 1);
  window->PostMessage(&clam);
  // This one is sent bare, after row 1 was announced. The buttons must stay at "1111" and not fall
  // back to the "0000" of an empty selection.
  Send(window, 'clam');
  EXPECT_EQ("1111", states());
  // A selection made on the list says so itself.
  Locked(window, [&] { window->liste->Select(2, true); });
  // Select makes the list post 'clam' to the window, so the buttons are right only after the
  // window has handled that message.
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ("1110", states());
  // One account: neither Up nor Down.
  liste_mail_accounts->Lock();
  // The higher index goes first. Removing index 1 before it would move "Three" down to 1 and leave
  // nothing at 2. RemoveItem only takes the record out of the list, so the test deletes it itself.
  delete static_cast<ParlecMailAccountData*>(liste_mail_accounts->RemoveItem(int32(2)));
  delete static_cast<ParlecMailAccountData*>(liste_mail_accounts->RemoveItem(int32(1)));
  liste_mail_accounts->Unlock();
  // The rows point at the records, two of which are now gone, so they have to be rebuilt before a
  // row is selected.
  window->mise_a_jour();
  Locked(window, [&] { window->liste->Select(0, true); });
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ("1100", states());
}

TEST_F(AccountsTest, UpAndDownSwapTheRecordsAndTheSelectionFollows) {
  Mail("A", 1);
  Mail("B");
  Mail("C");
  ShowWindow();
  Locked(window, [&] { window->liste->Select(1, true); });
  Send(window, 'upam');
  EXPECT_EQ((std::vector<std::string>{"B", "A", "C"}), Names());
  Locked(window, [&] { EXPECT_EQ(0, window->liste->CurrentSelection()); });
  Send(window, 'upam');  // already first
  EXPECT_EQ((std::vector<std::string>{"B", "A", "C"}), Names());
  // "B" is selected at row 0. The first move gives A, B, C and the second A, C, B, which works
  // only if the selection travels with the record: a selection left at row 0 would move "A" the
  // second time.
  Send(window, 'doam');
  Send(window, 'doam');
  EXPECT_EQ((std::vector<std::string>{"A", "C", "B"}), Names());
  // The list tells its new selection on its own.
  EXPECT_TRUE(WaitForCondition([&] {
    // The buttons change when the window handles the list's 'clam', which may come after 'doam' is
    // done. The state is therefore polled until it fits the last row: Down off, Up on.
    bool settled = false;
    Locked(window, [&] { settled = !window->down->IsEnabled() && window->up->IsEnabled(); });
    return settled;
  }));
  Locked(window, [&] {
    EXPECT_EQ(2, window->liste->CurrentSelection());
    // The rows show the new order, the default radio on the record "A".
    EXPECT_STREQ("C", window->liste->Row(1)->mail->account_name.Text());
    // "A" began in row 0, went to row 1 and is back in row 0, so the mark belongs to the record
    // and not to the position.
    EXPECT_TRUE(window->liste->Row(0)->radio->Value());
  });
  Send(window, 'doam');  // already last
  EXPECT_EQ((std::vector<std::string>{"A", "C", "B"}), Names());
}

TEST_F(AccountsTest, DeleteAsksAndKeepsADefaultAndASelection) {
  Mail("A");
  Mail("B", 1);
  Mail("C");
  Mail("D");
  ShowWindow();
  AlertScript alerts;
  // Waits until the window knows the new selection, so that the next 'deam' acts on that row. The
  // assertion inside leaves only the lambda, not the whole test.
  auto select = [&](int32 row) {
    Locked(window, [&] { window->liste->Select(row, true); });
    ASSERT_TRUE(SyncLooper(window));
  };
  // "No" keeps everything.
  select(1);
  // The answer has to be set up before 'deam' is sent, because the window asks while it handles
  // that message. Button 0 keeps the account and button 1 deletes it.
  alerts.Expect("B ?", 0);
  Send(window, 'deam');
  EXPECT_EQ(4u, Names().size());
  // Deleting the default in the middle makes the first row the default.
  alerts.Expect("B ?", 1);
  Send(window, 'deam');
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ((std::vector<std::string>{"A", "C", "D"}), Names());
  liste_mail_accounts->Lock();
  // "B" was the default at index 1. With it gone "A" takes over the mark, and "C", which moved
  // into index 1, must not inherit it.
  EXPECT_EQ(1, liste_mail_accounts->Record(0)->par_default);
  EXPECT_EQ(0, liste_mail_accounts->Record(1)->par_default);
  liste_mail_accounts->Unlock();
  Locked(window, [&] {
    EXPECT_TRUE(window->liste->Row(0)->radio->Value());
    EXPECT_EQ(1, window->liste->CurrentSelection());  // the row that took its place
  });
  // Deleting the last row selects the new last row.
  select(2);
  alerts.Expect("D ?", 1);
  Send(window, 'deam');
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ((std::vector<std::string>{"A", "C"}), Names());
  // Row 2 no longer exists once "D" is gone, so the selection falls back to row 1, now the last.
  Locked(window, [&] { EXPECT_EQ(1, window->liste->CurrentSelection()); });
  // A non-default account leaves the default alone.
  liste_mail_accounts->Lock();
  EXPECT_EQ(1, liste_mail_accounts->Record(0)->par_default);
  liste_mail_accounts->Unlock();
  // With nothing selected Delete does nothing.
  select(-1);
  // No answer is scripted for this one, since no question should be asked.
  Send(window, 'deam');
  EXPECT_EQ(2u, Names().size());
}

TEST_F(AccountsTest, RowGadgetsSetTheRecordsAndTheDefaultStaysExclusive) {
  Mail("A", 1);
  Mail("B");
  Mail("C");
  ShowWindow();
  // A click on a Default radio: the radio of the list view's children
  // switches the others off, and 'sedm' takes the marks into the records.
  EventInjector input(window);
  BPoint where;
  // The centre of the radio is read under the lock, but the click is injected after releasing it,
  // because the window needs its own lock to handle the click.
  Locked(window, [&] {
    QVRect<int32> frame = window->liste->Row(2)->radio->Frame();
    where = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  });
  input.Click(where);
  ASSERT_TRUE(input.Sync());
  // The click makes the radio send a further message to the window. The records are up to date
  // only when that one has been handled too, so the input sync alone is not enough.
  ASSERT_TRUE(SyncLooper(window));
  Locked(window, [&] {
    EXPECT_FALSE(window->liste->Row(0)->radio->Value());
    EXPECT_FALSE(window->liste->Row(1)->radio->Value());
    EXPECT_TRUE(window->liste->Row(2)->radio->Value());
  });
  liste_mail_accounts->Lock();
  EXPECT_EQ(0, liste_mail_accounts->Record(0)->par_default);
  EXPECT_EQ(0, liste_mail_accounts->Record(1)->par_default);
  EXPECT_EQ(1, liste_mail_accounts->Record(2)->par_default);
  liste_mail_accounts->Unlock();

  // The Active, Get and Put boxes of row 1.
  struct Case {
    // Serves only to name the case in a failure. The real message comes from the box that is
    // clicked.
    uint32 code;
    // Pointers to members let one loop reach a different box of the row, and the matching field of
    // the record, in each case.
    ParlecCheckBox* ParlecListItemAccount::*box;
    int8 ParlecMailAccountData::*field;
  } const cases[] = {
      {'sacm', &ParlecListItemAccount::active, &ParlecMailAccountData::active},
      {'cgem', &ParlecListItemAccount::get, &ParlecMailAccountData::get},
      {'cpum', &ParlecListItemAccount::put, &ParlecMailAccountData::put},
  };
  for (const Case& c : cases) {
    Locked(window, [&] {
      QVRect<int32> frame = (window->liste->Row(1)->*c.box)->Frame();
      where = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
    });
    input.Click(where);
    ASSERT_TRUE(input.Sync());
    ASSERT_TRUE(SyncLooper(window));
    liste_mail_accounts->Lock();
    // Only record 1 may change. Record 0 still holding 1 shows that the message named the right
    // row.
    EXPECT_EQ(0, liste_mail_accounts->Record(1)->*c.field) << Code(c.code);
    EXPECT_EQ(1, liste_mail_accounts->Record(0)->*c.field) << Code(c.code);
    liste_mail_accounts->Unlock();
  }
  // Rows are rebuilt from the records.
  window->mise_a_jour();
  Locked(window, [&] {
    // The box was switched off before the rebuild and comes back off, so its state was read from
    // the record and not reset to a default.
    EXPECT_FALSE(window->liste->Row(1)->active->Value());
    EXPECT_TRUE(window->liste->Row(0)->active->Value());
    EXPECT_TRUE(window->liste->Row(2)->radio->Value());
  });
}

TEST_F(AccountsTest, ClosingWritesTheFileForTheOwnerAndHides) {
  Mail("A", 1);
  ShowWindow();
  ASSERT_TRUE(window->Lock());
  // Called directly, so the window's lock must be held. Outside the shutdown of the program it
  // refuses to quit, saves the accounts and only hides the window.
  EXPECT_FALSE(window->QuitRequested());
  EXPECT_TRUE(window->IsHidden());
  window->Unlock();
  struct stat info;
  ASSERT_EQ(0, stat(Real("/boot/home/config/settings/Vandoral/Parlec/ParlecMultiAccounts").c_str(),
                    &info));
  // The mask drops the file type bits of st_mode, leaving read and write for the owner and nothing
  // for group or others.
  EXPECT_EQ(0600u, info.st_mode & 0777);
  // A newly made list fills itself from the stored file, so finding "A" in it proves that closing
  // wrote the accounts in a form that can be read back.
  ParlecMailAccountsList stored;
  ASSERT_EQ(1, stored.CountItems());
  EXPECT_STREQ("A", stored.Record(0)->account_name.Text());
  stored.MakeEmpty(true);
  // With this global set the same call agrees to quit. It is put back to false below, since later
  // tests expect closing to hide the window.
  on_quitte = true;
  ASSERT_TRUE(window->Lock());
  EXPECT_TRUE(window->QuitRequested());
  window->Unlock();
  on_quitte = false;
}

TEST_F(AccountsTest, FileMenuNeedsRowsAndPrintsThroughItsStandIns) {
  auto enabled = [&] {
    std::string s;
    Locked(window, [&] {
      // Runs the step that sets the items' state just before a menu opens, so the test needs no
      // real menu. The first two items follow the number of rows.
      window->MenusBeginning();
      for (int32 i = 0; i < 2; i++) s += window->file_menu->ItemAt(i)->IsEnabled() ? '1' : '0';
    });
    return s;
  };
  ShowWindow();
  EXPECT_EQ("00", enabled());
  Mail("A", 1);
  window->mise_a_jour();
  EXPECT_EQ("11", enabled());
  Send(window, 'prse');
  Send(window, 'prin');
  EXPECT_EQ((std::vector<std::string>{"PageSetup accounts", "PrintMailAccount"}),
            PrintRecord());
}

TEST_F(AccountsTest, EveryRebuildTellsTheMainWindowsHowTheCountChanged) {
  ShowWindow();
  // Showing the window already counts as one rebuild, with a change of 0. Each check waits for the
  // counter first, because the main window takes the message in its own time.
  ASSERT_TRUE(WaitForCondition([&] { return main->upac == 1; }));
  EXPECT_EQ(0, main->last_mail);
  Mail("A", 1);
  window->mise_a_jour();
  ASSERT_TRUE(WaitForCondition([&] { return main->upac == 2; }));
  EXPECT_EQ(1, main->last_mail);
  Mail("B");
  window->mise_a_jour();
  ASSERT_TRUE(WaitForCondition([&] { return main->upac == 3; }));
  Locked(window, [&] { window->liste->Select(1, true); });
  // Moving an account rebuilds the rows without changing their number, so the main windows are
  // still told, with a change of 0.
  Send(window, 'upam');
  ASSERT_TRUE(WaitForCondition([&] { return main->upac == 4; }));
  EXPECT_EQ(0, main->last_mail);
  AlertScript alerts;
  alerts.Expect("B ?", 1);
  Send(window, 'deam');
  ASSERT_TRUE(WaitForCondition([&] { return main->upac == 5; }));
  // last_mail carries the difference and not the total: one account is left, but the value is -1.
  EXPECT_EQ(-1, main->last_mail);
}

// --- The list -------------------------------------------------------------------

TEST_F(AccountsTest, RowGadgetsArePlacedByRowAndColumn) {
  Mail("A", 1);
  Mail("B");
  Mail("C");
  ShowWindow();
  Locked(window, [&] {
    ParlecAccountList* list = window->liste;
    ASSERT_EQ(5, list->CountColumns());
    // The columns therefore start at 0, 50, 200, 250 and 290, which is where the offsets of the
    // gadgets below come from.
    const int32 widths[5] = {50, 150, 50, 40, 40};
    for (int32 i = 0; i < 5; i++) {
      EXPECT_EQ(widths[i], list->ColumnAt(i)->Width());
      EXPECT_EQ(uint32(i), list->ColumnAt(i)->ID());
    }
    const QVPoint<int32> size = window->check_size;
    ASSERT_TRUE(window->size_known);
    ASSERT_GT(size.x, 0);
    const int32 w = size.x, h = size.y;
    for (int32 n = 0; n < 3; n++) {
      ParlecListItemAccount* row = list->Row(n);
      EXPECT_EQ(h + 2, row->Height());
      // The margin that centres a gadget in the 50 wide first column is used in every gadget
      // column. For w = 14 it is 18, which gives 18, 218, 268 and 308, also in the two columns
      // that are only 40 wide.
      const double xs[4] = {(50 - w) * 0.5, (50 - w) * 0.5 + 200, (50 - w) * 0.5 + 250,
                            (50 - w) * 0.5 + 290};
      QVControl* gadgets[4] = {row->radio, row->active, row->get, row->put};
      for (int32 g = 0; g < 4; g++) {
        QVRect<int32> frame = gadgets[g]->FrameLocal();
        // Odd widths leave a half pixel, which is cut off at both edges: for w = 15 the margin is
        // 17.5, so the frame runs from 17 to 32.
        EXPECT_EQ(int32(xs[g]), frame.left) << n << " " << g;
        EXPECT_EQ(int32(std::floor(xs[g] + w)), frame.right) << n << " " << g;
        // Each row is two pixels higher than its gadgets, one above and one below. For h = 14 the
        // rows are 16 high and the gadgets of row 1 run from 17 to 31.
        EXPECT_EQ(n * (h + 2) + 1, frame.top) << n;
        EXPECT_EQ((n + 1) * (h + 2) - 1, frame.bottom) << n;
      }
    }
  });
  // A later rebuild reuses the size measured once.
  QVPoint<int32> before = window->check_size;
  window->check_size = QVPoint<int32>(before.x + 4, before.y + 4);
  window->mise_a_jour();
  Locked(window, [&] {
    // The size was raised by 4 and a row adds 2, hence 6. Had the rebuild measured again, the
    // height would be before.y + 2.
    EXPECT_EQ(before.y + 6, window->liste->Row(0)->Height());
  });
}

// The list's own messages, sent to a looper of the test.
TEST_F(AccountsTest, ListTellsSelectionChangesAndTheDeleteKeyOnce) {
  Mail("A", 1);
  Mail("B");
  ShowWindow();
  // Takes the window's place as the list's target, so the list's messages can be counted without
  // the window acting on them, which for 'deam' would mean asking to delete.
  auto* recorder = new RelayRecorder;
  Locked(window, [&] { window->liste->SetTarget(recorder, nullptr); });
  EventInjector input(window);
  Locked(window, [&] {
    window->liste->MakeFocus(true);
    window->liste->Select(1, true);
    window->liste->Select(-1, true);
  });
  input.PressKey(std::string(1, char(B_DELETE)));  // no selection: an ordinary key
  // The first key must be fully handled before row 0 is selected, or it would find a selection and
  // add a third 'deam'.
  ASSERT_TRUE(input.Sync());
  Locked(window, [&] { window->liste->Select(0, true); });
  input.PressKey(std::string(1, char(B_DELETE)));
  input.PressKey(std::string(1, char(B_BACKSPACE)));
  ASSERT_TRUE(input.Sync());
  ASSERT_TRUE(SyncLooper(recorder));
  std::vector<std::string> codes;
  std::vector<int32> values;
  for (const BMessage& m : recorder->Messages()) {
    codes.push_back(Code(m.what));
    int32 value = -2;
    // Only 'clam' carries "Value", so five messages give just three numbers: 1, -1 and 0.
    if (m.FindInt32("Value", &value) == B_OK) values.push_back(value);
  }
  EXPECT_EQ((std::vector<std::string>{"clam", "clam", "clam", "deam", "deam"}), codes);
  EXPECT_EQ((std::vector<int32>{1, -1, 0}), values);
  // The list must point back at the window before the recorder quits, or it would be left with a
  // target that no longer exists. Quit needs the looper's lock and also deletes it.
  Locked(window, [&] { window->liste->SetTarget(window, nullptr); });
  if (recorder->Lock()) recorder->Quit();
}

TEST_F(AccountsTest, OnlyThePrimaryButtonSelectsARow) {
  Mail("A", 1);
  Mail("B");
  ShowWindow();
  EventInjector input(window);
  BPoint where;
  // A point 80 pixels to the right of row 1's radio lies in the name column, so the click meets
  // the row itself and not one of its gadgets.
  Locked(window, [&] {
    QVRect<int32> radio = window->liste->Row(1)->radio->Frame();
    where = BPoint(radio.right + 80, (radio.top + radio.bottom) / 2);
  });
  for (uint32 buttons : {uint32(B_SECONDARY_MOUSE_BUTTON), uint32(B_TERTIARY_MOUSE_BUTTON)}) {
    input.Click(where, buttons);
    ASSERT_TRUE(input.Sync());
    Locked(window, [&] { EXPECT_EQ(-1, window->liste->CurrentSelection()); });
  }
  input.Click(where);
  ASSERT_TRUE(input.Sync());
  Locked(window, [&] { EXPECT_EQ(1, window->liste->CurrentSelection()); });
}

TEST_F(AccountsTest, ARowWithoutARecordDrawsNoNameAndSendsNoDelete) {
  Mail("A", 1);
  ShowWindow();
  auto* recorder = new RelayRecorder;
  // A second row that has no record: its name cell stays the list's
  // background.
  Locked(window, [&] {
    // The row gets the window's own size_known and check_size, so it is laid out with the size
    // already measured for the first row.
    window->liste->AddItemQuorMail(new ParlecListItemAccount(), &window->size_known,
                                   &window->check_size);
    window->liste->RedrawSelf();
    window->UpdateIfNeeded();
    window->liste->SetTarget(recorder, nullptr);
    window->liste->MakeFocus(true);
    window->liste->Select(1, true);
  });
  EventInjector input(window);
  // The row is selected but has no record to delete, so the recorder must see only the 'clam' of
  // the selection and no 'deam'.
  input.PressKey(std::string(1, char(B_DELETE)));
  ASSERT_TRUE(input.Sync());
  ASSERT_TRUE(SyncLooper(recorder));
  std::vector<std::string> codes;
  for (const BMessage& m : recorder->Messages()) codes.push_back(Code(m.what));
  EXPECT_EQ((std::vector<std::string>{"clam"}), codes);
  Locked(window, [&] {
    // The selection is taken away and the window redrawn before the pixels are read, so the
    // highlight plays no part in the comparison.
    window->liste->Select(-1, true);
    window->UpdateIfNeeded();
    ParlecListItemAccount* row = window->liste->Row(1);
    // Row 0's radio is the reference: its right edge gives the start of the strip, and its bottom
    // plus half a row height lands inside row 1.
    QVRect<int32> name = window->liste->Row(0)->radio->Frame();
    const BBitmap* after = window->_BackingStore();
    // The name column of row 1 holds one colour only.
    const int32 y = name.bottom + row->Height() / 2;
    const uint8* bits = static_cast<const uint8*>(after->Bits());
    const int32 stride = after->BytesPerRow();
    // Pixels are four bytes wide, and lines are stepped by BytesPerRow because a bitmap line can
    // be padded. The first pixel is the reference for the 125 compared, so any drawn letter on
    // that line would differ.
    const uint32 first = *reinterpret_cast<const uint32*>(bits + y * stride + (name.right + 15) * 4);
    for (int32 x = name.right + 15; x < name.right + 140; x++)
      EXPECT_EQ(first, *reinterpret_cast<const uint32*>(bits + y * stride + x * 4)) << x;
    window->liste->SetTarget(window, nullptr);
  });
  if (recorder->Lock()) recorder->Quit();
}

// --- The news page --------------------------------------------------------------

TEST_F(AccountsTest, TheNewsPageDoesForNewsAccountsWhatTheMailPageDoes) {
  // The list owns the record once it is added. The returned pointer is kept only to recognise the
  // same record later, after it has moved.
  auto news = [](const char* name, int8 isDefault) {
    auto* record = new ParlecNewsAccountData;
    record->account_name = name;
    record->par_default = isDefault;
    liste_news_accounts->Lock();
    liste_news_accounts->AddItem(record);
    liste_news_accounts->Unlock();
    return record;
  };
  auto names = [] {
    std::vector<std::string> out;
    liste_news_accounts->Lock();
    for (int32 i = 0; i < liste_news_accounts->CountItems(); i++)
      out.push_back(liste_news_accounts->Record(i)->account_name.Text());
    liste_news_accounts->Unlock();
    return out;
  };
  auto buttons = [&] {
    std::string s;
    Locked(window, [&] {
      for (ParlecButton* b : {window->news_remove, window->news_modify, window->news_up,
                              window->news_down})
        s += b->IsEnabled() ? '1' : '0';
    });
    return s;
  };
  Mail("Mail", 1);
  news("Usenet", 0);
  ParlecNewsAccountData* local = news("Local", 1);
  news("Archive", 0);
  ShowWindow();
  Locked(window, [&] {
    window->tabs->Select(ParlecAccountWindow::kNewsPage);
    ASSERT_EQ(3, window->news_liste->CountItems());
    EXPECT_EQ(1, window->liste->CountItems());
    // The default is found by name, in its own list.
    EXPECT_TRUE(window->news_liste->Row(1)->radio->Value());
    EXPECT_TRUE(window->liste->Row(0)->radio->Value());
  });
  EXPECT_EQ("0000", buttons());
  Locked(window, [&] { window->news_liste->Select(1, true); });
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ("1111", buttons());
  // Each page remembers its own row, so a selection among the news accounts leaves the mail page
  // at -1.
  EXPECT_EQ(1, window->last_news_row);
  EXPECT_EQ(-1, window->last_mail_row);

  // Up moves the record and the selection; the mail list is untouched.
  Send(window, 'upan');
  EXPECT_EQ((std::vector<std::string>{"Local", "Usenet", "Archive"}), names());
  Locked(window, [&] { EXPECT_EQ(0, window->news_liste->CurrentSelection()); });
  EXPECT_EQ((std::vector<std::string>{"Mail"}), Names());

  // A row's Get box and Default radio reach their records.
  Locked(window, [&] {
    // SetValue stands in for a click here and the messages are posted by hand below. 'cgen' needs
    // "index" to know its row, while 'sedn' goes without one, as it takes the marks of all the
    // radios into the records.
    window->news_liste->Row(2)->get->SetValue(false);
    window->news_liste->Row(2)->radio->SetValue(true);
  });
  BMessage get('cgen');
  get.AddInt32("index", 2);
  window->PostMessage(&get);
  Send(window, 'sedn');
  liste_news_accounts->Lock();
  EXPECT_EQ(0, liste_news_accounts->Record(2)->get);
  EXPECT_EQ(1, liste_news_accounts->Record(2)->par_default);
  EXPECT_EQ(0, liste_news_accounts->Record(0)->par_default);
  liste_news_accounts->Unlock();

  // Modify opens the news editor on the selected record.
  Send(window, 'moan');
  auto* editor = FindEditor<ParlecSaisieNewsAccountWindow>();
  ASSERT_NE(nullptr, editor);
  // "Local" moved from index 1 to 0 and lost the default mark to "Archive", yet it is still the
  // selected record, and Modify goes by the selection.
  EXPECT_EQ(local, editor->record);
  EXPECT_EQ(1, editor->edit);
  CloseEditors();

  // Deleting the default account makes the first row the default.
  Locked(window, [&] { window->news_liste->Select(2, true); });
  ASSERT_TRUE(SyncLooper(window));
  AlertScript alerts;
  alerts.Expect("Archive ?", 1);
  Send(window, 'dean');
  ASSERT_TRUE(SyncLooper(window));
  EXPECT_EQ((std::vector<std::string>{"Local", "Usenet"}), names());
  liste_news_accounts->Lock();
  // "Archive" held the mark when it was deleted, so the first remaining record, "Local", gets it
  // back.
  EXPECT_EQ(1, liste_news_accounts->Record(0)->par_default);
  liste_news_accounts->Unlock();

  // The File menu and printing follow the page shown.
  Locked(window, [&] {
    window->MenusBeginning();
    EXPECT_TRUE(window->file_menu->ItemAt(1)->IsEnabled());
  });
  Send(window, 'prin');
  EXPECT_EQ((std::vector<std::string>{"PrintNewsAccount"}), PrintRecord());

  // Closing writes the news accounts as well.
  ASSERT_TRUE(window->Lock());
  EXPECT_FALSE(window->QuitRequested());
  window->Unlock();
  // Reads the news accounts back from what closing stored. They come in the order left by the move
  // and the deletion, not in the order they were added.
  ParlecNewsAccountsList stored;
  ASSERT_EQ(2, stored.CountItems());
  EXPECT_STREQ("Local", stored.Record(0)->account_name.Text());
  EXPECT_STREQ("Usenet", stored.Record(1)->account_name.Text());
  stored.MakeEmpty(true);
}

TEST_F(AccountsTest, AddNewsAccountMakesTheAccountItsServerAndItsRow) {
  ShowWindow();
  // The button of the news page, clicked.
  Locked(window, [&] { window->tabs->Select(ParlecAccountWindow::kNewsPage); });
  window->UpdateIfNeeded();
  EventInjector input(window);
  BPoint where;
  Locked(window, [&] {
    window->UpdateIfNeeded();
    QVRect<int32> frame = window->news_add->Frame();
    where = BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  });
  input.Click(where);
  ASSERT_TRUE(input.Sync());
  ASSERT_TRUE(SyncLooper(window));
  auto* editor = FindEditor<ParlecSaisieNewsAccountWindow>();
  ASSERT_NE(nullptr, editor);
  Locked(editor, [&] {
    editor->account_name->SetText("Usenet");
    editor->server->SetText("127.0.0.1", true);
  });
  // Read before 'okad' is posted. Taken later, it could already include the rebuild that the wait
  // below is looking for.
  const int before = main->upac;
  editor->PostMessage('okad');
  // The editor has to be gone first, as its work is what leads to the new row. The window is then
  // synced so that its rebuild is done before the list is checked.
  ASSERT_TRUE(EditorsGone());
  ASSERT_TRUE(SyncLooper(window));
  ASSERT_EQ(1, liste_news_accounts->CountItems());
  // The first news account becomes the default without being marked as such in the editor.
  EXPECT_EQ(1, liste_news_accounts->Record(0)->par_default);
  // Confirming the editor also has to enter a server under the account's name, which is the key
  // used to look it up here.
  ASSERT_NE(nullptr, liste_news_cache->recherche("Usenet"));
  Locked(window, [&] {
    ASSERT_EQ(1, window->news_liste->CountItems());
    EXPECT_TRUE(window->news_liste->Row(0)->radio->Value());
  });
  // The main windows hear that a news account came.
  ASSERT_TRUE(WaitForCondition([&] { return main->upac > before; }));
  EXPECT_EQ(1, main->last_news);
}
