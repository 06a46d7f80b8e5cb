// Monitor gamma: the look-up tables, the 'GamP' settings message and the
// settings file, including files that are not what they should be.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Errors.h"
#include "FileSizeLimit.h"
#include "PathMapping.h"
#include "QVGammaCorrection.h"
#include "QVMessage.h"
#include "TypeConstants.h"

namespace {

constexpr const char* kSettingsPath
	= "/boot/home/config/settings/Vandoral/Vellumix/monitor_gamma";

void
ExpectTable(const uint8* table, double gamma)
{
	for (int32 i = 0; i < 256; i++) {
		double value = 255.0 * std::pow(i / 255.0, 1.0 / gamma);
		ASSERT_EQ(table[i], static_cast<int>(std::min(255.0, value)))
			<< "entry " << i << " of gamma " << gamma;
	}
}

void
ExpectValues(const QVGammaCorrection& g, double red, double green,
	double blue)
{
	EXPECT_EQ(g.Red(), red);
	EXPECT_EQ(g.Green(), green);
	EXPECT_EQ(g.Blue(), blue);
	ExpectTable(g.RedTable(), red);
	ExpectTable(g.GreenTable(), green);
	ExpectTable(g.BlueTable(), blue);
}

// Each test gets a fresh virtual root in a temporary folder.
class GammaFileTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string pattern = (std::filesystem::temp_directory_path()
			/ "gamma-test-XXXXXX").string();
		std::vector<char> buffer(pattern.begin(), pattern.end());
		buffer.push_back('\0');
		ASSERT_NE(mkdtemp(buffer.data()), nullptr);
		fRoot = buffer.data();
		PathMapping::SetRootForTesting(fRoot.c_str());
	}

	void TearDown() override
	{
		PathMapping::SetRootForTesting(nullptr);
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

	// Writes raw bytes where the virtual path lies.
	void WriteRaw(const char* virtualPath, const std::string& bytes)
	{
		std::filesystem::path real = PathMapping::ToReal(
			std::string(virtualPath));
		std::filesystem::create_directories(real.parent_path());
		std::ofstream out(real, std::ios::binary | std::ios::trunc);
		out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
	}

	std::string ReadRaw(const char* virtualPath)
	{
		std::ifstream in(PathMapping::ToReal(std::string(virtualPath)),
			std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in),
			std::istreambuf_iterator<char>());
	}

	static std::string Flat(const QVMessage& message)
	{
		std::string bytes(message.FlattenedSize(), '\0');
		int32 size = 0;
		message.Flatten(&bytes[0], &size);
		bytes.resize(size);
		return bytes;
	}

	std::string fRoot;
};

}	// namespace


TEST(QVGammaCorrection, TablesFollowTheGamma)
{
	QVGammaCorrection g;
	ExpectValues(g, 1.0, 1.0, 1.0);
	for (int32 i = 0; i < 256; i++)
		ASSERT_EQ(g.RedTable()[i], i);

	g.SetRed(2.2);
	g.SetGreen(1.8);
	g.SetBlue(0.5);
	g.CreateLookUpTable();
	const struct { int index; int value; } known[] = {
		{0, 0}, {1, 20}, {64, 136}, {128, 186}, {192, 224}, {255, 255}};
	for (const auto& entry : known)
		EXPECT_EQ(g.RedTable()[entry.index], entry.value) << entry.index;
	ExpectTable(g.GreenTable(), 1.8);
	ExpectTable(g.BlueTable(), 0.5);

	// A gamma of 0 blacks out everything but full strength.
	g.SetGreen(0.0);
	g.CreateLookUpTable();
	for (int32 i = 0; i < 255; i++)
		ASSERT_EQ(g.GreenTable()[i], 0) << i;
	EXPECT_EQ(g.GreenTable()[255], 255);

	// Correct() goes through the three tables and makes the pixel opaque.
	EXPECT_EQ(g.Correct(0x00014080u), 0xFF140000u | g.BlueTable()[0x80]);
}

TEST(QVGammaCorrection, LoadsOnlyGammaMessages)
{
	QVGammaCorrection g;
	QVMessage other('Pref');
	other.AddDouble("red", 2.2);
	other.AddDouble("grn", 2.2);
	other.AddDouble("blu", 2.2);
	g.LoadFromMessage(other);
	ExpectValues(g, 1.0, 1.0, 1.0);

	QVMessage greenOnly(kQVGammaMessageWhat);
	greenOnly.AddDouble("grn", 2.2);
	g.LoadFromMessage(greenOnly);
	ExpectValues(g, 1.0, 2.2, 1.0);

	// Values stored with another type, or that are not finite numbers,
	// are passed over.
	QVMessage odd(kQVGammaMessageWhat);
	odd.AddInt32("red", 3);
	odd.AddDouble("grn", std::numeric_limits<double>::quiet_NaN());
	odd.AddDouble("blu", std::numeric_limits<double>::infinity());
	g.LoadFromMessage(odd);
	ExpectValues(g, 1.0, 2.2, 1.0);
}

TEST(QVGammaCorrection, SavesWhatItLoaded)
{
	QVGammaCorrection g;
	QVMessage in(kQVGammaMessageWhat);
	in.AddDouble("blu", 2.2);
	in.AddDouble("red", 1.8);
	in.AddDouble("grn", 2.0);
	g.LoadFromMessage(in);

	QVMessage out('junk');
	out.AddString("left over", "x");
	g.SaveToMessage(out);
	EXPECT_EQ(out.what, kQVGammaMessageWhat);
	const char* names[] = {"red", "grn", "blu"};
	const double values[] = {1.8, 2.0, 2.2};
	for (int32 i = 0; i < 3; i++) {
		char* name = nullptr;
		uint32 type = 0;
		int32 count = 0;
		ASSERT_TRUE(out.GetInfo(B_ANY_TYPE, i, &name, &type, &count));
		EXPECT_STREQ(name, names[i]);
		double value = 0;
		EXPECT_TRUE(out.FindDouble(names[i], &value));
		EXPECT_EQ(value, values[i]);
	}
	EXPECT_FALSE(out.GetInfo(B_ANY_TYPE, 3, nullptr, nullptr, nullptr));
}

TEST_F(GammaFileTest, RoundTrip)
{
	QVGammaCorrection saved;
	saved.SetRed(1.8);
	saved.SetGreen(2.0);
	saved.SetBlue(2.2);
	saved.CreateLookUpTable();
	// The folders above the file are made on the way.
	ASSERT_EQ(saved.SaveToFile(kSettingsPath), B_OK);

	// The file is exactly the flattened settings message.
	QVMessage expected;
	saved.SaveToMessage(expected);
	EXPECT_EQ(ReadRaw(kSettingsPath), Flat(expected));

	QVGammaCorrection loaded;
	ASSERT_EQ(loaded.LoadFromFile(kSettingsPath), B_OK);
	ExpectValues(loaded, 1.8, 2.0, 2.2);

	// Saving again replaces the file rather than appending to it.
	loaded.SetRed(1.0);
	ASSERT_EQ(loaded.SaveToFile(kSettingsPath), B_OK);
	QVGammaCorrection again;
	ASSERT_EQ(again.LoadFromFile(kSettingsPath), B_OK);
	ExpectValues(again, 1.0, 2.0, 2.2);
}

TEST_F(GammaFileTest, BadFilesLeaveTheGammaAlone)
{
	QVMessage good(kQVGammaMessageWhat);
	good.AddDouble("red", 2.2);
	good.AddDouble("grn", 2.2);
	good.AddDouble("blu", 2.2);
	const std::string flat = Flat(good);

	std::string corrupt = flat;
	corrupt[8] = '\x7F';	// an item count far beyond the bytes
	std::string badSize = flat;
	badSize[flat.size() - 9] = '\x40';	// the last item's size overruns

	const struct {
		const char* what;
		std::string bytes;
	} cases[] = {
		{"empty", ""},
		{"text", "red=2.2\ngrn=2.2\nblu=2.2\n"},
		{"header only", flat.substr(0, 12)},
		{"truncated", flat.substr(0, flat.size() - 3)},
		{"corrupt count", corrupt},
		{"corrupt size", badSize},
		{"too large", std::string(1 << 20, '\xFF')},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.what);
		WriteRaw(kSettingsPath, c.bytes);
		QVGammaCorrection g;
		EXPECT_NE(g.LoadFromFile(kSettingsPath), B_OK);
		ExpectValues(g, 1.0, 1.0, 1.0);
	}

	// A well-formed message of another kind is read but changes nothing.
	QVMessage other('Pref');
	other.AddDouble("red", 2.2);
	WriteRaw(kSettingsPath, Flat(other));
	QVGammaCorrection g;
	EXPECT_EQ(g.LoadFromFile(kSettingsPath), B_OK);
	ExpectValues(g, 1.0, 1.0, 1.0);

	// No file, a folder, no path.
	EXPECT_NE(g.LoadFromFile("/boot/home/config/settings/none"), B_OK);
	EXPECT_NE(g.LoadFromFile("/boot/home/config/settings"), B_OK);
	EXPECT_EQ(g.LoadFromFile(nullptr), B_BAD_VALUE);
	EXPECT_EQ(g.LoadFromFile(""), B_BAD_VALUE);
	ExpectValues(g, 1.0, 1.0, 1.0);
}

TEST_F(GammaFileTest, SaveReportsFailure)
{
	QVGammaCorrection g;
	// A file where the folder should be.
	WriteRaw("/boot/home/config/settings/Vandoral", "not a folder");
	EXPECT_NE(g.SaveToFile(kSettingsPath), B_OK);
	EXPECT_EQ(g.SaveToFile(nullptr), B_BAD_VALUE);

	// A disk that fills up halfway leaves the old settings whole.
	std::filesystem::remove(
		PathMapping::ToReal(std::string("/boot/home/config/settings/Vandoral")));
	ASSERT_EQ(g.SaveToFile(kSettingsPath), B_OK);
	const std::string before = ReadRaw(kSettingsPath);
	g.SetRed(2.5);
	{
		FileSizeLimit full(before.size() / 2);
		EXPECT_NE(g.SaveToFile(kSettingsPath), B_OK);
	}
	EXPECT_EQ(ReadRaw(kSettingsPath), before);
}
