// The text object of a vector layer: one line of UTF-8 text set from a
// baseline origin (the entity's first point) in glyph outlines, with
// animatable sizes, flips, spacing and shear and an outline and a fill paint
// of its own. Editing (insertion point, selection, keys) works on character
// indices; the buffer always holds valid UTF-8.
#ifndef QV_VECTOR_TEXT_H
#define QV_VECTOR_TEXT_H

#include "QVTextContent.h"
#include "QVVectorEntity.h"

class QVVectorText : public QVVectorEntity, public QVTextContent {
public:
	QVVectorText();
	QVVectorText(QVMessage* archive, int32 id, QVEnvelopManager* manager);
	QVVectorText(QVPoint<double>* first, int32 id, QVEnvelopManager* manager);
	~QVVectorText() override;

	int segmentGranularity() override;
	void addPoint(QVPoint<double>* p, int constrain) override;
	QVVectorEntity* endCreationWithTol(double tol) override;
	void draggingTo(QVPoint<double>* p, int constrain) override;
	void rawResize(double sx, double sy, bool keep) override;
	void getAttributes(attributes* a) override;
	void setAttributes(attributes* a) override;
	void endSelect() override;
	void resetBounds() override;
	void resetBox() override;
	void drawIn(QVSketcher* sketcher, bool final) override;
	QVVectorEntity* copy() override;
	QVVectorEntity* initCopy(QVVectorEntity* entity) override;
	int Type() override;
	void ArchiveIn(QVMessage* archive) override;
	void DxfWriteTo(FILE* file, double scale, char* layer) override;
	void AIWriteTo(FILE* file, double scale, double height,
		QVPoint<double>* origin) override;
	bool patternLock() override;

	// Editing.
	virtual void eraseFromPos(QVSketcher* sketcher, int pos,
		QVRect<double> r);
	virtual bool getSelection(QVPoint<double>* p1, QVPoint<double>* p2,
		QVPoint<double>* p3, QVPoint<double>* p4);
	virtual int bufferIndFromPoint(QVPoint<double>* p);
	virtual int selectUpToPoint(QVPoint<double>* p);
	virtual int selectAll();
	virtual void selectWordAtPoint(QVPoint<double>* p);
	virtual int setInsertPoint(QVPoint<double>* p);
	virtual void beginEdit(QVPoint<double>* p);
	virtual QVVectorEntity* endTextEdit();
	virtual void insertChar(char* ch);
	virtual void setWriteMode(bool on);
	virtual bool keyStroke(char* bytes, uint32 modifiers, int& from);
	virtual void rawSetFont();
	virtual void newStringFromSelection();
	virtual void insertString(char* s);

	int32 RedrawIndex() const { return fRedraw; }
	bool WriteMode() const { return fWriteMode; }
	QVRect<double> TextFrame() const { return fTextFrame; }

private:
	void _InitText();
	void _DropBaseFill();
	// The width of characters a to b - 1 and the height they give.
	double _Width(int32 a, int32 b);
	void _Height(int32 a, int32 b);
	void _MeasureCurrent();
	QVPoint<double> _Turn(QVPoint<double> p, double angle) const;

	char fRequestedFont[1024];
	int32 fRedraw;
	bool fWriteMode;
	bool fPendingWriteMode;
	QVRect<double> fTextFrame;
};

#endif
