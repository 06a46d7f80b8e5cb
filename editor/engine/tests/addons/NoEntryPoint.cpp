// A module that loads but exports no instantiate_filter.
extern "C" __attribute__((visibility("default"))) int
instantiate_something_else()
{
	return 1;
}
