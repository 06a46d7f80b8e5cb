// Finding the root's services from any layer of its tree.
#include "QVRootServices.h"

#include "QVLayer.h"


QVRootServices*
QVRootServices::Of(QVLayer* layer)
{
	QVLayer* top = layer != nullptr ? layer->TopParent() : nullptr;
	return dynamic_cast<QVRootServices*>(top);
}
