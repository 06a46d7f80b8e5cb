// Vellumix started as a user starts it, on a private virtual X server (no
// window manager), timed until the window the user waits for is on screen
// and drawn, beside ImageMagick's `display` opening the same picture in the
// same passes:
//
// BM_StartToEmptyDocument: from the program's start to the New Document
// dialog drawn, Return pressed on it at once, and the empty document's
// window drawn (white paper at its centre).
// BM_OpenPictureVersusDisplay: `Vellumix picture.jpg` and `display
// picture.jpg`, a 4000 x 3000 JPEG, each from its start to a window named
// after the file showing the picture's colours at its centre; the ratio is
// ours over display's (aim: at most 1.0).
//
// The watcher learns of new windows from the root window's map notices, of
// their drawing from the damage extension and of their names from their
// property notices: the pixels are read only after the window changed, and no wait is a sleep (each has a limit of a
// minute as a safety net, after which the benchmark stops with an error).
// links: PkgConfig::XSHOWN JPEG::JPEG
#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <limits.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../platform/testing/ChildProcess.h"
#include "JpegFile.h"
#include "PeerRatio.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kLimit = std::chrono::seconds(60);
constexpr int kPictureWidth = 4000;
constexpr int kPictureHeight = 3000;

// The picture's colours: red and blue high, green low, with noise, so that
// the decoder has real work and any part of the picture is told apart from
// grey frames, white paper and black, unpainted windows.
bool
PictureColour(unsigned long pixel)
{
	const int red = (pixel >> 16) & 0xff;
	const int green = (pixel >> 8) & 0xff;
	const int blue = pixel & 0xff;
	return red > 110 && blue > 110 && green < 80;
}

bool
WhitePaper(unsigned long pixel)
{
	return (pixel & 0xffffff) == 0xffffff;
}

bool
Painted(unsigned long pixel)
{
	return (pixel & 0xffffff) != 0;
}

void
WritePicture(const std::string& path)
{
	unsigned seed = 12345;
	WriteJpegFile(path, kPictureWidth, kPictureHeight, 90,
		[&seed](int y, JSAMPLE* row) {
			for (int x = 0; x < kPictureWidth; x++) {
				seed = seed * 1103515245 + 12345;
				const int noise = (seed >> 16) % 24;
				row[x * 3] = JSAMPLE(170 + (x / 7) % 60 + noise);
				row[x * 3 + 1] = JSAMPLE(10 + noise);
				row[x * 3 + 2] = JSAMPLE(170 + (y / 5) % 60 + noise);
			}
		});
}

int
IgnoreErrors(Display*, XErrorEvent*)
{
	// A window may go between its notice and the request about it.
	return 0;
}

// The private X server and a connection that watches its windows.
class Screen {
public:
	Screen()
	{
		// Its display number alone on the output: what the server says
		// about the numbers it tried goes to the error stream, dropped.
		fServer = std::make_unique<ChildProcess>(std::vector<std::string>{
			"/bin/sh", "-c", "exec /usr/bin/Xvfb -displayfd 1 -screen 0 "
			"1600x1200x24 -nolisten tcp 2>/dev/null"});
		if (!fServer->WaitForOutput("\n", std::chrono::milliseconds(kLimit))) {
			fWhy = "Xvfb did not start: " + fServer->Output();
			return;
		}
		std::string number = fServer->Output();
		number = number.substr(0, number.find('\n'));
		fName = ":" + number;
		fDisplay = XOpenDisplay(fName.c_str());
		if (fDisplay == nullptr) {
			fWhy = "no connection to " + fName;
			return;
		}
		XSetErrorHandler(IgnoreErrors);
		int error = 0;
		if (!XDamageQueryExtension(fDisplay, &fDamageEvent, &error)) {
			fWhy = "the X server has no damage extension";
			return;
		}
		XSelectInput(fDisplay, DefaultRootWindow(fDisplay),
			SubstructureNotifyMask);
		XSync(fDisplay, False);
	}

	~Screen()
	{
		if (fDisplay != nullptr)
			XCloseDisplay(fDisplay);
	}

	const std::string& Why() const { return fWhy; }
	const std::string& Name() const { return fName; }

	// Waits until a shown window whose name holds `title` has `wanted`
	// pixels at its centre and four points 40 pixels beside it and 15
	// above or below (the empty document's paper is 60 pixels high); returns it,
	// or 0 when `program` ended or the limit passed first.
	Window WaitFor(ChildProcess& program, const std::string& title,
		const std::function<bool(unsigned long)>& wanted)
	{
		const Clock::time_point deadline = Clock::now() + kLimit;
		while (Clock::now() < deadline) {
			while (XPending(fDisplay) > 0) {
				XEvent event;
				XNextEvent(fDisplay, &event);
				Window changed = 0;
				if (event.type == MapNotify) {
					changed = event.xmap.window;
					if (fDamages.count(changed) == 0) {
						// A window may be named after it was mapped and
						// drawn: its name's changes are watched too.
						fDamages.insert(changed);
						XSelectInput(fDisplay, changed, PropertyChangeMask);
						XDamageCreate(fDisplay, changed,
							XDamageReportRawRectangles);
					}
				} else if (event.type == PropertyNotify) {
					changed = event.xproperty.window;
				} else if (event.type == ConfigureNotify
					&& fDamages.count(event.xconfigure.window) != 0) {
					changed = event.xconfigure.window;
				} else if (event.type == DestroyNotify) {
					fDamages.erase(event.xdestroywindow.window);
				} else if (event.type == fDamageEvent + XDamageNotify) {
					changed = reinterpret_cast<XDamageNotifyEvent*>(&event)
						->drawable;
				}
				if (changed != 0 && Shows(changed, title, wanted))
					return changed;
			}
			if (program.Wait(std::chrono::milliseconds(0)))
				return 0;
			pollfd connection = {ConnectionNumber(fDisplay), POLLIN, 0};
			poll(&connection, 1, 100);
		}
		return 0;
	}

	// The windows seen, each with its name, place and centre pixel: what
	// the screen showed when a wait ran out.
	std::string Describe()
	{
		std::string text;
		for (Window window : fDamages) {
			XWindowAttributes attributes;
			if (!XGetWindowAttributes(fDisplay, window, &attributes))
				continue;
			std::string name;
			XTextProperty property;
			if (XGetWMName(fDisplay, window, &property) && property.value) {
				name.assign(reinterpret_cast<char*>(property.value),
					property.nitems);
				XFree(property.value);
			}
			unsigned long centre = 0;
			if (XImage* image = XGetImage(fDisplay, window, attributes.width / 2,
					attributes.height / 2, 1, 1, AllPlanes, ZPixmap)) {
				centre = XGetPixel(image, 0, 0);
				XDestroyImage(image);
			}
			char line[200];
			snprintf(line, sizeof(line), " '%s' %dx%d+%d+%d centre #%06lx;",
				name.c_str(), attributes.width, attributes.height, attributes.x,
				attributes.y, centre & 0xffffff);
			text += line;
		}
		return text;
	}

	// Gives `window` the keyboard and presses Return on it.
	void PressReturn(Window window)
	{
		XSetInputFocus(fDisplay, window, RevertToPointerRoot, CurrentTime);
		const KeyCode code = XKeysymToKeycode(fDisplay, XK_Return);
		XTestFakeKeyEvent(fDisplay, code, True, CurrentTime);
		XTestFakeKeyEvent(fDisplay, code, False, CurrentTime);
		XFlush(fDisplay);
	}

	// Waits until no window of the ended program is left on the screen.
	bool WaitUntilClear()
	{
		const Clock::time_point deadline = Clock::now() + kLimit;
		while (Clock::now() < deadline) {
			while (XPending(fDisplay) > 0) {
				XEvent event;
				XNextEvent(fDisplay, &event);
				if (event.type == DestroyNotify)
					fDamages.erase(event.xdestroywindow.window);
			}
			if (fDamages.empty())
				return true;
			pollfd connection = {ConnectionNumber(fDisplay), POLLIN, 0};
			poll(&connection, 1, 100);
		}
		return false;
	}

private:
	bool Shows(Window window, const std::string& title,
		const std::function<bool(unsigned long)>& wanted)
	{
		if (!Named(window, title))
			return false;
		XWindowAttributes attributes;
		if (!XGetWindowAttributes(fDisplay, window, &attributes)
			|| attributes.map_state != IsViewable || attributes.width < 100
			|| attributes.height < 100)
			return false;
		const int x = attributes.width / 2;
		const int y = attributes.height / 2;
		XImage* image = XGetImage(fDisplay, window, x - 40, y - 40, 81, 81,
			AllPlanes, ZPixmap);
		if (image == nullptr)
			return false;
		const bool shown = wanted(XGetPixel(image, 40, 40))
			&& wanted(XGetPixel(image, 0, 25)) && wanted(XGetPixel(image, 80, 25))
			&& wanted(XGetPixel(image, 0, 55)) && wanted(XGetPixel(image, 80, 55));
		XDestroyImage(image);
		return shown;
	}

	bool Named(Window window, const std::string& title)
	{
		bool found = false;
		XTextProperty name;
		const Atom netName = XInternAtom(fDisplay, "_NET_WM_NAME", False);
		if (XGetTextProperty(fDisplay, window, &name, netName) && name.value) {
			found = std::string(reinterpret_cast<char*>(name.value),
				name.nitems).find(title) != std::string::npos;
			XFree(name.value);
		}
		if (!found && XGetWMName(fDisplay, window, &name) && name.value) {
			found = std::string(reinterpret_cast<char*>(name.value),
				name.nitems).find(title) != std::string::npos;
			XFree(name.value);
		}
		return found;
	}

	std::unique_ptr<ChildProcess> fServer;
	std::string fName;
	std::string fWhy;
	Display* fDisplay = nullptr;
	int fDamageEvent = 0;
	std::set<Window> fDamages;
};

std::string
OwnFolder()
{
	char path[PATH_MAX];
	const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return ".";
	return std::filesystem::path(std::string(path, length)).parent_path();
}

// The screen, a scratch folder holding the picture (the programs are
// started from it and open it by its plain name) and the settings of a
// user who started Vellumix before.
struct Stage {
	Stage()
	{
		char pattern[] = "/tmp/vellumix-shown-bench-XXXXXX";
		folder = mkdtemp(pattern);
		WritePicture(folder + "/picture.jpg");
		chdir(folder.c_str());
		vellumix = OwnFolder() + "/Vellumix";
	}

	~Stage() { std::filesystem::remove_all(folder); }

	// A fresh folder of run-time files for each start: a killed editor
	// leaves its bus's socket behind.
	std::vector<std::string> Environment()
	{
		const std::string runtime = folder + "/runtime-"
			+ std::to_string(runs++);
		std::filesystem::create_directories(runtime);
		std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
		return {"DISPLAY=" + screen.Name(), "VANDORAL_DISPLAY=sdl",
			"VANDORAL_ROOT=" + folder + "/root", "HOME=" + folder + "/home",
			"XDG_RUNTIME_DIR=" + runtime, "XDG_CONFIG_HOME=" + folder + "/config",
			"XDG_DATA_HOME=" + folder + "/data",
			"XDG_CACHE_HOME=" + folder + "/cache"};
	}

	std::string folder;
	std::string vellumix;
	std::string failure;
	Screen screen;
	int runs = 0;
};

Stage&
TheStage()
{
	static Stage stage;
	return stage;
}

// Starts `arguments`, waits until `title` shows `wanted` (after Return on
// the New Document dialog first when `dialog`), kills the program and
// waits until its windows are gone. The time to the drawn window, or a
// negative one when it never came.
Clock::duration
Shown(Stage& stage, const std::vector<std::string>& arguments,
	bool dialog, const std::string& title,
	const std::function<bool(unsigned long)>& wanted)
{
	const Clock::time_point start = Clock::now();
	ChildProcess program(arguments, stage.Environment());
	Window window = 1;
	if (dialog) {
		window = stage.screen.WaitFor(program, "New Document", Painted);
		if (window != 0)
			stage.screen.PressReturn(window);
	}
	if (window != 0)
		window = stage.screen.WaitFor(program, title, wanted);
	const Clock::duration took = Clock::now() - start;
	const bool ended = program.Wait(std::chrono::milliseconds(0));
	const std::string shown = window != 0 ? "" : stage.screen.Describe();
	program.Kill();
	stage.screen.WaitUntilClear();
	if (window != 0)
		return took;
	// What the program said, for the benchmark's error.
	const std::string output = program.Output();
	stage.failure = std::string(ended ? "it ended" : "it still ran")
		+ "; windows:" + shown + " its last output: "
		+ output.substr(output.size() > 400 ? output.size() - 400 : 0);
	return Clock::duration(-1);
}

Clock::duration
OursEmpty(Stage& stage)
{
	return Shown(stage, {stage.vellumix}, true, "Untitled", WhitePaper);
}

Clock::duration
OursPicture(Stage& stage)
{
	return Shown(stage, {stage.vellumix, "picture.jpg"}, false, "picture.jpg",
		PictureColour);
}

Clock::duration
DisplayPicture(Stage& stage)
{
	return Shown(stage, {"/usr/bin/display", "picture.jpg"}, false, "picture.jpg",
		PictureColour);
}

bool
Ready(benchmark::State& state, Stage& stage)
{
	if (!stage.screen.Why().empty()) {
		state.SkipWithError(stage.screen.Why().c_str());
		return false;
	}
	return true;
}

void
BM_StartToEmptyDocument(benchmark::State& state)
{
	Stage& stage = TheStage();
	if (!Ready(state, stage))
		return;
	// A first start writes the preferences, as a user's first start does.
	OursEmpty(stage);
	for (auto _ : state) {
		const Clock::duration took = OursEmpty(stage);
		if (took.count() < 0) {
			state.SkipWithError(("no empty document was drawn: "
				+ stage.failure).c_str());
			return;
		}
		state.SetIterationTime(std::chrono::duration<double>(took).count());
	}
}
BENCHMARK(BM_StartToEmptyDocument)->UseManualTime()->Iterations(5)
	->Unit(benchmark::kMillisecond);

void
BM_OpenPictureVersusDisplay(benchmark::State& state)
{
	Stage& stage = TheStage();
	if (!Ready(state, stage))
		return;
	OursPicture(stage);
	DisplayPicture(stage);
	Clock::duration ours{}, theirs{};
	for (auto _ : state) {
		const Clock::duration mine = OursPicture(stage);
		const Clock::duration peer = DisplayPicture(stage);
		if (mine.count() < 0 || peer.count() < 0) {
			state.SkipWithError(((mine.count() < 0 ? "Vellumix drew no "
				"picture: " : "display drew no picture: ") + stage.failure)
				.c_str());
			return;
		}
		ours += mine;
		theirs += peer;
		state.SetIterationTime(std::chrono::duration<double>(mine).count());
	}
	ReportPeerRatio(state, ours, theirs, "display_ms");
}
BENCHMARK(BM_OpenPictureVersusDisplay)->UseManualTime()->Iterations(5)
	->Unit(benchmark::kMillisecond);

}  // namespace
