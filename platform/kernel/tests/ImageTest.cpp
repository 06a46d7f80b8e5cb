// Add-on images: loading by virtual path, symbol look-up, refusals with the
// loader's reason, and release.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Errors.h"
#include "PathMapping.h"
#include "image.h"

namespace {

class ImageTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/image-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fRoot = pattern;
    PathMapping::SetRootForTesting(fRoot.c_str());
    PathMapping::Mount("/boot/addons", TEST_ADDON_FOLDER);
  }

  void TearDown() override
  {
    PathMapping::SetRootForTesting(nullptr);
    std::string command = "rm -rf '" + fRoot + "'";
    ASSERT_EQ(0, system(command.c_str()));
  }

  std::string fRoot;
};

TEST_F(ImageTest, LoadsLooksUpAndUnloads)
{
  image_id image = load_add_on("/boot/addons/TestAddOn.so");
  ASSERT_GT(image, 0) << load_add_on_error();

  void* function = nullptr;
  ASSERT_EQ(B_OK, get_image_symbol(image, "test_addon_answer", B_SYMBOL_TYPE_TEXT, &function));
  EXPECT_EQ(42, reinterpret_cast<int (*)()>(function)());
  void* data = nullptr;
  ASSERT_EQ(B_OK, get_image_symbol(image, "test_addon_value", B_SYMBOL_TYPE_DATA, &data));
  EXPECT_EQ(7, *static_cast<int*>(data));

  void* missing = &missing;
  EXPECT_EQ(B_MISSING_SYMBOL, get_image_symbol(image, "instantiate_nothing", B_SYMBOL_TYPE_TEXT,
                                               &missing));
  EXPECT_EQ(static_cast<void*>(&missing), missing) << "a failed look-up leaves the result";
  EXPECT_NE(std::string(load_add_on_error()).find("instantiate_nothing"), std::string::npos)
      << load_add_on_error();

  // Two loads of one file are two images.
  image_id again = load_add_on("/boot/addons/TestAddOn.so");
  ASSERT_GT(again, 0);
  EXPECT_NE(image, again);
  EXPECT_EQ(B_OK, unload_add_on(again));

  EXPECT_EQ(B_OK, unload_add_on(image));
  EXPECT_EQ(B_BAD_IMAGE_ID, unload_add_on(image));
  EXPECT_EQ(B_BAD_IMAGE_ID, get_image_symbol(image, "test_addon_answer", B_SYMBOL_TYPE_TEXT,
                                             &function));
}

TEST_F(ImageTest, RefusalsKeepTheReason)
{
  // Unresolved symbols are found when the module is opened.
  image_id image = load_add_on("/boot/addons/UnresolvedAddOn.so");
  EXPECT_LT(image, 0);
  EXPECT_NE(std::string(load_add_on_error()).find("test_addon_nobody_defines_this"),
            std::string::npos)
      << load_add_on_error();

  // A file that is no module.
  std::string notes = fRoot + "/notes.txt";
  FILE* text = fopen(notes.c_str(), "w");
  ASSERT_NE(text, nullptr);
  fputs("not a module\n", text);
  fclose(text);
  EXPECT_EQ(B_NOT_AN_EXECUTABLE, load_add_on(notes.c_str()));
  EXPECT_STRNE("", load_add_on_error());

  EXPECT_EQ(B_ENTRY_NOT_FOUND, load_add_on("/boot/addons/Missing.so"));
  EXPECT_EQ(B_BAD_VALUE, load_add_on(nullptr));
  EXPECT_EQ(B_BAD_VALUE, load_add_on(""));
}

TEST_F(ImageTest, PathsOutsideTheSuitesTreeAreTheRealFiles)
{
  // Only /boot is the suite's own tree: the module's real path names the
  // same file as its mounted one, and loads as a second image.
  std::string real = std::string(TEST_ADDON_FOLDER) + "/TestAddOn.so";
  image_id image = load_add_on(real.c_str());
  ASSERT_GT(image, 0) << load_add_on_error();
  EXPECT_EQ(B_OK, unload_add_on(image));
  EXPECT_EQ(B_ENTRY_NOT_FOUND, load_add_on((fRoot + "/TestAddOn.so").c_str()));
}

}  // namespace
