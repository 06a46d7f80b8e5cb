// The undo manager: grouping of steps, trimming to a maximum size, the redo
// history, dirty counts, the document's modified flag, and the default step
// that sends its message to a target.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Looper.h"
#include "PlatformTest.h"
#include "QVDocument.h"
#include "QVUndoItem.h"
#include "QVUndoManager.h"

namespace {

// A step that writes what happens to it into a shared log.
class LoggedStep : public QVUndoItem {
public:
	// The log is borrowed and must outlive the step, because the destructor still writes an entry
	// into it.
	LoggedStep(std::vector<std::string>* log, const std::string& name)
		: fLog(log), fName(name) {}
	~LoggedStep() override { fLog->push_back("delete " + fName); }

	const char* Name() override { return fName.c_str(); }
	void Undo() override { fLog->push_back("undo " + fName); }
	void Redo() override { fLog->push_back("redo " + fName); }

private:
	std::vector<std::string>* fLog;
	std::string fName;
};


class UndoManagerTest : public ::testing::Test {
protected:
	QVUndoManager* Manager() { return fDocument.UndoManager(); }

	void Add(const std::string& name, bool terminator)
	{
		// The manager owns the step from here on. The tests never delete one themselves, and the
		// "delete" entries show when the manager does.
		Manager()->AddUndoItem(new LoggedStep(&fLog, name), terminator);
	}

	// Swapping leaves fLog empty, so each expectation sees just what happened since the previous
	// call.
	std::vector<std::string> TakeLog()
	{
		std::vector<std::string> log;
		log.swap(fLog);
		return log;
	}

	// Lists the undo stack from the bottom up, so the oldest step comes first.
	std::vector<std::string> UndoNames()
	{
		std::vector<std::string> names;
		for (int32 i = 0; i < Manager()->UndoStackSize(); i++)
			names.push_back(Manager()->UndoNameAt(i));
		return names;
	}

	// Declared before fDocument and therefore destroyed after it: steps still held by the manager
	// write their "delete" entries here while the document goes away.
	std::vector<std::string> fLog;
	QVDocument fDocument;
};

typedef std::vector<std::string> Log;

}	// namespace


TEST_F(UndoManagerTest, GroupIsUndoneNewestFirstAndRedoneOldestFirst)
{
	// The terminator closes a group, so these three steps form one group whose last member, c,
	// carries the mark.
	Add("a", false);
	Add("b", false);
	Add("c", true);
	EXPECT_TRUE(fDocument.IsModified());
	EXPECT_FALSE(Manager()->UndoIsTerminatorAt(1));
	EXPECT_TRUE(Manager()->UndoIsTerminatorAt(2));

	// Cleared so that the check after UndoLast proves that undoing itself sets the flag again.
	fDocument.SetModified(false);
	Manager()->UndoLast();
	EXPECT_EQ(Log({ "undo c", "undo b", "undo a" }), TakeLog());
	EXPECT_TRUE(fDocument.IsModified());
	EXPECT_EQ(0, Manager()->UndoStackSize());
	ASSERT_EQ(3, Manager()->RedoStackSize());
	// The step undone first lies at the bottom of the redo stack and keeps its terminator mark.
	// Redo therefore takes a, then b, and stops after c.
	EXPECT_STREQ("c", Manager()->RedoNameAt(0));
	EXPECT_TRUE(Manager()->RedoIsTerminatorAt(0));

	fDocument.SetModified(false);
	Manager()->RedoLast();
	EXPECT_EQ(Log({ "redo a", "redo b", "redo c" }), TakeLog());
	EXPECT_TRUE(fDocument.IsModified());
	EXPECT_EQ(Log({ "a", "b", "c" }), UndoNames());
	EXPECT_TRUE(Manager()->UndoIsTerminatorAt(2));
	EXPECT_EQ(0, Manager()->RedoStackSize());
}


TEST_F(UndoManagerTest, RedoMovesOneGroupAtATime)
{
	Add("a", true);
	Add("b", false);
	Add("c", true);
	// After both undos the redo stack holds c, b, a from the bottom up. The first redo stops at a,
	// which is a terminator; the second takes b and runs on to c.
	Manager()->UndoLast();
	Manager()->UndoLast();
	TakeLog();
	Manager()->RedoLast();
	EXPECT_EQ(Log({ "redo a" }), TakeLog());
	Manager()->RedoLast();
	EXPECT_EQ(Log({ "redo b", "redo c" }), TakeLog());
}


TEST_F(UndoManagerTest, OpenGroupIsUndoneDownToThePreviousTerminator)
{
	Add("a", true);
	Add("b", false);
	Add("c", false);
	// The top step c is no terminator, yet the undo still takes it and goes on to b. It stops
	// before a, whose mark closes the earlier group.
	Manager()->UndoLast();
	EXPECT_EQ(Log({ "undo c", "undo b" }), TakeLog());
	EXPECT_EQ(Log({ "a" }), UndoNames());
	// The open run has no terminator: redo takes the whole redo stack.
	Manager()->RedoLast();
	EXPECT_EQ(Log({ "redo b", "redo c" }), TakeLog());
}


TEST_F(UndoManagerTest, NewStepVoidsTheRedoHistory)
{
	Add("a", true);
	Add("b", true);
	Manager()->UndoLast();
	TakeLog();
	// Step b sits on the redo stack at this point. Adding c deletes it without calling its Undo or
	// Redo again.
	Add("c", true);
	EXPECT_EQ(Log({ "delete b" }), TakeLog());
	EXPECT_FALSE(Manager()->HasRedoStackItem());
	EXPECT_EQ(Log({ "a", "c" }), UndoNames());
}


TEST_F(UndoManagerTest, MaximumSizeTrimsWholeGroups)
{
	// With a limit of 3, adding d finds a, b and c in place. Dropping a alone would leave half a
	// group, so b goes too and two steps remain. Step e then fills the stack to 3, and f pushes
	// out the single-step group c.
	Manager()->SetUndoStackMaxSize(3);
	Add("a", false);
	Add("b", true);
	Add("c", true);
	Add("d", true);
	// The two-item group at the bottom goes as a whole.
	EXPECT_EQ(Log({ "delete a", "delete b" }), TakeLog());
	EXPECT_EQ(Log({ "c", "d" }), UndoNames());
	Add("e", true);
	Add("f", true);
	EXPECT_EQ(Log({ "delete c" }), TakeLog());
	EXPECT_EQ(Log({ "d", "e", "f" }), UndoNames());
}


TEST_F(UndoManagerTest, FullStackOfOneOpenRunIsDroppedWhole)
{
	// When c arrives the stack is full with a and b, and neither is a terminator. The trim finds
	// no group end to stop at and empties the stack before c goes in.
	Manager()->SetUndoStackMaxSize(2);
	Add("a", false);
	Add("b", false);
	Add("c", true);
	EXPECT_EQ(Log({ "delete a", "delete b" }), TakeLog());
	EXPECT_EQ(Log({ "c" }), UndoNames());
}


TEST_F(UndoManagerTest, LoweringTheMaximumTrimsAtOnce)
{
	for (const char* name : { "a", "b", "c", "d", "e" })
		Add(name, true);
	// Zero and negative limits are ignored: all five steps stay.
	Manager()->SetUndoStackMaxSize(0);
	Manager()->SetUndoStackMaxSize(-4);
	EXPECT_EQ(5, Manager()->UndoStackSize());
	// Taken as a baseline because the five additions have already raised the count. The trim from
	// 5 steps to 2 then adds 3, one for each single-step group removed.
	const int32 dirty = Manager()->UndoDirtyCount();
	Manager()->SetUndoStackMaxSize(2);
	EXPECT_EQ(Log({ "delete a", "delete b", "delete c" }), TakeLog());
	EXPECT_EQ(dirty + 3, Manager()->UndoDirtyCount());
	EXPECT_EQ(2, Manager()->UndoStackMaxSize());
}


TEST_F(UndoManagerTest, DisablingEmptiesRedoButKeepsRecording)
{
	Add("a", true);
	Add("b", true);
	Manager()->UndoLast();
	TakeLog();
	// Disabling deletes the undone step b at once but leaves a on the undo stack. A step added
	// while disabled is still recorded, which gives a and c.
	Manager()->SetEnabled(false);
	EXPECT_FALSE(Manager()->IsEnabled());
	EXPECT_EQ(Log({ "delete b" }), TakeLog());
	Add("c", true);
	EXPECT_EQ(2, Manager()->UndoStackSize());
}


TEST_F(UndoManagerTest, DirtyCountsAndEmptyStacks)
{
	EXPECT_EQ(0, Manager()->UndoDirtyCount());
	EXPECT_EQ(0, Manager()->RedoDirtyCount());
	// Nothing to undo: no item moves and the flag stays, the counts rise.
	Manager()->UndoLast();
	EXPECT_FALSE(fDocument.IsModified());
	EXPECT_EQ(1, Manager()->UndoDirtyCount());
	EXPECT_EQ(1, Manager()->RedoDirtyCount());
	// An empty redo raises the redo count alone, whereas the empty undo above raised both.
	Manager()->RedoLast();
	EXPECT_FALSE(fDocument.IsModified());
	EXPECT_EQ(1, Manager()->UndoDirtyCount());
	EXPECT_EQ(2, Manager()->RedoDirtyCount());

	// Adding: +1 undo, +1 redo for the emptied redo stack.
	Add("a", false);
	// Two additions take the counts from 1 and 2 to 3 and 4.
	Add("b", true);
	EXPECT_EQ(3, Manager()->UndoDirtyCount());
	EXPECT_EQ(4, Manager()->RedoDirtyCount());
	// Redo counts once per item moved back.
	Manager()->UndoLast();
	// The undo and redo pair moves the counts from 3 and 4 to 6 and 6. That fits one on both sides
	// for the undo, then two on the undo side for the two steps and one on the redo side.
	Manager()->RedoLast();
	EXPECT_EQ(6, Manager()->UndoDirtyCount());
	EXPECT_EQ(6, Manager()->RedoDirtyCount());

	// A null step is ignored and leaves the counts alone.
	Manager()->AddUndoItem(nullptr, true);
	EXPECT_EQ(6, Manager()->UndoDirtyCount());
	TakeLog();

	// Purging deletes from the newest step down and raises both counts by one, although two steps
	// go.
	Manager()->Purge();
	EXPECT_EQ(Log({ "delete b", "delete a" }), TakeLog());
	EXPECT_EQ(7, Manager()->UndoDirtyCount());
	EXPECT_EQ(7, Manager()->RedoDirtyCount());
}


TEST_F(UndoManagerTest, IndexesOutsideTheStacks)
{
	Add("a", true);
	// With one step on the stack, index 0 is the sole valid one. Both neighbours must give a null
	// name and no terminator, and on the empty redo stack index 0 is already outside.
	EXPECT_EQ(nullptr, Manager()->UndoNameAt(-1));
	EXPECT_EQ(nullptr, Manager()->UndoNameAt(1));
	EXPECT_FALSE(Manager()->UndoIsTerminatorAt(-1));
	EXPECT_FALSE(Manager()->UndoIsTerminatorAt(1));
	EXPECT_EQ(nullptr, Manager()->RedoNameAt(0));
	EXPECT_FALSE(Manager()->RedoIsTerminatorAt(0));
}


TEST_F(UndoManagerTest, ManagerDeletesItsStepsWithTheDocument)
{
	// A log outside the inner block, so that it can still be read after the document has been
	// destroyed.
	std::vector<std::string> log;
	{
		QVDocument document;
		document.AddUndoItem(new LoggedStep(&log, "a"), true);
		document.AddUndoItem(new LoggedStep(&log, "b"), true);
		document.UndoManager()->UndoLast();
	}
	// The undone step b, on the redo stack, is deleted before a, which is still on the undo stack.
	EXPECT_EQ(Log({ "undo b", "delete b", "delete a" }), log);
}


// A document that writes the undo manager's group calls into the log its
// steps write into.
class GroupLoggingDocument : public QVDocument {
public:
	explicit GroupLoggingDocument(std::vector<std::string>* log) : fLog(log) {}
	void UndoGroupStarting() override { fLog->push_back("group starts"); }
	void UndoGroupEnded() override { fLog->push_back("group ends"); }

private:
	std::vector<std::string>* fLog;
};


TEST(UndoGroupTest, EachGroupRunsBetweenTheDocumentsGroupCalls)
{
	// Declared before the document because steps left in the manager write into it when the
	// document is destroyed.
	std::vector<std::string> log;
	GroupLoggingDocument document(&log);
	QVUndoManager* manager = document.UndoManager();
	// Nothing to undo or redo: no group is opened.
	manager->UndoLast();
	manager->RedoLast();
	EXPECT_TRUE(log.empty());

	document.AddUndoItem(new LoggedStep(&log, "a"), true);
	document.AddUndoItem(new LoggedStep(&log, "b"), false);
	document.AddUndoItem(new LoggedStep(&log, "c"), true);
	// The first undo takes c and b as one group and the second takes a, so two pairs of group
	// calls are expected around three undone steps.
	manager->UndoLast();
	manager->UndoLast();
	EXPECT_EQ(Log({ "group starts", "undo c", "undo b", "group ends",
		"group starts", "undo a", "group ends" }), log);
	log.clear();
	manager->RedoLast();
	manager->RedoLast();
	EXPECT_EQ(Log({ "group starts", "redo a", "group ends",
		"group starts", "redo b", "redo c", "group ends" }), log);
	log.clear();
}


TEST(UndoItemTest, NamedBasesAndStoredMessages)
{
	QVUndoCreate create;
	QVUndoDelete deleted;
	QVUndoModify modify;
	EXPECT_STREQ("New Item", create.Name());
	EXPECT_STREQ("Item Deleted", deleted.Name());
	EXPECT_STREQ("Item Modified", modify.Name());

	BMessage message('undo');
	message.AddInt32("field", 4);
	modify.SetUndoMessage(&message);
	EXPECT_EQ(uint32('undo'), modify.UndoCommand());
	EXPECT_TRUE(modify.UndoMessage()->HasInt32("field"));
	// Setting a bare command replaces the whole stored message, so the field added to the earlier
	// one is gone.
	modify.SetUndoMessage(uint32('new '));
	EXPECT_EQ(uint32('new '), modify.UndoCommand());
	EXPECT_FALSE(modify.UndoMessage()->HasInt32("field"));
	// No redo message has been set on this item, and its command reads as 0.
	EXPECT_EQ(0u, modify.RedoCommand());
	EXPECT_FALSE(modify.IsTerminator());
	modify.SetTerminator();
	EXPECT_TRUE(modify.IsTerminator());
	// Without a target nothing is sent.
	modify.Undo();
}


class UndoTargetTest : public PlatformTest {};


TEST_F(UndoTargetTest, DefaultUndoSendsACopyNamingTheItem)
{
	// Allocated with new because Quit() deletes the looper.
	BLooper* looper = new BLooper("undo target");
	MessageCatcher* catcher = new MessageCatcher();
	looper->AddHandler(catcher);
	looper->SetPreferredHandler(catcher);
	looper->Run();

	QVUndoModify item;
	item.SetUndoMessage(uint32('UNDO'));
	item.SetRedoMessage(uint32('REDO'));
	item.UndoMessage()->AddString("what", "undo");
	item.SetTarget(catcher, looper);
	item.Undo();
	// The looper alone: its preferred handler takes it.
	item.SetTarget(nullptr, looper);
	item.Redo();

	const std::vector<BMessage> messages = catcher->Messages();
	ASSERT_EQ(2u, messages.size());
	EXPECT_EQ(uint32('REDO'), messages[1].what);
	// The undo was sent first and must arrive first, even though the two sends name their target
	// differently.
	EXPECT_EQ(uint32('UNDO'), messages[0].what);
	void* pointer = nullptr;
	// The sent message carries the address of the item, so a receiver can tell which step it came
	// from.
	EXPECT_EQ(B_OK, messages[0].FindPointer("qv:undoitem", &pointer));
	EXPECT_EQ(&item, pointer);
	// The stored message is unchanged.
	EXPECT_FALSE(item.UndoMessage()->HasPointer("qv:undoitem"));

	// Quit() requires the looper to be locked by the caller. It ends the loop and deletes the
	// looper, so no delete follows.
	looper->Lock();
	looper->Quit();
}
