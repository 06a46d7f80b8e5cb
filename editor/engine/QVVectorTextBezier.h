// A text whose characters follow a Bézier path. The path is an ordinary
// Bézier path with its own paint; the text keeps its own outline and fill
// paint and a glyph source. The stroking engine places the characters along
// the path and keeps the placements (one per character and one after the
// last) in its string path, which hit tests, selections and keys read back.
#ifndef QV_VECTOR_TEXT_BEZIER_H
#define QV_VECTOR_TEXT_BEZIER_H

#include "QVTextContent.h"
#include "QVVectorBezier.h"

class QVVectorTextBezier : public QVVectorBezier, public QVTextContent {
public:
	QVVectorTextBezier();
	QVVectorTextBezier(QVMessage* archive, int32 id, QVEnvelopManager* manager);
	QVVectorTextBezier(QVPoint<double>* first, int32 id,
		QVEnvelopManager* manager);
	~QVVectorTextBezier() override;

	// Two consecutive records: the path's paint and the text fields, then
	// the glyphs' paint in the stroke and fill fields.
	void getAttributes(attributes* a) override;
	void setAttributes(attributes* a) override;
	void resetBounds() override;
	void drawIn(QVSketcher* sketcher, bool final) override;
	int Type() override;
	void ArchiveIn(QVMessage* archive) override;
	void DxfWriteTo(FILE* file, double scale, char* layer) override;
	void AIWriteTo(FILE* file, double scale, double height,
		QVPoint<double>* origin) override;

	virtual bool getSelection(QVSketcher& sketcher,
		QVList<QVPoint<double> >* list);
	virtual int bufferIndFromPoint(QVSketcher& sketcher, QVPoint<double>* p);
	virtual int selectUpToPoint(QVSketcher& sketcher, QVPoint<double>* p);
	virtual int selectAll(QVSketcher& sketcher);
	virtual void selectWordAtPoint(QVSketcher& sketcher, QVPoint<double>* p);
	virtual int setInsertPoint(QVSketcher& sketcher, QVPoint<double>* p);
	virtual void beginEdit(QVPoint<double>* p);
	virtual QVVectorEntity* endTextEdit();
	virtual void insertChar(char* ch);
	virtual bool keyStroke(QVSketcher& sketcher, char* bytes,
		uint32 modifiers);
	virtual void rawSetFont();

private:
	// The last placement index of the engine's string path, or -1.
	int32 _LastPlacement(QVSketcher& sketcher);
};

#endif
