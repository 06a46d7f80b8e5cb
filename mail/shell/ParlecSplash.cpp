/*
 * Draws the start-up splash and the about box, each by composing a whole frame in an off-screen
 * bitmap that Draw then copies to the window. The splash recomposes its frame when
 * update_status_splashscreen passes it a new text. The about box does so at each pulse, blending a
 * second bitmap of credit lines over its picture and moving them up one pixel. A bitmap must be
 * locked while its view draws, and synced before it is unlocked, so that the drawing has reached
 * the bitmap when it is copied.
 */
#include "ParlecSplash.h"

#include "AppDefs.h"
#include "Bitmap.h"
#include "Font.h"
#include "ParlecBitmap.h"
#include "ParlecGlobals.h"
#include "ParlecWindow.h"
#include "QVLocale.h"
#include "Screen.h"

String parlec_splash_font_family;
// The constructor does not set this: whoever creates the splash must store it here, and status
// texts are dropped while it is null.
ParlecSplashWindow* splash_screen = nullptr;

namespace {

// Edges are inclusive: 490 by 310 pixels.
const BRect kFrame(0, 0, 489, 309);
const BRect kPictureFrame(0, 0, 490, 309);
const BRect kCreditsFrame(0, 0, 230, 120);
const rgb_color kClear = {128, 128, 128, 0};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kWhite = {255, 255, 255, 255};

// The pictures among the application's packed pictures: the 8-bit forms
// on an 8-bit palette screen.
long PictureId(long eight_bit, long full) {
  // The depth is looked up once, when a view is built: PictureId(1, 2) gives 1 on an 8-bit screen
  // and 2 on others. A later change of screen mode does not swap the picture.
  return BScreen(B_MAIN_SCREEN_ID).ColorSpace() == B_CMAP8 ? eight_bit : full;
}

BFont SplashFont(float size) {
  BFont font(be_plain_font);
  const char* family = parlec_splash_font_family.Text();
  if (family != nullptr && family[0] != 0) {
    // The family is tried on a second font, so that a family without a "Roman" style leaves the
    // plain font as it was.
    BFont wanted(be_plain_font);
    if (wanted.SetFamilyAndStyle(family, "Roman") == B_OK) font = wanted;
  }
  font.SetSize(size);
  return font;
}

// Text drawn twice: a black shadow, then white one pixel up and left.
void ShadowedText(BView* view, const char* text, BPoint where, float size) {
  BFont font = SplashFont(size);
  view->SetFont(&font);
  view->SetDrawingMode(B_OP_OVER);
  view->SetHighColor(kBlack);
  // The shadow must come first, or it would cover the white text. For a status at (15, 20) the
  // black text starts there and the white one at (14, 19).
  view->DrawString(text, where);
  view->SetHighColor(kWhite);
  view->DrawString(text, where - BPoint(1, 1));
}

void Centre(BWindow* window) { parlec_center_window(window); }

// Neutral credits: the product, the suite it belongs to, its makers as a
// whole and the people who tried it.
const char* const kNormalCredits[] = {
    "Vandoral Parlec 3.0", " ", "Part of the Vandoral suite", " ",
    "Made by the Vandoral team", "with the help of its", "contributors"};
// Lines are 10 pixels apart, and the limits in Pulse depend on how many there are. The last line
// with visible text is the 15th, with its baseline at scroll + 140, so at the limit of -150 it
// lies at -10, above the area. Adding lines means lowering the limit.
const char* const kExtendedCredits[] = {
    "Vandoral Parlec 3.0",  " ", "Part of the Vandoral suite", " ",
    "Made by the Vandoral team", "with the help of its", "            contributors",
    " ", "Many thanks to", "the platform's makers", "the toolkit team", "and the testers:",
    "everyone who tried it", " ", "Enjoy your mail.", " ", " "};

}  // namespace

// --- Splash ---------------------------------------------------------------------

ParlecSplashView::ParlecSplashView()
    : BView(kFrame, "ParlecSplashView", B_FOLLOW_NONE, B_WILL_DRAW),
      picture(new ParlecBitmap(kPictureFrame, PictureId(1, 2), B_RGBA32, true)),
      offscreen(new BBitmap(kFrame, B_RGB32, true)),
      offscreen_view(new BView(kFrame, "", B_FOLLOW_NONE, B_WILL_DRAW)) {
  // The bitmap owns the view from here on and deletes it with itself, which is why the destructor
  // deletes only the bitmap.
  offscreen->AddChild(offscreen_view);
  offscreen_view->SetDrawingMode(B_OP_COPY);
  offscreen_view->SetLowColor(kClear);
  compose_bitmap(nullptr);
}

ParlecSplashView::~ParlecSplashView() {
  delete offscreen;
  delete picture;
}

void ParlecSplashView::compose_bitmap(const char* status) {
  // The picture is drawn again over the whole frame first, which wipes the previous status text.
  // The constructor calls this before the view is in a window, so the redraw is asked for only
  // when there is one.
  if (!offscreen->Lock()) return;
  offscreen_view->SetDrawingMode(B_OP_COPY);
  offscreen_view->DrawBitmap(picture, BPoint(0, 0));
  if (status != nullptr) ShadowedText(offscreen_view, status, BPoint(15, 20), 11);
  ShadowedText(offscreen_view, "Version 3.0", BPoint(385, 300), 14);
  offscreen_view->SetDrawingMode(B_OP_COPY);
  offscreen_view->Sync();
  offscreen->Unlock();
  if (Window() != nullptr) Invalidate(Bounds());
}

void ParlecSplashView::Draw(BRect) {
  SetDrawingMode(B_OP_COPY);
  if (offscreen != nullptr && !on_quitte) DrawBitmap(offscreen, BPoint(0, 0));
}

ParlecSplashWindow::ParlecSplashWindow()
    : BWindow(kFrame, qv_locale_string(201, "Parlec Splashscreen"), B_BORDERED_WINDOW_LOOK,
              B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NO_WORKSPACE_ACTIVATION,
              start_workspace),
      view(nullptr),
      may_quit(false) {
  parlec_hand_cursor();
  view = new ParlecSplashView();
  AddChild(view);
  Centre(this);
  Show();
}

// may_quit starts false, so a quit request is refused until someone sets it.
bool ParlecSplashWindow::QuitRequested() { return may_quit; }

void update_status_splashscreen(const char* text) {
  // The global is read once, so that the null test and the calls use the same pointer. The
  // window's lock is needed because compose_bitmap invalidates the view.
  ParlecSplashWindow* window = splash_screen;
  if (text == nullptr || window == nullptr || !window->Lock()) return;
  window->view->compose_bitmap(text);
  window->Unlock();
}

// --- About box --------------------------------------------------------------------

ParlecAboutBoxView::ParlecAboutBoxView()
    : BView(kFrame, "", B_FOLLOW_NONE, B_WILL_DRAW | B_PULSE_NEEDED),
      picture(new ParlecBitmap(kPictureFrame, PictureId(3, 4), B_RGBA32, true)),
      offscreen(new BBitmap(kFrame, B_RGB32, true)),
      offscreen_view(new BView(kFrame, "", B_FOLLOW_NONE, B_WILL_DRAW)),
      credits_bitmap(new BBitmap(kCreditsFrame, B_RGBA32, true)),
      credits_view(new BView(kCreditsFrame, "", B_FOLLOW_NONE, B_WILL_DRAW)),
      scroll(130),
      extended(false) {
  offscreen->AddChild(offscreen_view);
  offscreen_view->SetDrawingMode(B_OP_COPY);
  offscreen_view->SetLowColor(kClear);
  credits_bitmap->AddChild(credits_view);
  // The lines carry their own alpha, and blending by pixel alpha lets each one fade by itself.
  credits_view->SetDrawingMode(B_OP_ALPHA);
  credits_view->SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_COMPOSITE);
  credits_view->SetLowColor(kClear);
}

ParlecAboutBoxView::~ParlecAboutBoxView() {
  delete credits_bitmap;
  delete offscreen;
  delete picture;
}

void ParlecAboutBoxView::Initialize(bool wide) {
  extended = wide;
  credits.clear();
  if (wide)
    credits.assign(std::begin(kExtendedCredits), std::end(kExtendedCredits));
  else
    credits.assign(std::begin(kNormalCredits), std::end(kNormalCredits));
}

// Full strength in the middle, with a ramp of 20 pixels at each end: y = 50 gives 255, y = 85
// gives 10 * 255 / 20 = 127, and so does y = 15. The last test comes after the ramps because the
// upper one turns negative above y = 5. Pass no y above 95, where the lower ramp turns negative;
// DrawCredits stops there.
int32 ParlecAboutBoxView::credit_alpha(int32 y) {
  int32 alpha = 255;
  if (95 - y < 20) alpha = (95 - y) * 255 / 20;
  if (y - 5 < 20) alpha = (y - 5) * 255 / 20;
  if (y - 5 < 0) alpha = 0;
  return alpha;
}

// The caller holds the lock of credits_bitmap. Starting at y = 60, lines are drawn at 60, 70, 80
// and 90 with alphas 255, 255, 191 and 63; the next would be at 100, so the loop ends, since those
// after it lie lower still.
bool ParlecAboutBoxView::DrawCredits(BPoint where, bool) {
  // Copy mode writes the clear colour with its zero alpha, which erases the lines of the previous
  // pulse instead of blending over them.
  credits_view->SetDrawingMode(B_OP_COPY);
  credits_view->SetHighColor(kClear);
  credits_view->FillRect(credits_view->Bounds());
  int32 y = int32(where.y);
  for (const std::string& line : credits) {
    if (y > 95) return false;
    rgb_color colour = kBlack;
    colour.alpha = uint8(credit_alpha(y));
    credits_view->SetHighColor(colour);
    credits_view->SetDrawingMode(B_OP_OVER);
    credits_view->DrawString(line.c_str(), BPoint(where.x, float(y)));
    y += 10;
  }
  return y < 0;
}

void ParlecAboutBoxView::Pulse() {
  // The view has no window while it is being built, so the rate is set at the first pulse. 100000
  // microseconds make ten steps, and so ten pixels, a second.
  if (!fPulseRateSet && Window() != nullptr) {
    fPulseRateSet = true;
    Window()->SetPulseRate(100000);
  }
  if (!offscreen->Lock()) return;
  offscreen_view->SetDrawingMode(B_OP_COPY);
  offscreen_view->DrawBitmap(picture, BPoint(0, 0));
  if (credits_bitmap->Lock()) {
    DrawCredits(BPoint(0, float(scroll)), false);
    credits_view->Sync();
    credits_bitmap->Unlock();
  }
  offscreen_view->SetDrawingMode(B_OP_ALPHA);
  // Source and target are both 230 by 120, so nothing is scaled. Row 99 of the credits falls on
  // row 309, the last of the frame; the rows below are cut off, and no baseline goes past 95.
  offscreen_view->DrawBitmap(credits_bitmap, kCreditsFrame, BRect(245, 210, 475, 330));
  offscreen_view->SetDrawingMode(B_OP_COPY);
  offscreen_view->Sync();
  offscreen->Unlock();
  Invalidate(Bounds());
  scroll--;
  // The seventh normal line has its baseline at scroll + 60, which is 0 and fully faded when
  // scroll is -60. Restarting at 140 leaves the area empty for about 45 pulses, until the first
  // line comes to 95.
  if ((!extended && scroll < -60) || (extended && scroll < -150)) scroll = 140;
}

void ParlecAboutBoxView::Draw(BRect) {
  SetDrawingMode(B_OP_COPY);
  if (offscreen != nullptr && !on_quitte) DrawBitmap(offscreen, BPoint(0, 0));
}

ParlecAboutBoxWindow::ParlecAboutBoxWindow()
    : BWindow(kFrame, qv_locale_string(200, "Vandoral Parlec 3.0"), B_TITLED_WINDOW_LOOK,
              B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      view(nullptr) {
  parlec_hand_cursor();
  view = new ParlecAboutBoxView();
  AddChild(view);
  Centre(this);
  Show();
  if (Lock()) {
    // The window is already running and Pulse walks through the credits, so they are filled under
    // the lock. Until then the list is empty and a pulse draws only the picture.
    view->Initialize((modifiers() & B_CONTROL_KEY) != 0);
    Unlock();
  }
}

bool ParlecAboutBoxWindow::QuitRequested() { return true; }
