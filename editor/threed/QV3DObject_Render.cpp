// Drawing the mesh with OpenGL 1 immediate-mode calls.
#include "QV3DObject.h"

#include <GL/gl.h>

namespace {

// Faces without a material of their own are drawn in light grey.
QV3DMaterial
default_material()
{
	QV3DMaterial material;
	material.red = material.green = material.blue = 0.8f;
	material.diffuse = 1.0f;
	return material;
}

}	// namespace


// The face order depends on the caller's current matrices, so each call that gets past the empty
// check reads them back and sorts again; only modes 0 and 1 then use that order.
void
QV3DObject::RenderObject(int32 mode)
{
	if (fVertices.empty() || fFaces.empty())
		return;
	float modelview[16];
	float projection[16];
	glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
	glGetFloatv(GL_PROJECTION_MATRIX, projection);
	ComputeZbuf(modelview, projection);
	const QV3DMaterial fallback = default_material();
	// The range check also covers a mesh without any materials: index 0 fails 0 < 0 there and the
	// face gets the grey fallback.
	auto material_of = [&](const QV3DFace& face) -> const QV3DMaterial& {
		if (face.material >= 0 && face.material < CountMaterials())
			return fMaterials[size_t(face.material)];
		return fallback;
	};

	// All lines share one colour, so the faces are taken in list order instead of through
	// fSortOrder.
	if (mode == 2) {
		glColor3f(0, 1, 0);
		for (const QV3DFace& face : fFaces) {
			if (face.vertices.size() < 3)
				continue;
			glBegin(GL_LINE_LOOP);
			for (int32 index : face.vertices)
				glVertex3fv(VertexAt(index));
			glEnd();
		}
		return;
	}
	for (int32 f : fSortOrder) {
		const QV3DFace& face = fFaces[size_t(f)];
		if (face.vertices.size() < 3)
			continue;
		const QV3DMaterial& m = material_of(face);
		if (mode == 1) {
			glColor3f(m.red, m.green, m.blue);
			glBegin(GL_POLYGON);
			for (int32 index : face.vertices)
				glVertex3fv(VertexAt(index));
			glEnd();
			continue;
		}
		// Ambient is half the surface colour whatever its diffuse value is, so the fallback's 0.8
		// gives 0.4; the other three terms scale the colour by the material's own factors.
		const float ambient[4] = {0.5f * m.red, 0.5f * m.green,
			0.5f * m.blue, 1.0f};
		const float emission[4] = {m.red * m.luminosity,
			m.green * m.luminosity, m.blue * m.luminosity, 1.0f};
		const float diffuse[4] = {m.red * m.diffuse, m.green * m.diffuse,
			m.blue * m.diffuse, 1.0f};
		const float specular[4] = {m.red * m.specular, m.green * m.specular,
			m.blue * m.specular, 1.0f};
		glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
		glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
		glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
		glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
		glBegin(GL_POLYGON);
		// Corner normals lie face after face, three floats each: with first = 8, corner 1 starts
		// at float (8 + 1) * 3 = 27.
		const int32 first = fFirstCorner[size_t(f)];
		for (size_t k = 0; k < face.vertices.size(); k++) {
			glNormal3fv(&fCornerNormals[(size_t(first) + k) * 3]);
			glVertex3fv(VertexAt(face.vertices[k]));
		}
		glEnd();
	}
}
