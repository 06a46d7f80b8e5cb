// The 3D object: its archive, the off-screen rendering, the box, turning by
// dragging and the option messages.
#include "QV3DLayer.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "AppDefs.h"
#include "QV3DObject.h"
#include "QVEnvelopManager.h"
#include "QVMessage.h"
#include "QVRaster.h"
#include "QVRootServices.h"
#include "QVUndoEnvelop.h"

namespace {

// Keeps a mesh, three rotation envelopes and a bitmap holding the last rendering, which
// ComposeLayer merges without drawing the mesh again. fX, fY and fZ are the working angles: a drag
// changes them at once, while the envelopes hold the committed values that the option messages and
// box changes read back. SelfAdded prepares a layer by registering the envelopes, loading the
// working angles from them and making a first rendering. A turn in local editing runs from
// MouseDown through MouseMoved to MouseUp, which commits it for undo. fDraft lets renderings in
// between use a cheaper drawing mode.
typedef QVPoint<double> Pt;

const char* const kEnvelopNames[3] = {"Rotation 3D: X", "Rotation 3D: Y",
	"Rotation 3D: Z"};
const char* const kArchiveKeys[3] = {"QVLWL:x_Rot", "QVLWL:y_Rot",
	"QVLWL:z_Rot"};

QVRect<int32>
union_of(QVRect<int32> a, QVRect<int32> b)
{
	// An invalid rectangle counts as nothing, so its coordinates must not widen the result.
	if (!a.IsValid())
		return b;
	if (!b.IsValid())
		return a;
	return QVRect<int32>(std::min(a.left, b.left), std::min(a.top, b.top),
		std::max(a.right, b.right), std::max(a.bottom, b.bottom));
}

}	// namespace


QV3DLayer::QV3DLayer(int32 id, const char* name)
	:
	QVObjectLayer(id, name, 0),
	fRotationChanged(false),
	fDraft(false),
	fMesh(nullptr),
	fX(0),
	fY(0),
	fZ(0),
	fLastDrag(0, 0),
	fBitmap(nullptr, QV_RGBA_COLOR_SPACE),
	fEnvelopes{},
	fRenders(0)
{
	// The envelopes exist from construction on, with a zero at their first frame, because the
	// other methods use all three without a null check. They reach a manager only when the layer
	// is added.
	for (int32 i = 0; i < 3; i++) {
		fEnvelopes[i] = new QVEnvelopDouble(uint32(id), kEnvelopNames[i]);
		fEnvelopes[i]->SetValue(0.0, fEnvelopes[i]->MinFrame());
	}
}


QV3DLayer::QV3DLayer(QVMessage* archive)
	:
	QVObjectLayer(archive),
	fRotationChanged(false),
	fDraft(false),
	fMesh(nullptr),
	fX(0),
	fY(0),
	fZ(0),
	fLastDrag(0, 0),
	fBitmap(nullptr, QV_RGBA_COLOR_SPACE),
	fEnvelopes{},
	fRenders(0)
{
	int32 faces = 0;
	// The face count doubles as the sign that a mesh was archived: QV3DObject::Archive writes it
	// even for a mesh of no faces.
	if (archive != nullptr && archive->FindInt32("3D:Faces", &faces))
		fMesh = new QV3DObject(archive);
	for (int32 i = 0; i < 3; i++) {
		QVMessage item(uint32(0));
		// A rotation absent from the archive gets a fresh envelope at zero, so no slot stays null.
		if (archive != nullptr && archive->FindMessage(kArchiveKeys[i], &item))
			fEnvelopes[i] = new QVEnvelopDouble(&item, uint32(ID()));
		else {
			fEnvelopes[i] = new QVEnvelopDouble(uint32(ID()),
				kEnvelopNames[i]);
			fEnvelopes[i]->SetValue(0.0, fEnvelopes[i]->MinFrame());
		}
	}
}


QV3DLayer::~QV3DLayer()
{
	// The envelopes are the layer's: they leave the manager and go with it.
	_Register(false);
	for (QVEnvelopDouble* envelope : fEnvelopes)
		delete envelope;
	delete fMesh;
}


// Adds the envelopes to the manager or takes them out. fManager records where they are registered:
// a second add does nothing, and removal goes to that same manager without asking the parent,
// which may be gone by then.
void
QV3DLayer::_Register(bool add)
{
	if (add) {
		QVEnvelopManager* manager = Parent() != nullptr ? EnvelopManager()
			: nullptr;
		if (manager == nullptr || fManager != nullptr)
			return;
		fManager = manager;
		for (QVEnvelopDouble* envelope : fEnvelopes)
			fManager->AddEnvelop(envelope);
		return;
	}
	if (fManager == nullptr)
		return;
	for (QVEnvelopDouble* envelope : fEnvelopes)
		fManager->RemoveEnvelop(envelope);
	fManager = nullptr;
}


void
QV3DLayer::Archive(QVMessage* archive, bool deep)
{
	if (archive == nullptr)
		return;
	QVObjectLayer::Archive(archive, deep);
	// Has to follow the base's archiving, so that this class name is the one that stays.
	archive->ReplaceString("Class", "QV3DLayer");
	for (int32 i = 0; i < 3; i++) {
		QVMessage item(uint32(0));
		fEnvelopes[i]->Archive(&item);
		archive->AddMessage(kArchiveKeys[i], &item);
	}
	// Without a mesh there are no mesh items.
	if (fMesh != nullptr)
		fMesh->Archive(archive);
}


bool
QV3DLayer::InheritsFrom(const char* className)
{
	if (className == nullptr)
		return false;
	if (strcmp(className, "QV3DLayer") == 0)
		return true;
	return QVObjectLayer::InheritsFrom(className);
}


// Replaces the mesh and renders nothing. A file that Check refuses leaves the layer without a
// mesh, because the old one is deleted first; when Read fails, the new mesh object stays in place.
bool
QV3DLayer::Load(const char* path, QVPoint<int32>)
{
	delete fMesh;
	fMesh = QV3DObject::Create3DObject(path);
	if (fMesh == nullptr)
		return false;
	return fMesh->Read(path);
}


bool
QV3DLayer::Check(const char* path)
{
	return QV3DObject::Check(path);
}


// Joins the bitmap's frame with the frame the base reports for the effects, so that invalidating
// it repaints both.
QVRect<int32>
QV3DLayer::Frame()
{
	QVRect<int32> own = fBitmap.Frame();
	if (!own.IsValid())
		own = qv_empty_rect();
	const QVRect<int32> effects = QVObjectLayer::Frame();
	return effects.IsValid() ? union_of(effects, own) : own;
}


void
QV3DLayer::ComposeLayer(QVBitmap* target, QVRect<int32> rect)
{
	if (target == nullptr || IsHidden())
		return;
	const QVRect<int32> own = fBitmap.Frame();
	// The part of the request that the bitmap covers: a request of 0 to 99 against a bitmap of 50
	// to 149 gives 50 to 99. Ranges that do not meet give a left beyond the right, or a top beyond
	// the bottom.
	const QVRect<int32> area(std::max(rect.left, own.left),
		std::max(rect.top, own.top), std::min(rect.right, own.right),
		std::min(rect.bottom, own.bottom));
	if (!own.IsValid() || !area.IsValid())
		return;
	const int32 mode = MergeMethod();
	// The effects are split around the bitmap, so these three calls must keep their order for the
	// stacking to come out right.
	ComposeBeforeEffect(target, area, mode);
	target->MergeWith(&fBitmap, area, qv_composition_mode(mode), 255);
	ComposeAfterEffect(target, area, mode);
}


int32
QV3DLayer::DrawingMode() const
{
	const int32 faces = fMesh != nullptr ? fMesh->CountFaces() : 0;
	// Only draft drawing is simplified. 999 faces are still lit, 1,000 to 49,999 give mode 1, and
	// 50,000 or more give mode 2.
	if (!fDraft || faces <= 999)
		return 0;
	return faces > 49999 ? 2 : 1;
}


// Draws into a temporary raster, then hands it to fBitmap. An early return leaves the previous
// picture in place. The working angles are not touched, so callers set fX, fY and fZ themselves.
void
QV3DLayer::Render(QVRect<int32> rect, float x, float y, float z)
{
	if (!rect.IsValid())
		return;
	// Both edges belong to the rectangle: 10 to 19 is 10 pixels wide.
	const int32 width = rect.right - rect.left + 1;
	const int32 height = rect.bottom - rect.top + 1;
	// The product is taken in 64 bits because two large 32-bit sides would overflow. The limit is
	// 67,108,864 pixels, so 8192 by 8192 still passes.
	if (int64(width) * height > (int64(1) << 26))
		return;
	fRenders++;
	QVRaster raster(rect, nullptr, QV_RGBA_COLOR_SPACE, false);
	if (raster.Bits() == nullptr)
		return;
	raster.Lock();
	// Cleared first, so that without a mesh, or when no context can be made, the bitmap becomes
	// fully transparent instead of showing leftover memory.
	memset(raster.Bits(), 0, size_t(raster.BitsLength()));
	if (fMesh != nullptr && fMesh->CountVertices() > 0
		&& fMesh->CountFaces() > 0) {
		// One context per rendering, current in the calling thread only.
		std::vector<uint8> rgba(size_t(width) * height * 4, 0);
		OSMesaContext context = OSMesaCreateContext(OSMESA_RGBA, nullptr);
		if (context != nullptr && OSMesaMakeCurrent(context, rgba.data(),
				GL_UNSIGNED_BYTE, width, height)) {
			// Puts the top row first in memory, matching the raster, so the copy below needs no
			// flipping.
			OSMesaPixelStore(OSMESA_Y_UP, 0);
			const int32 mode = DrawingMode();
			if (mode == 0) {
				const float position0[4] = {0, 3, 3, 0};
				const float position1[4] = {-3, -3, 3, 0};
				const float zero[1] = {0};
				const float specular[4] = {0.25f, 0.25f, 0.25f, 1};
				const float diffuse[4] = {0.9f, 0.9f, 0.9f, 1};
				glEnable(GL_LIGHTING);
				glShadeModel(GL_SMOOTH);
				// The fourth component of 0 makes both lights directional. They are placed before
				// the rotations below, so they stay still while the mesh turns under them.
				glLightfv(GL_LIGHT0, GL_POSITION, position0);
				glLightfv(GL_LIGHT1, GL_POSITION, position1);
				glLightModelfv(GL_LIGHT_MODEL_LOCAL_VIEWER, zero);
				for (GLenum light : {GL_LIGHT0, GL_LIGHT1}) {
					glEnable(light);
					glLightfv(light, GL_SPECULAR, specular);
					glLightfv(light, GL_DIFFUSE, diffuse);
					glLightfv(light, GL_AMBIENT, diffuse);
				}
				// Without a depth test, later faces paint over earlier ones, so what is visible
				// depends on the order in which the mesh draws its faces.
				glDisable(GL_DEPTH_TEST);
				glDisable(GL_CULL_FACE);
				glCullFace(GL_BACK);
			} else {
				glDisable(GL_LIGHTING);
				glDisable(GL_POLYGON_SMOOTH);
				glDisable(GL_DEPTH_TEST);
				glDisable(GL_CULL_FACE);
				if (mode == 1)
					glCullFace(GL_BACK);
				glShadeModel(GL_FLAT);
			}
			glReadBuffer(GL_FRONT);
			glDrawBuffer(GL_FRONT);
			glClearColor(0, 0, 0, 0);
			glClear(GL_COLOR_BUFFER_BIT);
			glPushMatrix();
			glLoadIdentity();
			// Degrees for one unit of rotation, about 0.628. A value of 100 turns the mesh by
			// about 62.8 degrees, and a full turn takes about 573.
			const double unit = 2.0 * 3.141592653589793 / 10.0;
			// OpenGL applies the last rotation to the vertices first, so the mesh turns about Z,
			// then Y, then X. Swapping these calls would change how every stored combination of
			// angles looks.
			glRotatef(float(x * unit), 1, 0, 0);
			glRotatef(float(y * unit), 0, 1, 0);
			glRotatef(float(z * unit), 0, 0, 1);
			fMesh->RenderObject(mode);
			// The drawing has to be complete before the loop below reads the buffer.
			glFinish();
			glPopMatrix();
			glFlush();
			// The renderer's bytes (red, green, blue, alpha) become the
			// raster's pixel words (alpha, red, green, blue from the high
			// byte down).
			for (int32 row = 0; row < height; row++) {
				// Rows are found through BytesPerRow, since a raster row may be longer than its
				// pixels need.
				uint32* words = reinterpret_cast<uint32*>(
					static_cast<uint8*>(raster.Bits())
					+ size_t(row) * raster.BytesPerRow());
				const uint8* bytes = &rgba[size_t(row) * width * 4];
				for (int32 column = 0; column < width; column++) {
					const uint8* p = bytes + size_t(column) * 4;
					words[column] = uint32(p[3]) << 24 | uint32(p[0]) << 16
						| uint32(p[1]) << 8 | p[2];
				}
			}
		}
		if (context != nullptr) {
			// Nothing stays current in this thread once the context goes.
			OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
			OSMesaDestroyContext(context);
		}
	}
	fBitmap.SetRaster(&raster, rect);
	raster.Unlock();
}


// The layer's box in whole pixels, from its centre and two opposite corner vectors. The casts drop
// the fraction: a centre of 50.5 with a vector of -20 gives 30.
QVRect<int32>
QV3DLayer::_BoxRect()
{
	const Pt p = Center();
	const Pt lt = LeftTopVector();
	const Pt rb = RightBottomVector();
	return QVRect<int32>(int32(p.x + lt.x), int32(p.y + lt.y),
		int32(p.x + rb.x), int32(p.y + rb.y));
}


// Draws with the working angles, committed or not, which is what lets a drag show before the
// envelopes change. The frame is asked for after rendering because Render may have given the
// bitmap a new one.
void
QV3DLayer::_RenderAndInvalidate()
{
	Render(_BoxRect(), fX, fY, fZ);
	const QVRect<int32> frame = Frame();
	if (frame.IsValid())
		InvalidateLayer(frame, true, nullptr);
}


// Writes the working angles to the envelopes without an undo step. Without this, the next box
// change would load the old envelope values and lose the turn.
void
QV3DLayer::_CommitRotations()
{
	fEnvelopes[0]->SetValue(double(fX));
	fEnvelopes[1]->SetValue(double(fY));
	fEnvelopes[2]->SetValue(double(fZ));
}


void
QV3DLayer::_CommitTurn()
{
	// All three modifications must be open before the values are written, so that each envelope
	// can tell what changed.
	for (QVEnvelop* envelope : fEnvelopes)
		envelope->BeginModification();
	_CommitRotations();
	QVRootServices* root = QVRootServices::Of(this);
	QVUndoEnvelopModification* last = nullptr;
	for (QVEnvelop* envelope : fEnvelopes) {
		QVUndoEnvelopModification* step = envelope->EndModification();
		if (step == nullptr)
			continue;
		// With no root services there is no undo list to take the step, so it is deleted here.
		if (root == nullptr) {
			delete step;
			continue;
		}
		step->SetName("Turn");
		root->AddUndoItem(step, false);
		last = step;
	}
	// Only the last step handed over ends the group, which makes up to three envelope steps one
	// undo. If Z yields no step, the terminator falls on Y.
	if (last != nullptr)
		last->SetTerminator();
}


void
QV3DLayer::Hide(bool hidden)
{
	QVObjectLayer::Hide(hidden);
	if (Parent() != nullptr)
		Parent()->InvalidateLayer(Frame(), true, nullptr);
}


void
QV3DLayer::Lock(bool locked)
{
	QVObjectLayer::Lock(locked);
	InvalidateSelection(Frame(), true, nullptr);
}


// In local editing no knobs are added to the list, as dragging there turns the mesh instead of
// resizing its box. The two methods below follow the same rule.
QVList<QVPoint<double> >
QV3DLayer::GetKnobTab()
{
	if (ObjectMode(-1) == QV_OBJECT_LOCAL)
		return QVList<QVPoint<double> >(Pt(0, 0), 16);
	return QVObjectLayer::GetKnobTab();
}


QVList<QVPoint<double> >
QV3DLayer::GetSelectedKnobTab()
{
	if (ObjectMode(-1) == QV_OBJECT_LOCAL)
		return QVList<QVPoint<double> >(Pt(0, 0), 16);
	return QVObjectLayer::GetSelectedKnobTab();
}


QVList<QVPoint<double> >
QV3DLayer::GetHandleTab()
{
	if (ObjectMode(-1) == QV_OBJECT_LOCAL)
		return QVList<QVPoint<double> >(Pt(0, 0), 16);
	return QVObjectLayer::GetHandleTab();
}


// Adds no areas in any mode and does not ask the base.
QVList<QVPoint<double> >
QV3DLayer::GetSelectionAreas()
{
	return QVList<QVPoint<double> >(Pt(0, 0), 16);
}


void
QV3DLayer::MessageReceived(QVMessage* message)
{
	if (message == nullptr)
		return;
	switch (message->what) {
		case 'gOPT':
			FillWithAttributes(message);
			return;
		case 'sOPT':
			ExtractAttributes(message);
			return;
		default:
			QVObjectLayer::MessageReceived(message);
	}
}


// Reports the committed envelope values, not the working angles, so a turn must be committed
// before it shows up here. ExtractAttributes accepts only messages carrying the same "what"
// number.
void
QV3DLayer::FillWithAttributes(QVMessage* message)
{
	if (message == nullptr)
		return;
	message->AddInt32("what", 2000);
	message->AddFloat("_x_env", float(fEnvelopes[0]->Value()));
	message->AddFloat("_y_env", float(fEnvelopes[1]->Value()));
	message->AddFloat("_z_env", float(fEnvelopes[2]->Value()));
	message->AddInt32("_count_faces", fMesh != nullptr ? fMesh->CountFaces()
		: 0);
}


void
QV3DLayer::ExtractAttributes(QVMessage* message)
{
	int32 what = 0;
	if (message == nullptr || !message->FindInt32("what", &what)
		|| what != 2000) {
		return;
	}
	message->FindFloat("_x_env", &fX);
	message->FindFloat("_y_env", &fY);
	message->FindFloat("_z_env", &fZ);
	_CommitRotations();
	// Values set through the options are final, so the mesh is drawn in full.
	fDraft = false;
	_RenderAndInvalidate();
}


void
QV3DLayer::AskBoundingBox(Pt& position, Pt& leftTop, Pt& rightTop,
	Pt& rightBottom, Pt& leftBottom, Pt& rotationVector, double& rotation)
{
	const QVRect<int32> frame = fBitmap.Frame();
	if (!frame.IsValid())
		return;
	// Integer division drops a half, which SuggestBoundingBox makes good by rounding. A frame of
	// 10 to 19 gives position 14 and half width 4.5; its corners at 9.5 and 18.5 round back to 10
	// and 19.
	position = Pt((frame.left + frame.right) / 2,
		(frame.top + frame.bottom) / 2);
	const double w = (frame.right - frame.left) * 0.5;
	const double h = (frame.bottom - frame.top) * 0.5;
	leftTop = Pt(-w, -h);
	rightTop = Pt(w, -h);
	rightBottom = Pt(w, h);
	leftBottom = Pt(-w, h);
	rotationVector = Pt(0, 0);
	rotation = 0;
}


void
QV3DLayer::SuggestBoundingBox(Pt& position, Pt& leftTop, Pt& rightTop,
	Pt& rightBottom, Pt& leftBottom, Pt&, double&, bool redraw, bool)
{
	// The corners snap to whole pixels and go back to the caller relative to the position, so the
	// caller's box agrees with the pixels rendered.
	const Pt a = position + leftTop;
	const Pt b = position + rightBottom;
	const double left = std::floor(a.x + 0.5);
	const double top = std::floor(a.y + 0.5);
	const double right = std::floor(b.x + 0.5);
	const double bottom = std::floor(b.y + 0.5);
	leftTop = Pt(left, top) - position;
	rightTop = Pt(right, top) - position;
	rightBottom = Pt(right, bottom) - position;
	leftBottom = Pt(left, bottom) - position;
	const QVRect<int32> target(int32(position.x + leftTop.x),
		int32(position.y + leftTop.y), int32(position.x + rightBottom.x),
		int32(position.y + rightBottom.y));
	// Taken before anything moves, so that the invalidated area covers both the old and the new
	// place.
	const QVRect<int32> before = Frame();
	const float x = float(fEnvelopes[0]->Value());
	const float y = float(fEnvelopes[1]->Value());
	const float z = float(fEnvelopes[2]->Value());
	const QVRect<int32> own = fBitmap.Frame();
	// Rendering is skipped when size and angles match the last picture. A bitmap at 10 to 19 asked
	// to go to 15 to 24 keeps its difference of 9 and just moves by 5. An animated rotation that
	// has a new value at this frame fails the test and is rendered.
	if (!redraw && own.IsValid()
		&& target.right - target.left == own.right - own.left
		&& target.bottom - target.top == own.bottom - own.top
		&& x == fX && y == fY && z == fZ) {
		// A pure move: the rendering moves, nothing is rendered again.
		const QVPoint<int32> d(target.left - own.left,
			target.top - own.top);
		fBitmap.MoveTo(QVPoint<int32>(target.left, target.top));
		MoveEffectBy(d);
		InvalidateLayer(union_of(before, Frame()), true, nullptr);
		TranslateFiltersBy(d);
		return;
	}
	fX = x;
	fY = y;
	fZ = z;
	Render(target, fX, fY, fZ);
	// Has to follow Render, since the effects work from the new picture.
	ProcessEffect();
	// Makes MouseUp render once more after a resize, this time without the draft mode.
	fRotationChanged = true;
	InvalidateLayer(union_of(before, Frame()), true, nullptr);
}


bool
QV3DLayer::MouseDown(Pt point, uint32 buttons, uint32 clicks, int32 tool)
{
	// Set for both modes, because resizing the box also renders repeatedly while the mouse is
	// down.
	fDraft = true;
	if (ObjectMode(-1) != QV_OBJECT_LOCAL)
		return QVObjectLayer::MouseDown(point, buttons, clicks, tool);
	// An even click count, as in a double click, leaves local editing and draws the mesh in full.
	if (clicks % 2 == 0) {
		SetObjectMode(QV_OBJECT_IDLE, true);
		fDraft = false;
		_RenderAndInvalidate();
	}
	fLastDrag = QVPoint<int32>(int32(point.x), int32(point.y));
	return false;
}


bool
QV3DLayer::MouseMoved(Pt point, uint32 buttons, int32 tool)
{
	if (ObjectMode(-1) != QV_OBJECT_LOCAL)
		return QVObjectLayer::MouseMoved(point, buttons, tool);
	const QVPoint<int32> pixel(int32(point.x), int32(point.y));
	if (buttons == 0 || pixel == fLastDrag)
		return true;
	const float dx = float(point.x - fLastDrag.x);
	const float dy = float(point.y - fLastDrag.y);
	const uint32 keys = modifiers();
	// Shift comes first, then Control, then Command; only one of them takes effect. From pixel
	// (100, 100) to (110, 104), a plain drag adds 4 to fX and 10 to fY, while Shift takes 10 from
	// fZ.
	if ((keys & B_SHIFT_KEY) != 0)
		fZ -= dx;
	else if ((keys & B_CONTROL_KEY) != 0)
		fX += dy;
	else if ((keys & B_COMMAND_KEY) != 0)
		fY += dx;
	else {
		fX += dy;
		fY += dx;
	}
	fRotationChanged = true;
	_RenderAndInvalidate();
	fLastDrag = pixel;
	return true;
}


bool
QV3DLayer::MouseUp(Pt point, int32 tool)
{
	if (ObjectMode(-1) == QV_OBJECT_LOCAL) {
		if (fRotationChanged) {
			_CommitTurn();
			_RenderAndInvalidate();
			fRotationChanged = false;
		}
		// Sent after the commit, because the message is filled from the envelopes. It goes out
		// even when nothing was turned.
		QVMessage notice('f3HK');
		FillWithAttributes(&notice);
		ForwardMessage(this, &notice);
		return true;
	}
	const bool result = QVObjectLayer::MouseUp(point, tool);
	// Draft drawing must end before the rendering below, or a large mesh would stay simplified.
	fDraft = false;
	if (fRotationChanged) {
		_CommitRotations();
		_RenderAndInvalidate();
		fRotationChanged = false;
	}
	return result;
}


bool
QV3DLayer::KeyDown(const char* bytes, uint32 modifiers, uint32 key, int32 tool)
{
	if (ObjectMode(-1) != QV_OBJECT_LOCAL)
		return QVLayer::KeyDown(bytes, modifiers, key, tool);
	// R alone arms the reset of the rotation at its release. A menu's
	// shortcut on R (Crop's Vectorial and Bitmap are Command-R and
	// Command-Shift-R) never gets here: its release, in whatever order the
	// keys come up, leaves the rotation.
	const uint32 shortcut = B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY;
	if (bytes != nullptr && (bytes[0] == 'r' || bytes[0] == 'R')
		&& (modifiers & shortcut) == 0)
		fResetPressed = true;
	// The press stays offered on, as before.
	return QVLayer::KeyDown(bytes, modifiers, key, tool);
}


bool
QV3DLayer::KeyUp(const char* bytes, uint32 modifiers, uint32 key, int32 tool)
{
	if (ObjectMode(-1) != QV_OBJECT_LOCAL)
		return QVLayer::KeyUp(bytes, modifiers, key, tool);
	if (bytes != nullptr && (bytes[0] == 'r' || bytes[0] == 'R')) {
		// A release counts only if its press was accepted by KeyDown. The flag is cleared on each
		// R release, so one press resets at most once.
		if (fResetPressed) {
			fX = fY = fZ = 0;
			_CommitTurn();
			_RenderAndInvalidate();
		}
		fResetPressed = false;
	}
	return true;
}


void
QV3DLayer::MousePoint(Pt point, QVList<QVLayer*>* hits)
{
	if (hits == nullptr || IsHidden())
		return;
	if (ObjectMode(-1) != QV_OBJECT_LOCAL) {
		QVObjectLayer::MousePoint(point, hits);
		return;
	}
	// In local editing the whole box is a hit, edges included, so a drag may start on a
	// transparent pixel beside the mesh.
	const QVRect<int32> box = _BoxRect();
	const int32 x = int32(point.x);
	const int32 y = int32(point.y);
	if (x >= box.left && x <= box.right && y >= box.top && y <= box.bottom)
		hits->AddItem(this);
}


void
QV3DLayer::ObjectModeChanged(qv_object_mode previous)
{
	// Leaving local editing keeps angles not yet committed, without an undo step, and replaces a
	// draft picture with a full one.
	if (previous == QV_OBJECT_LOCAL) {
		fDraft = false;
		_CommitRotations();
		_RenderAndInvalidate();
	}
	QVObjectLayer::ObjectModeChanged(previous);
}


void
QV3DLayer::SelfAdded()
{
	// Registration needs a parent, so it waits until the layer is added. The envelopes then supply
	// the working angles for the first rendering.
	_Register(true);
	fX = float(fEnvelopes[0]->Value());
	fY = float(fEnvelopes[1]->Value());
	fZ = float(fEnvelopes[2]->Value());
	QVObjectLayer::SelfAdded();
	Render(_BoxRect(), fX, fY, fZ);
	ProcessEffect();
	if (ObjectMode(-1) == QV_OBJECT_CREATING)
		SetObjectMode(QV_OBJECT_IDLE, true);
}


void
QV3DLayer::SelfRemoved()
{
	// The envelopes leave the manager but are not deleted, so the layer can be added again with
	// its rotations intact.
	_Register(false);
	QVObjectLayer::SelfRemoved();
}
