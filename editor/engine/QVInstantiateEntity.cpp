// The kinds' factory: the entity an archive's "object_type" names.
#include "QVVectorEntity.h"

#include "QVMessage.h"
#include "QVVectorArc.h"
#include "QVVectorBezier.h"
#include "QVVectorEllipse.h"
#include "QVVectorFreeHand.h"
#include "QVVectorPolyline.h"
#include "QVVectorRectangle.h"
#include "QVVectorRoundRect.h"
#include "QVVectorText.h"
#include "QVVectorTextBezier.h"


// Restores one entity: the stored number picks the class, the constructor gets the archive, and
// only an entity that reports itself restored is woken and handed to the caller, who then owns it.
QVVectorEntity*
QVInstantiateEntity(QVMessage* archive, int32 id, QVEnvelopManager* manager)
{
	int32 type = -1;
	if (archive == nullptr || !archive->FindInt32("object_type", &type))
		return nullptr;
	QVVectorEntity* entity = nullptr;
	switch (type) {
		case QV_ENTITY_ARC:
			entity = new QVVectorArc(archive, id, manager);
			break;
		case QV_ENTITY_BEZIER:
			entity = new QVVectorBezier(archive, id, manager);
			break;
		case QV_ENTITY_ELLIPSE:
			entity = new QVVectorEllipse(archive, id, manager);
			break;
		case QV_ENTITY_FREEHAND:
			entity = new QVVectorFreeHand(archive, id, manager);
			break;
		case QV_ENTITY_POLYLINE:
			entity = new QVVectorPolyline(archive, id, manager);
			break;
		case QV_ENTITY_RECTANGLE:
			entity = new QVVectorRectangle(archive, id, manager);
			break;
		case QV_ENTITY_ROUNDRECT:
			entity = new QVVectorRoundRect(archive, id, manager);
			break;
		case QV_ENTITY_TEXT:
			entity = new QVVectorText(archive, id, manager);
			break;
		case QV_ENTITY_TEXT_BEZIER:
			entity = new QVVectorTextBezier(archive, id, manager);
			break;
		// An unknown kind ends here, before anything has been allocated.
		default:
			return nullptr;
	}
	// A constructor cannot return a failure, so the finished object is asked, and one that was not
	// restored is deleted rather than passed on.
	if (!entity->IsRestored()) {
		delete entity;
		return nullptr;
	}
	entity->Awake();
	return entity;
}
