// vandoral-demo: exercises the base library from the command line. Each
// argument is evaluated as an expression; without arguments a few samples
// are. Then it shows a colour conversion, a transform, UTF-8 string
// operations and a message that is flattened and read back.
#include <cstdio>
#include <vector>

#include "QVColor.h"
#include "QVEvaluate.h"
#include "QVNumeric.h"
#include "QVPoint.h"
#include "QVRect.h"
#include "QVTransform.h"
#include "UTFString.h"
#ifdef DEMO_WITH_MESSAGE
#include "QVMessage.h"
#endif

namespace {

// Runs a fixed series of small demonstrations of the base library and prints each result to
// standard output. Only the expressions depend on the command line; the other sections use
// built-in values. The sections share no state, so their order matters only for the output. The
// message section is compiled in only when DEMO_WITH_MESSAGE is defined.
void
ShowExpressions(int argc, char** argv)
{
	static const char* const kSamples[] = {
		"2+3*4", "(2+3)*4", "2^3^2", "-(2)^2", "sin(PI/2) + sqrt(16)", "1/0",
	};
	// Holds borrowed pointers, either into argv after the program name or into the static samples.
	std::vector<const char*> expressions;
	if (argc > 1)
		expressions.assign(argv + 1, argv + argc);
	else
		expressions.assign(std::begin(kSamples), std::end(kSamples));

	std::printf("Expressions\n");
	for (const char* expression : expressions) {
		double value = 0;
		// Zero means success, and value is printed only then.
		if (QV_Evaluate(expression, &value) == 0)
			std::printf("  %-24s = %.10g\n", expression, value);
		else
			std::printf("  %-24s : not a valid expression\n", expression);
	}
	std::printf("  snapping 2.6 to steps of 0.5 gives %g\n",
		QV_FloatModula(2.6f, 0.5f));
}

void
ShowColour()
{
	qv_color orange(255, 128, 0, 255);
	std::printf("\nColour\n");
	std::printf("  RGBA %3d %3d %3d %3d  ->  CMYK %3d %3d %3d %3d  (ARGB 0x%08X)\n",
		orange.R(), orange.G(), orange.B(), orange.A(),
		orange.C(), orange.M(), orange.Y(), orange.K(),
		static_cast<unsigned>(orange.ARGBPixel()));
	qv_color ink;
	ink.SetCMYKA(0, 128, 255, 0, 255);
	std::printf("  CMYK %3d %3d %3d %3d  ->  RGBA %3d %3d %3d %3d\n",
		ink.C(), ink.M(), ink.Y(), ink.K(), ink.R(), ink.G(), ink.B(), ink.A());
	// Web-safe levels are multiples of 51. 25 and 26 lie on either side of 25.5, the middle
	// between 0 and 51, and 230 is just above 229.5, the middle between 204 and 255.
	qv_color web(25, 26, 230, 10);
	web.WebSafe();
	std::printf("  web-safe (25, 26, 230) is (%d, %d, %d)\n", web.R(), web.G(),
		web.B());
}

void
ShowTransform()
{
	QVTransform transform;
	transform.SetBoundingBox(QVRect<double>(0, 0, 100, 100));
	transform.SetScaling(QVPoint<double>(2, 2), QVPoint<double>(0.5, 0.5));
	transform.SetTranslation(QVPoint<double>(10, 0));
	const QVPoint<double> p(50, 50);
	const QVPoint<double> shown = transform.Org2Dsp(p);
	// Computed from the transformed point and not from p, so the printed line shows whether the
	// two directions undo each other.
	const QVPoint<double> back = transform.Dsp2Org(shown);
	std::printf("\nTransform (box 0,0,100,100; scaled 2x, moved by 10,0)\n");
	std::printf("  (%g, %g) -> (%g, %g) -> back to (%g, %g)\n", p.x, p.y,
		shown.x, shown.y, back.x, back.y);
	QVRect<int32> frame(0, 0, 639, 479);
	std::printf("  frame ");
	frame.PrintToStream();
}

void
ShowStrings()
{
	// Ten characters in twelve bytes, since é and è take two bytes each.
	UTFString text("Caf\xC3\xA9 cr\xC3\xA8me");
	std::printf("\nUTF-8 strings\n");
	std::printf("  \"%s\": %u characters, %u bytes\n", text.Buffer(),
		static_cast<unsigned>(text.Length()),
		static_cast<unsigned>(text.ByteLength()));
	// The temporary strings live until the printf call ends, so their buffers can be passed
	// directly.
	std::printf("  Left(4) \"%s\", Right(5) \"%s\", Mid(3, 3) \"%s\"\n",
		text.Left(4).Buffer(), text.Right(5).Buffer(), text.Mid(3, 3).Buffer());
	UTFString left, right;
	if (text.Split(UTFString(" "), left, right))
		std::printf("  split at the blank: \"%s\" | \"%s\"\n", left.Buffer(),
			right.Buffer());
	text.Replace(UTFString("\xC3\xA9"), UTFString("e"));
	text.ToUpper();
	std::printf("  without the first accent, upper case: \"%s\"\n",
		text.Buffer());
}

#ifdef DEMO_WITH_MESSAGE
void
ShowMessage()
{
	std::printf("\nMessage\n");
	QVMessage message(0x44454D4F);	// 'DEMO'
	message.AddString("name", "r\xC3\xA9sum\xC3\xA9");
	message.AddInt32("count", 3);
	message.AddDouble("ratio", 0.75);
	qv_color colour(10, 20, 30, 255);
	message.AddColor("colour", &colour);

	const int32 size = message.FlattenedSize();
	// A negative size would turn into a huge unsigned length, so it becomes 0.
	std::vector<uint8> flat(size > 0 ? size : 0);
	// Passed by address with the buffer's size in it; the value it holds afterwards is the length
	// given to Unflatten.
	int32 written = size;
	if (!message.Flatten(flat.data(), &written)) {
		std::printf("  flattening failed\n");
		return;
	}
	// A separate message, so the values printed below can only have come from the flat bytes.
	QVMessage copy;
	if (!copy.Unflatten(flat.data(), written)) {
		std::printf("  reading the flat form back failed\n");
		return;
	}
	// These defaults are what gets printed if a field is not found; a null name appears as "?".
	const char* name = nullptr;
	int32 count = 0;
	double ratio = 0;
	qv_color read;
	copy.FindString("name", &name);
	copy.FindInt32("count", &count);
	copy.FindDouble("ratio", &ratio);
	copy.FindColor("colour", &read);
	std::printf("  %d bytes flat; read back: name \"%s\", count %d, ratio %g,"
		" colour %s\n", static_cast<int>(written), name != nullptr ? name : "?",
		static_cast<int>(count), ratio, read == colour ? "equal" : "different");
}
#endif

}  // namespace

int
main(int argc, char** argv)
{
	ShowExpressions(argc, argv);
	ShowColour();
	ShowTransform();
	ShowStrings();
#ifdef DEMO_WITH_MESSAGE
	ShowMessage();
#endif
	return 0;
}
