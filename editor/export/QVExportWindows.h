// Installs the export windows and option gadgets of this library under the
// image handlers, which sit below it: after Install, a handler's ShowExport
// opens its export window and CreateView makes its options gadget.
#ifndef QV_EXPORT_INSTALL_H
#define QV_EXPORT_INSTALL_H

namespace QVExportInstall {

// Once, before the first export; later calls do nothing more.
void Install();

}	// namespace QVExportInstall

#endif
