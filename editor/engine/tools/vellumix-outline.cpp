// vellumix-outline: prints the stroke outline (and, on request, the fill
// polygon) that the stroking engine computes for one shape, stroke and dash
// set. For looking at results and for tests.
//
// Usage: vellumix-outline [options] SHAPE POINTS...
//   SHAPE: line | polygon | rect | bezier (any number of points),
//          ellipse (4 points), roundrect (4 points, then rx ry),
//          arc (3 points)
//   POINTS: x,y pairs such as 0,0 10,0
//   options: --width W   --cap-in N   --cap-out N   --join N   --miter L
//            --dash I (predefined pattern 0..6)   --dash-lengths a,b,...
//            --closed   --polygon (also print the fill polygons)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QVDash.h"
#include "QVSketcher.h"

namespace {

void
usage()
{
	std::fprintf(stderr,
		"usage: vellumix-outline [--width W] [--cap-in N] [--cap-out N]"
		" [--join N] [--miter L]\n"
		"         [--dash I | --dash-lengths a,b,...] [--closed] [--polygon]\n"
		"         line|polygon|rect|bezier|ellipse|roundrect|arc x,y ..."
		" [rx ry]\n");
}

// Succeeds when the whole text is one number: "12" passes, "12px" and the empty string do not. The
// value is written even on failure, so callers may use it after a true result and not otherwise.
bool
parse_number(const char* text, double* value)
{
	char* end = nullptr;
	*value = std::strtod(text, &end);
	return end != text && *end == '\0';
}

bool
parse_point(const char* text, QVPoint<double>* point)
{
	const char* comma = std::strchr(text, ',');
	if (comma == nullptr)
		return false;
	// Splits at the first comma, so "3,4" gives 3 and 4, while "1,2,3" fails because "2,3" is not
	// a number. The point stays untouched unless both halves parse.
	std::string x(text, comma - text);
	double px;
	double py;
	if (!parse_number(x.c_str(), &px) || !parse_number(comma + 1, &py))
		return false;
	*point = QVPoint<double>(px, py);
	return true;
}

// The lists are borrowed from the caller: they are printed and not freed.
void
print_lists(const char* label, QVList<QVList<QVPoint<double> >*>* lists)
{
	for (int32 i = 0; i < lists->CountItems(); i++) {
		QVList<QVPoint<double> >* list = lists->ItemAt(i);
		std::printf("%s %d: %d points\n", label, (int)i,
			(int)list->CountItems());
		for (int32 j = 0; j < list->CountItems(); j++) {
			QVPoint<double> p = list->ItemAt(j);
			std::printf("  %.6g %.6g\n", p.x, p.y);
		}
	}
}

}	// namespace


int
main(int argc, char** argv)
{
	double width = 2.0;
	int capIn = QV_BUTT_CAP;
	int capOut = QV_BUTT_CAP;
	int join = QV_MITER_JOIN;
	double miter = 10.0;
	int dashIndex = 0;
	std::vector<double> dashLengths;
	bool closed = false;
	bool printPolygon = false;

	int i = 1;
	// Options end at the first argument without a leading "--". One placed after the shape is read
	// as a point or number instead, and ends in the usage message.
	for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i++) {
		std::string option = argv[i];
		// An unknown option counts as taking a value too; it is turned down further on, when its
		// name matches nothing.
		bool takesValue = option != "--closed" && option != "--polygon";
		if (takesValue && i + 1 >= argc) {
			usage();
			return 2;
		}
		double value = 0;
		if (option == "--closed") {
			closed = true;
		} else if (option == "--polygon") {
			printPolygon = true;
		} else if (option == "--dash-lengths") {
			std::string list = argv[++i];
			size_t start = 0;
			// The bound includes list.size(), so a trailing comma leads to one more round with an
			// empty item, which substr allows at that position. Empty items are skipped: "4,,2,"
			// yields 4 and 2, and an empty list yields no lengths at all.
			while (start <= list.size()) {
				size_t comma = list.find(',', start);
				std::string item = list.substr(start,
					comma == std::string::npos ? std::string::npos
						: comma - start);
				double length;
				if (!item.empty()) {
					if (!parse_number(item.c_str(), &length)) {
						usage();
						return 2;
					}
					dashLengths.push_back(length);
				}
				if (comma == std::string::npos)
					break;
				start = comma + 1;
			}
		} else if (parse_number(argv[++i], &value)) {
			// The value is already parsed here. The enumeration options drop any fraction, so 1.9
			// becomes 1, and a --dash value outside 0 to 6 falls through to the usage message,
			// which keeps the index into TabDash within the predefined patterns.
			if (option == "--width")
				width = value;
			else if (option == "--cap-in")
				capIn = (int)value;
			else if (option == "--cap-out")
				capOut = (int)value;
			else if (option == "--join")
				join = (int)value;
			else if (option == "--miter")
				miter = value;
			else if (option == "--dash" && value >= 0 && value <= 6)
				dashIndex = (int)value;
			else {
				usage();
				return 2;
			}
		} else {
			usage();
			return 2;
		}
	}
	if (i >= argc) {
		usage();
		return 2;
	}
	std::string shape = argv[i++];

	// The extra parentheses are needed: without them the line would declare a function called
	// points instead of a list.
	QVList<QVPoint<double> > points((QVPoint<double>()));
	std::vector<double> numbers;
	for (; i < argc; i++) {
		QVPoint<double> p;
		double value;
		// A point needs a comma and a plain number cannot contain one, so no argument fits both.
		// Points and numbers each keep their own order, however they are mixed on the command
		// line.
		if (parse_point(argv[i], &p))
			points.AddItem(p);
		else if (parse_number(argv[i], &value))
			numbers.push_back(value);
		else {
			usage();
			return 2;
		}
	}

	// Must stay ahead of the read of TabDash below.
	QVDash::InitPredefDash();
	QVList<double> lengths(0.0);
	for (double d : dashLengths)
		lengths.AddItem(d);
	// Declared before the sketcher, which is given its address, so that it is destroyed after the
	// sketcher.
	QVDash custom(lengths);

	QVSketcher sketcher;
	sketcher.SetWidth(width);
	sketcher.SetLineMode((qv_cap_mode)capIn, (qv_cap_mode)capOut,
		(qv_join_mode)join, miter);
	sketcher.SetClosed(closed);
	// Explicit lengths win over --dash when both are given.
	if (!dashLengths.empty())
		sketcher.SetStrokeDash(&custom);
	else
		sketcher.SetStrokeDash(TabDash[dashIndex]);

	// A known shape with the wrong number of points fails its condition and drops to the final
	// branch, just as an unknown shape does. Loose numbers matter to roundrect alone, which wants
	// exactly two.
	int32 count = points.CountItems();
	if (shape == "line" && count == 2) {
		sketcher.DrawLine(points.ItemAt(0), points.ItemAt(1));
	} else if (shape == "polygon") {
		sketcher.DrawPolygon(points);
	} else if (shape == "rect") {
		sketcher.DrawRect(points);
	} else if (shape == "bezier") {
		sketcher.DrawBezier(points);
	} else if (shape == "ellipse" && count == 4) {
		sketcher.DrawEllipse(points.ItemAt(0), points.ItemAt(1),
			points.ItemAt(2), points.ItemAt(3));
	} else if (shape == "roundrect" && count == 4 && numbers.size() == 2) {
		sketcher.DrawRoundRect(points.ItemAt(0), points.ItemAt(1),
			points.ItemAt(2), points.ItemAt(3), numbers[0], numbers[1]);
	} else if (shape == "arc" && count == 3) {
		sketcher.DrawArc(points.ItemAt(0), points.ItemAt(1), points.ItemAt(2));
	} else {
		usage();
		return 2;
	}

	if (printPolygon)
		print_lists("polygon", sketcher.Polygon());
	print_lists("outline", sketcher.Outline());
	return 0;
}
