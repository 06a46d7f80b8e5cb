// A loadable module for the add-on image tests: one function and one datum.
extern "C" {

__attribute__((visibility("default"))) int test_addon_answer()
{
  return 42;
}

__attribute__((visibility("default"))) int test_addon_value = 7;

}
