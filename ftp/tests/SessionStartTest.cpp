// The session start's host/path split, firewall command expansion and
// data-port bases.
#include <gtest/gtest.h>

#include "SessionStart.h"

namespace {

using session_start::ExpandFireWallCommand;
using session_start::NextPortBase;
using session_start::SplitHost;

TEST(SessionStartTest, HostFieldSplitsAtTheFirstSlash)
{
	struct Case {
		const char* field;
		const char* host;
		const char* path;  // null: no path
	};
	const Case cases[] = {
		{"files/pub/incoming", "files", "/pub/incoming"},
		{"files/", "files", "/"},
		{"files", "files", nullptr},
		{"", "", nullptr},
		{"/pub", "", "/pub"},
		{"ftp://files/x", "ftp:", "//files/x"},
		{" files /a b", " files ", "/a b"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.field);
		session_start::HostSplit split = SplitHost(c.field);
		EXPECT_EQ(c.host, split.host);
		// A null `path` in the table means no path at all, so "files" must give an empty optional
		// while "files/" gives one holding "/".
		ASSERT_EQ(c.path != nullptr, split.path.has_value());
		if (c.path != nullptr) {
			EXPECT_EQ(c.path, *split.path);
		}
	}
	EXPECT_EQ("", SplitHost(nullptr).host);
	// 300 characters on each side of the slash: both parts are cut to 255, and the path's 255
	// count its leading slash.
	session_start::HostSplit longOne = SplitHost((std::string(300, 'h') + "/" + std::string(300, 'p')).c_str());
	EXPECT_EQ(255u, longOne.host.size());
	EXPECT_EQ(255u, longOne.path->size());
}

TEST(SessionStartTest, FireWallCommandExpansion)
{
	struct Case {
		const char* pattern;
		const char* expected;
	};
	// A pair of percent signs is used up together, so "%%h" gives "%h" and not the host. An
	// unknown letter loses its percent sign, and a lone one at the end vanishes.
	const Case cases[] = {
		{"USER %u@%h:%o", "USER joe@files/pub:21"},
		{"SITE %h %o", "SITE files/pub 21"},
		{"PASS %p", "PASS secret"},
		{"100%%", "100%"},
		{"%x", "x"},
		{"end%", "end"},
		{"%%h", "%h"},
		{"", ""},
		{"%", ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.pattern);
		EXPECT_EQ(c.expected, ExpandFireWallCommand(c.pattern, "files/pub", "joe", "secret", "21"));
	}
	EXPECT_EQ("USER @:", ExpandFireWallCommand("USER %u@%h:%o", nullptr, nullptr, nullptr, nullptr));
	std::string many(600, 'x');
	// Two hosts of 600 make 1200 characters; the result stops at 1023, inside the second one.
	EXPECT_EQ(1023u, ExpandFireWallCommand("%h%h", many.c_str(), "", "", "").size());
}

TEST(SessionStartTest, PortBasesStepAndWrapBelow65536)
{
	int32 base = 5000;
	std::vector<int32> seen;
	for (int i = 0; i < 3; i++)
		seen.push_back(base = NextPortBase(base));
	EXPECT_EQ((std::vector<int32>{6000, 7000, 8000}), seen);
	// 64000 is the last base: 65000 + 999 would pass 65535, so the next step goes back to 6000.
	EXPECT_EQ(64000, NextPortBase(63000));
	EXPECT_EQ(6000, NextPortBase(64000));
	// The cycle from 6000 to 64000 has 59 bases, so 200 steps pass the wrap three times.
	for (int i = 0; i < 200; i++) {
		base = NextPortBase(base);
		ASSERT_GE(base, 6000);
		ASSERT_LE(base + 999, 65535);
	}
}

}  // namespace
