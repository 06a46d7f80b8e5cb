// A filter add-on whose instantiate_filter makes no filter.
class QVGenericFilter;

extern "C" __attribute__((visibility("default"))) QVGenericFilter*
instantiate_filter()
{
	return nullptr;
}
