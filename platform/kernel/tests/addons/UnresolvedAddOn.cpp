// A loadable module that needs a function no library provides: the loader
// must refuse it when it is opened, not at the first call.
extern "C" int test_addon_nobody_defines_this();

extern "C" __attribute__((visibility("default"))) int test_addon_call()
{
  return test_addon_nobody_defines_this();
}
