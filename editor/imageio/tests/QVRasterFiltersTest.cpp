// The registry: its fixed handlers and quantizers, lookups and file types.
#include "ImageTestSupport.h"

#include <cstring>

#include "Node.h"
#include "NodeInfo.h"
#include "Quantizer.h"
#include "QVRasterFilters.h"
#include "QVRasterIO.h"

namespace {

// Checks the handler registry from outside: which handlers and quantizers it holds, in what order,
// how they are looked up, and how a file's type is set. The first three tests fetch the same
// shared registry through Instantiate() and compare its answers with tables written out here.
// Handler ids count up as handlers are constructed, so the numbers expected depend on nothing else
// having made a handler earlier in the process. The last test calls only a static method and reads
// the result back from the file's node.
class QVRasterFiltersTest : public ImageTest {};

}	// namespace


TEST_F(QVRasterFiltersTest, HandlersAnswerTheirFixedTable)
{
	// The registry is made first in this process: its own handlers are 1 to
	// 6, the platform's four translators 7 to 10.
	QVRasterFilters* filters = QVRasterFilters::Instantiate();
	ASSERT_NE(filters, nullptr);
	EXPECT_EQ(filters, QVRasterFilters::Instantiate());
	struct Row {
		const char* menu;
		const char* extension;
		const char* mime;
		uint32 capabilities;
		uint32 flags;
	};
	// Row order is registry order: row i must be the handler at index i with id i + 1. The
	// extension lookup relies on it too, since several extensions appear twice.
	const Row rows[] = {
		{ "Animated GIF", ".gif", "image/gif", 12, 15 },
		{ "GIF", ".gif", "image/gif", 3, 47 },
		{ "JPEG", ".jpg", "image/jpg", 3, 15 },
		{ "PNG", ".png", "image/png", 3, 15 },
		{ "Targa", ".tga", "image/x-tga", 3, 15 },
		{ "JavaScript", ".html", "text/html", 8, 15 },
		{ "PNG Images", ".png", "image/png", 2, 15 },
		{ "JPEG Images", ".jpg", "image/jpeg", 2, 15 },
		{ "Targa Images", ".tga", "image/x-targa", 2, 15 },
		{ "BMP Images", ".bmp", "image/bmp", 2, 15 },
	};
	// Fatal on a mismatch, because the loop below assumes ten handlers to match the ten rows.
	ASSERT_EQ(filters->CountFilters(), 10u);
	for (uint32 i = 0; i < 10; i++) {
		QVRasterIO* handler = filters->FilterAt(i);
		ASSERT_NE(handler, nullptr);
		SCOPED_TRACE(rows[i].menu);
		EXPECT_EQ(handler->Id(), i + 1);
		EXPECT_STREQ(handler->MenuName(), rows[i].menu);
		EXPECT_STREQ(handler->Extension(), rows[i].extension);
		EXPECT_STREQ(handler->MimeType(), rows[i].mime);
		EXPECT_EQ(handler->IsInternal(), i < 6);
		EXPECT_EQ(handler->Capabilities(), rows[i].capabilities);
		EXPECT_EQ(handler->DefaultInterfaceFlags(), rows[i].flags);
		EXPECT_EQ(filters->FilterForId(i + 1), handler);
		// Readers and writers of animations are animation handlers.
		const bool anim = (rows[i].capabilities & 12) != 0;
		// Exactly one of the two casts may succeed. For example, 12 & 12 and 8 & 12 are non-zero,
		// so GIF animation and JavaScript are animation handlers, while 3 & 12 and 2 & 12 give 0.
		EXPECT_EQ(dynamic_cast<QVRasterAnimIO*>(handler) != nullptr, anim);
		EXPECT_EQ(dynamic_cast<QVRasterStillIO*>(handler) != nullptr, !anim);
	}
	// Indexes end at 9 and ids run from 1 to 10, so these are the first values outside each range;
	// the answer is null.
	EXPECT_EQ(filters->FilterAt(10), nullptr);
	EXPECT_EQ(filters->FilterForId(0), nullptr);
	EXPECT_EQ(filters->FilterForId(11), nullptr);

	// A handler made later takes the next number.
	{
		class Later : public QVRasterStillIO {
		public:
			const char* MenuName() override { return ""; }
			const char* Extension() override { return ""; }
			const char* MimeType() override { return ""; }
			bool IsInternal() override { return false; }
			uint32 Capabilities() override { return 2; }
		} later;
		EXPECT_EQ(later.Id(), 11u);
	}
}


TEST_F(QVRasterFiltersTest, ExtensionLookup)
{
	QVRasterFilters* filters = QVRasterFilters::Instantiate();
	struct Case {
		const char* extension;
		bool found;
		uint32 id;
	};
	// The text asked for must begin a handler's extension, and the lowest id wins: ".png" gives 4,
	// not the translator's 7. ".pngx" is longer than ".png" and so begins none.
	const Case cases[] = {
		{ ".gif", true, 1 },	// the animated handler comes first
		{ ".GIF", false, 0 },	// case-sensitive
		{ "", true, 1 },		// matches the first handler
		{ ".jp", true, 3 },		// a beginning is enough
		{ ".png", true, 4 },
		{ ".tga", true, 5 },
		{ ".html", true, 6 },
		{ ".bmp", true, 10 },	// a translator's
		{ ".bm", true, 10 },
		{ ".pngx", false, 0 },
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.extension);
		// 99 is no handler's id, so finding it afterwards shows that a failed lookup leaves the
		// caller's variable untouched.
		uint32 id = 99;
		EXPECT_EQ(filters->FilterIdForExtension(c.extension, id), c.found);
		EXPECT_EQ(id, c.found ? c.id : 99u);
	}
	uint32 id = 99;
	EXPECT_FALSE(filters->FilterIdForExtension(nullptr, id));
}


TEST_F(QVRasterFiltersTest, Quantizers)
{
	QVRasterFilters* filters = QVRasterFilters::Instantiate();
	ASSERT_EQ(filters->CountQuantizers(), 3u);
	const char* names[] = { "Adaptive Reduction", "Fixed Palette Reduction",
		"Neural Network" };
	const uint32 flags[] = { 3, 2, 1 };
	for (uint32 i = 0; i < 3; i++) {
		QuantizerInfo* info = filters->QuantizerInfoAt(i);
		ASSERT_NE(info, nullptr);
		EXPECT_STREQ(info->Name(), names[i]);
		EXPECT_EQ(info->Flags(), flags[i]);
		// Looking up an entry's own id must lead back to the same object, not to an equal copy.
		EXPECT_EQ(filters->QuantizerInfoForId(uint32(info->Id())), info);
	}
	EXPECT_STREQ(filters->QuantizerInfoForId(2)->Name(), "Neural Network");
	EXPECT_EQ(filters->QuantizerInfoAt(3), nullptr);
	EXPECT_EQ(filters->QuantizerInfoForId(3), nullptr);
}


TEST_F(QVRasterFiltersTest, SetMimeType)
{
	WriteFile("/boot/home/picture", "bytes");
	auto type = [](const char* path) {
		BNode node(path);
		BNodeInfo info(&node);
		char text[B_MIME_TYPE_LENGTH];
		return info.GetType(text) == B_OK ? std::string(text)
			: std::string("<none>");
	};
	EXPECT_FALSE(QVRasterFilters::SetMimeType(nullptr, "image/png"));
	EXPECT_FALSE(QVRasterFilters::SetMimeType("/boot/home/picture", nullptr));
	EXPECT_FALSE(QVRasterFilters::SetMimeType("/boot/home/picture", ""));
	EXPECT_FALSE(QVRasterFilters::SetMimeType("/boot/home/picture",
		"image/p ng"));
	EXPECT_FALSE(QVRasterFilters::SetMimeType("/boot/home/picture",
		"/png"));
	// Must come before the successful call below: it shows that none of the refused types was
	// stored.
	EXPECT_EQ(type("/boot/home/picture"), "<none>");
	EXPECT_FALSE(QVRasterFilters::SetMimeType("/boot/home/missing",
		"image/png"));
	EXPECT_TRUE(QVRasterFilters::SetMimeType("/boot/home/picture",
		"image/png"));
	EXPECT_EQ(type("/boot/home/picture"), "image/png");
	EXPECT_EQ(ReadFile("/boot/home/picture"), "bytes");
}
