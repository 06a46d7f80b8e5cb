// The effects panel.
#include "QVEffectPanel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Message.h"
#include "MessageQueue.h"
#include "QVButton.h"
#include "QVCheckBox.h"
#include "QVColorField.h"
#include "QVCycle.h"
#include "QVDocumentWindow.h"
#include "QVEffectLayer.h"
#include "QVLabel.h"
#include "QVObjectLayer.h"
#include "QVObjectUndo.h"
#include "QVPanelLayout.h"
#include "QVPopSliderString.h"
#include "QVRootServices.h"
#include "QVSeparator.h"
#include "QVUserLayer.h"
#include "QVViewerLayer.h"

namespace {

// Edits one effect of one layer, previews it in the document and puts the old settings back unless
// they are applied. Controls post kUpdate or kActivate to the panel; Update then carries their
// values to the layer through SetParam, sets the effect mask, reworks the picture and redraws.
// fSaved keeps the settings from opening, for Revert, for closing and for the undo step.
// fPendingChanges means the controls are ahead of the layer, fPreviewed that the layer shows
// something not yet applied. The layer is looked up by identifier at each use, since it may be
// removed while the panel is open.
enum : uint32 {
	kUpdate = 'updt',
	kActivate = 'actv',
	kPreview = 'prvw',
	kLive = 'live',
	kApply = 'aply',
	kRevert = 'rvrt',
	kCancel = 'cncl'
};

// One row per effect: its bit in the process mask, a printf format taking the layer's name, and
// the text used both for the group of controls and for the undo step.
struct effect_kind {
	uint32 bit;
	const char* title;
	const char* group;
};

const effect_kind kEffects[] = {
	{QV_EFFECT_OUTER_SHADOW, "Outer Shadow on %s", "Outer Shadow"},
	{QV_EFFECT_INNER_SHADOW, "Inner Shadow on %s", "Inner Shadow"},
	{QV_EFFECT_OUTER_GLOW, "Outer Glow on %s", "Outer Glow"},
	{QV_EFFECT_INNER_GLOW, "Inner Glow on %s", "Inner Glow"},
	{QV_EFFECT_EMBOSS, "Emboss & Bevel on %s", "Emboss & Bevel"},
};

// Expects exactly one effect bit; a value that matches no row, such as two bits together, gets the
// first row.
const effect_kind&
kind_of(uint32 effect)
{
	for (const effect_kind& kind : kEffects) {
		if (kind.bit == effect)
			return kind;
	}
	return kEffects[0];
}


QVControl*
empty_cell()
{
	return new QVControl(nullptr, 0);
}


void
add_label(QVControl* group, const char* text)
{
	QVLabel* label = new QVLabel(nullptr, 0);
	label->SetLabel(text, false);
	label->SetAlignment(2);
	group->AddChild(label, nullptr);
}


// Two cells because the group has two columns; a single one would shift each later label into the
// column of the fields.
void
add_empty_row(QVControl* group)
{
	group->AddChild(empty_cell(), nullptr);
	group->AddChild(empty_cell(), nullptr);
}


QVColorField*
add_color(QVControl* group, const char* text, uint32 argb, BHandler* target)
{
	add_label(group, text);
	QVColorField* field = new QVColorField(nullptr, 0);
	field->SetAlignment(1);
	// Set before the target and message, so the starting colour can't reach the panel as a
	// kUpdate.
	field->SetColor(qv_color(argb), true, false);
	field->SetTarget(target, nullptr);
	field->SetMessage(kUpdate);
	group->AddChild(field, nullptr);
	return field;
}


QVPopSliderString*
add_slider(QVControl* group, const char* text, float maximum, float step,
	float value, BHandler* target)
{
	add_label(group, text);
	QVPopSliderString* slider = new QVPopSliderString(nullptr, 0);
	// The limits go in before the value, which is thus set against the real range. As in
	// add_color, the message comes last.
	slider->SetMaxValue(maximum);
	slider->SetMinValue(0);
	slider->SetValue(value);
	slider->SetModulaValue(step);
	slider->SetTarget(target, nullptr);
	slider->SetMessage(kUpdate);
	slider->SetOrientation(1);
	group->AddChild(slider, nullptr);
	return slider;
}


}	// namespace


// Searches depth first, a parent before its children, and returns the first match, or null if
// there is none or the root is null.
QVLayer*
qv_find_layer(QVLayer* root, int32 id)
{
	if (root == nullptr)
		return nullptr;
	if (root->ID() == id)
		return root;
	for (int32 i = 0; i < root->CountChildren(); i++) {
		QVLayer* found = qv_find_layer(root->ChildAt(i), id);
		if (found != nullptr)
			return found;
	}
	return nullptr;
}


namespace {

// Redraws what the layer covered before its effect changed and what it
// covers now: an effect such as a shadow or a glow moves the frame.
void
invalidate_effect_area(QVEffectLayer* layer, const QVRect<int32>& was)
{
	// Takes the union of both frames. If a shadow reached from 10 to 60 and the layer now ends at
	// 50, the area still runs to 60, so the shadow's old strip is redrawn.
	const QVRect<int32> now = layer->Frame();
	layer->InvalidateLayer(QVRect<int32>(std::min(was.left, now.left),
		std::min(was.top, now.top), std::max(was.right, now.right),
		std::max(was.bottom, now.bottom)), true, nullptr);
}


// Puts effect settings back on a layer and reworks its picture.
void
put_effect_settings(QVEffectLayer* layer, QVMessage* settings,
	const QVRect<int32>& was)
{
	// The order matters: the picture is made from the new settings, and the frame read for the
	// redraw must be the one after ProcessEffect.
	layer->SetEffectProperties(settings);
	layer->ProcessEffect();
	invalidate_effect_area(layer, was);
}


// Tells the menus to mark the effects the layer now has.
void
post_effects_changed(QVEffectLayer* layer)
{
	if (qv_dispatcher == nullptr || layer == nullptr)
		return;
	// Object layers and other layers are announced under different codes.
	QVMessage notice(layer->InheritsFrom("QVObjectLayer")
		? uint32('UpOS') : uint32('UpLS'));
	qv_dispatcher->PostMessage(&notice);
}


// The undo step of an applied effect: the layer's effect settings from
// before the panel opened and from the Apply; Undo and Redo put one or the
// other back. The layer is found again by its identifier, as the panel
// finds it.
class EffectUndo : public QVUndoModify {
public:
	// Name and settings are copied, because the step outlives the panel they come from.
	EffectUndo(int32 layerID, const char* name, const QVMessage& before,
		const QVMessage& after)
		:
		fLayerID(layerID),
		fName(name),
		fBefore(before),
		fAfter(after)
	{
	}

	const char* Name() override { return fName.c_str(); }
	void Undo() override { _Put(&fBefore); }
	void Redo() override { _Put(&fAfter); }

private:
	// Does nothing if the frame isn't valid or the layer can't be found, for instance after it was
	// removed.
	void _Put(QVMessage* settings)
	{
		QVUndoFrame frame(this, false, false);
		if (!frame.Valid())
			return;
		auto* layer = dynamic_cast<QVEffectLayer*>(
			qv_find_layer(frame.Root(), fLayerID));
		if (layer == nullptr)
			return;
		put_effect_settings(layer, settings, layer->Frame());
		post_effects_changed(layer);
	}

	int32 fLayerID;
	std::string fName;
	QVMessage fBefore;
	QVMessage fAfter;
};

}	// namespace


// The layer must not be null, as the initialisers already read it. Only its root and identifier
// are kept. fPendingChanges starts true so that a first Preview or Apply works even with no
// control touched: it switches the effect on with the values shown.
EffectPanel::EffectPanel(QVEffectLayer* layer, uint32 effect)
	:
	QVGenericPanel(0, QV_PANEL_LEFT, "", qv_window_feel(0), false, false,
		false, 0, true),
	fRoot(layer->TopParent()),
	fLayerID(layer->ID()),
	fEffect(effect),
	fOpenMask(layer->ProcessMask()),
	fSaved(uint32(0)),
	fPendingChanges(true),
	fPreviewed(false),
	fLastFrame(layer->Frame()),
	fLiveBox(nullptr),
	fActiveBox(nullptr),
	fPreviewButton(nullptr),
	fColorField(nullptr),
	fIntensitySlider(nullptr),
	fBlurSlider(nullptr),
	fOffsetXSlider(nullptr),
	fOffsetYSlider(nullptr),
	fHighColorField(nullptr),
	fLowColorField(nullptr),
	fTypeCycle(nullptr)
{
	// The qualified call bypasses overrides in derived layers, so only what QVEffectLayer itself
	// archives is saved. _RecordUndo does the same, which makes the two messages comparable.
	layer->QVEffectLayer::Archive(&fSaved, false);

	const effect_kind& kind = kind_of(effect);
	char name[128] = "";
	if (layer->InheritsFrom("QVObjectLayer"))
		static_cast<QVObjectLayer*>(layer)->GetFullName(name, sizeof(name));
	else if (QVUserLayer* user = dynamic_cast<QVUserLayer*>(layer))
		user->GetFullName(name, sizeof(name));
	char title[256];
	// The name is an argument and not part of the format, so a percent sign in it is harmless.
	// Layers of other kinds leave it empty.
	snprintf(title, sizeof(title), kind.title, name);
	SetTitle(title);

	QVControl* root = new QVControl(nullptr, 0);
	root->SetBorder(QVRect<int32>(4, 4, 4, 4));
	QVControl* left = new QVControl(nullptr, 0);
	left->SetOrientation(1);
	left->AddChild(empty_cell(), nullptr);
	fActiveBox = new QVCheckBox(nullptr, 0);
	fActiveBox->SetMessage(kActivate);
	fActiveBox->SetLabel("Activate effect", false);
	// Ticked even if the layer doesn't have the effect yet; the first Update then adds it.
	fActiveBox->SetValue(true);
	fActiveBox->SetTarget(this, nullptr);
	left->AddChild(fActiveBox, nullptr);
	left->AddChild(empty_cell(), nullptr);

	QVControl* group = new QVControl(nullptr, 0);
	group->SetLabel(kind.group, false);
	group->SetOrientation(1);
	group->SetColumns(2);
	add_empty_row(group);
	// Creates just the controls this effect has and leaves the other pointers null: glows have no
	// offsets, and emboss has two colours and a type in place of the single colour. Intensity and
	// blur exist in each case, so later code uses them without a test.
	switch (effect) {
		case QV_EFFECT_OUTER_SHADOW:
		case QV_EFFECT_INNER_SHADOW:
		{
			const bool outer = effect == QV_EFFECT_OUTER_SHADOW;
			fColorField = add_color(group, "Shadow Color",
				outer ? layer->OuterShadowColor() : layer->InnerShadowColor(),
				this);
			add_empty_row(group);
			fIntensitySlider = add_slider(group, "Intensity", 600, 10,
				float(outer ? layer->OuterShadowIntensity()
					: layer->InnerShadowIntensity()), this);
			fOffsetXSlider = add_slider(group, "Offset X", 24, 1,
				float(outer ? layer->OuterShadowOffsetX()
					: layer->InnerShadowOffsetX()), this);
			fOffsetYSlider = add_slider(group, "Offset Y", 24, 1,
				float(outer ? layer->OuterShadowOffsetY()
					: layer->InnerShadowOffsetY()), this);
			fBlurSlider = add_slider(group, "Blur", 32, 1,
				outer ? layer->OuterShadowBlur() : layer->InnerShadowBlur(),
				this);
			break;
		}
		case QV_EFFECT_OUTER_GLOW:
		case QV_EFFECT_INNER_GLOW:
		{
			const bool outer = effect == QV_EFFECT_OUTER_GLOW;
			fColorField = add_color(group, "Glow Color",
				outer ? layer->OuterGlowColor() : layer->InnerGlowColor(),
				this);
			add_empty_row(group);
			fIntensitySlider = add_slider(group, "Intensity", 600, 10,
				float(outer ? layer->OuterGlowIntensity()
					: layer->InnerGlowIntensity()), this);
			fBlurSlider = add_slider(group, "Blur", 32, 1,
				outer ? layer->OuterGlowBlur() : layer->InnerGlowBlur(), this);
			break;
		}
		default:
		{
			fHighColorField = add_color(group, "High Color",
				layer->EmbossHighColor(), this);
			fLowColorField = add_color(group, "Low Color",
				layer->EmbossLowColor(), this);
			add_empty_row(group);
			fIntensitySlider = add_slider(group, "Intensity", 600, 10,
				float(layer->EmbossIntensity()), this);
			fOffsetXSlider = add_slider(group, "Offset X", 24, 1,
				float(layer->EmbossOffsetX()), this);
			fOffsetYSlider = add_slider(group, "Offset Y", 24, 1,
				float(layer->EmbossOffsetY()), this);
			fBlurSlider = add_slider(group, "Blur", 32, 1, layer->EmbossBlur(),
				this);
			add_label(group, "Type");
			fTypeCycle = new QVCycle(nullptr, 0);
			// The position in this list is the layer's emboss type, read and written as a number:
			// 0 is Full Emboss, 1 Outer Bevel, 2 Inner Bevel. Reordering the labels would change
			// what is applied.
			fTypeCycle->AddLabel("Full Emboss");
			fTypeCycle->AddLabel("Outer Bevel");
			fTypeCycle->AddLabel("Inner Bevel");
			fTypeCycle->SetCurrentSelection(layer->EmbossType());
			fTypeCycle->SetTarget(this, nullptr);
			fTypeCycle->SetMessage(kUpdate);
			group->AddChild(fTypeCycle, nullptr);
			break;
		}
	}
	add_empty_row(group);
	left->AddChild(group, nullptr);
	left->AddChild(empty_cell(), nullptr);
	root->AddChild(left, nullptr);

	QVSeparator* line = new QVSeparator(nullptr, 0);
	line->SetOrientation(1);
	root->AddChild(line, nullptr);

	QVControl* buttons = new QVControl(nullptr, 0);
	buttons->SetOrientation(1);
	buttons->AddChild(qv_panel_button("Apply", kApply, this), nullptr);
	buttons->AddChild(qv_panel_button("Revert", kRevert, this), nullptr);
	buttons->AddChild(qv_panel_button("Cancel", kCancel, this), nullptr);
	fPreviewButton = qv_panel_button("Preview", kPreview, this);
	buttons->AddChild(fPreviewButton, nullptr);
	fLiveBox = new QVCheckBox(nullptr, 0);
	fLiveBox->SetLabel("Live preview", false);
	fLiveBox->SetMessage(kLive);
	fLiveBox->SetTarget(this, nullptr);
	buttons->AddChild(fLiveBox, nullptr);
	root->AddChild(buttons, nullptr);

	SetContentControl(root);

	CenterOnScreen();
	// The same key for all five effects, here and in the destructor, so they share one set of
	// panel settings.
	PanelLoadSettings("Effect");
	Show();
}


EffectPanel::~EffectPanel()
{
	PanelSaveSettings("Effect");
}


void
EffectPanel::MessageReceived(BMessage* message)
{
	// This first switch only checks that the layer still exists, so the cases below can use it.
	// kCancel isn't listed, as it merely closes.
	switch (message->what) {
		case kUpdate:
		case kActivate:
		case kPreview:
		case kLive:
		case kApply:
		case kRevert:
			// A command or an undo removed the layer: nothing to restore.
			if (_Layer() == nullptr) {
				// QuitRequested reads this flag and would otherwise try to restore.
				fPreviewed = false;
				_Close();
				return;
			}
			break;
		default:
			break;
	}
	switch (message->what) {
		case kUpdate:
		case kActivate:
			// A later kUpdate will read all the controls again, so this one can be skipped without
			// losing a value. With three queued from a slider drag, the first two are skipped and
			// only the third reworks the picture.
			if (_NewerUpdateWaits())
				break;
			if (fLiveBox->Value()) {
				Update();
				fPendingChanges = false;
				fPreviewed = true;
			} else
				fPendingChanges = true;
			break;
		case kPreview:
		case kLive:
			// False once the layer matches the controls, so a second press of Preview does no
			// work.
			if (fPendingChanges) {
				Update();
				fPreviewed = true;
				fPendingChanges = false;
			}
			break;
		case kApply:
		{
			QVEffectLayer* layer = _Layer();
			// Brings in changes that were not previewed. It has to come before _RecordUndo, which
			// archives the layer as it then stands.
			if (fPendingChanges)
				Update();
			_RecordUndo(layer);
			post_effects_changed(layer);
			// Marks the result as kept; otherwise QuitRequested would undo the Apply.
			fPreviewed = false;
			_Close();
			break;
		}
		case kRevert:
			// Without a preview the layer is untouched. UpdateUI has to follow _Restore because it
			// reads the restored layer, and the changes count as pending again so that the next
			// Preview runs Update.
			if (fPreviewed) {
				_Restore();
				UpdateUI();
				fPreviewed = false;
				fPendingChanges = true;
			}
			break;
		case kCancel:
			_Close();
			break;
		default:
			QVGenericPanel::MessageReceived(message);
			break;
	}
}


// Closing passes through here, so Cancel needs no restoring of its own. Clearing the flag keeps a
// second quit request from restoring again.
bool
EffectPanel::QuitRequested()
{
	if (fPreviewed)
		_Restore();
	fPreviewed = false;
	return true;
}


void
EffectPanel::Update()
{
	QVEffectLayer* layer = _Layer();
	if (layer == nullptr)
		return;
	QVRootServices* viewer = QVRootServices::Of(layer);
	if (viewer == nullptr)
		return;
	// Both early returns come before this, so each BeginInvalidate meets its EndInvalidate.
	viewer->BeginInvalidate();
	SetParam();
	if (fActiveBox->Value()) {
		layer->SetEffectEnable(true);
		layer->SetProcessMask(fOpenMask | fEffect);
	} else {
		// The other effects keep their state from opening. If the layer had Outer Glow and Emboss,
		// unticking Emboss leaves Outer Glow's bit and effects stay enabled; if it had Emboss
		// alone, the mask is 0 and effects are switched off altogether.
		const uint32 mask = fOpenMask & ~fEffect;
		layer->SetProcessMask(mask);
		layer->SetEffectEnable(mask != 0);
	}
	layer->ProcessEffect();
	// fLastFrame is the frame after the previous update or restore, so what the last preview drew
	// is redrawn too. It is renewed below for the next round.
	invalidate_effect_area(layer, fLastFrame);
	viewer->EndInvalidate();
	fLastFrame = layer->Frame();
}


// Only stores the parameters in the layer; the picture changes when ProcessEffect runs afterwards,
// as Update does.
void
EffectPanel::SetParam()
{
	QVEffectLayer* layer = _Layer();
	if (layer == nullptr)
		return;
	// The cast drops any fraction: 37.9 becomes 37. Blur stays a float.
	const int32 intensity = int32(fIntensitySlider->Value());
	const float blur = fBlurSlider->Value();
	const int32 offsetX = fOffsetXSlider != nullptr
		? int32(fOffsetXSlider->Value()) : 0;
	const int32 offsetY = fOffsetYSlider != nullptr
		? int32(fOffsetYSlider->Value()) : 0;
	// The cases must agree with those in the constructor and in UpdateUI, since they use controls
	// made only for their effect. A new effect needs a case in all three and a row in kEffects.
	switch (fEffect) {
		case QV_EFFECT_OUTER_SHADOW:
			layer->SetOuterShadowParam(blur, offsetX, offsetY, intensity,
				fColorField->Color().ARGBPixel());
			break;
		case QV_EFFECT_INNER_SHADOW:
			layer->SetInnerShadowParam(blur, offsetX, offsetY, intensity,
				fColorField->Color().ARGBPixel());
			break;
		case QV_EFFECT_OUTER_GLOW:
			layer->SetOuterGlowParam(blur, intensity,
				fColorField->Color().ARGBPixel());
			break;
		case QV_EFFECT_INNER_GLOW:
			layer->SetInnerGlowParam(blur, intensity,
				fColorField->Color().ARGBPixel());
			break;
		default:
			layer->SetEmbossParam(blur, offsetX, offsetY, intensity,
				fHighColorField->Color().ARGBPixel(),
				fLowColorField->Color().ARGBPixel(),
				fTypeCycle->CurrentSelection());
			break;
	}
}


// The reverse of SetParam: reads the layer's settings back into the controls.
void
EffectPanel::UpdateUI()
{
	QVEffectLayer* layer = _Layer();
	if (layer == nullptr)
		return;
	uint32 colour = 0;
	int32 intensity = 0;
	int32 offsetX = 0;
	int32 offsetY = 0;
	float blur = 0;
	switch (fEffect) {
		case QV_EFFECT_OUTER_SHADOW:
			colour = layer->OuterShadowColor();
			intensity = layer->OuterShadowIntensity();
			offsetX = layer->OuterShadowOffsetX();
			offsetY = layer->OuterShadowOffsetY();
			blur = layer->OuterShadowBlur();
			break;
		case QV_EFFECT_INNER_SHADOW:
			colour = layer->InnerShadowColor();
			intensity = layer->InnerShadowIntensity();
			offsetX = layer->InnerShadowOffsetX();
			offsetY = layer->InnerShadowOffsetY();
			blur = layer->InnerShadowBlur();
			break;
		case QV_EFFECT_OUTER_GLOW:
			colour = layer->OuterGlowColor();
			intensity = layer->OuterGlowIntensity();
			blur = layer->OuterGlowBlur();
			break;
		case QV_EFFECT_INNER_GLOW:
			colour = layer->InnerGlowColor();
			intensity = layer->InnerGlowIntensity();
			blur = layer->InnerGlowBlur();
			break;
		default:
			// Emboss fills its two colour fields here; fColorField is null for it, so the shared
			// code below skips the single colour.
			fHighColorField->SetColor(qv_color(layer->EmbossHighColor()), true,
				false);
			fLowColorField->SetColor(qv_color(layer->EmbossLowColor()), true,
				false);
			intensity = layer->EmbossIntensity();
			offsetX = layer->EmbossOffsetX();
			offsetY = layer->EmbossOffsetY();
			blur = layer->EmbossBlur();
			fTypeCycle->SetCurrentSelection(layer->EmbossType());
			break;
	}
	if (fColorField != nullptr)
		fColorField->SetColor(qv_color(colour), true, false);
	fIntensitySlider->SetValue(float(intensity));
	fBlurSlider->SetValue(blur);
	if (fOffsetXSlider != nullptr)
		fOffsetXSlider->SetValue(float(offsetX));
	if (fOffsetYSlider != nullptr)
		fOffsetYSlider->SetValue(float(offsetY));
	// Ticks the box again if the effect was on at opening; otherwise the box stays as it is.
	if ((fOpenMask & fEffect) != 0)
		fActiveBox->SetValue(true);
}


// Null if the layer is gone or is no QVEffectLayer, so callers test the result. The search starts
// at fRoot, which has to outlive the panel.
QVEffectLayer*
EffectPanel::_Layer()
{
	return dynamic_cast<QVEffectLayer*>(qv_find_layer(fRoot, fLayerID));
}


void
EffectPanel::_RecordUndo(QVEffectLayer* layer)
{
	// Undo steps are kept by the viewer layer at the top of the tree; under any other root no step
	// is recorded.
	auto* viewer = layer != nullptr
		? dynamic_cast<QVViewerLayer*>(layer->TopParent()) : nullptr;
	if (viewer == nullptr)
		return;
	// Made with the same code and the same Archive call as fSaved, so the byte comparison below
	// shows only differences in the settings.
	QVMessage applied(uint32(0));
	layer->QVEffectLayer::Archive(&applied, false);
	// An Apply that changed nothing is no step.
	auto flat = [](const QVMessage& message) {
		std::vector<uint8> bytes(size_t(std::max<int32>(message.FlattenedSize(), 0)));
		int32 size = int32(bytes.size());
		// Failure gives an empty result, which is told apart from a real one below.
		if (!message.Flatten(bytes.data(), &size))
			bytes.clear();
		return bytes;
	};
	const std::vector<uint8> before = flat(fSaved);
	// An empty "before" doesn't count as equal, so when flattening fails the step is recorded
	// rather than lost.
	if (!before.empty() && before == flat(applied))
		return;
	viewer->AddUndoItem(new EffectUndo(fLayerID, kind_of(fEffect).group,
		fSaved, applied), true);
}


// Leaves fPreviewed and fPendingChanges to its callers, which set them differently.
void
EffectPanel::_Restore()
{
	QVEffectLayer* layer = _Layer();
	QVRootServices* viewer
		= layer != nullptr ? QVRootServices::Of(layer) : nullptr;
	if (viewer == nullptr)
		return;
	viewer->BeginInvalidate();
	put_effect_settings(layer, &fSaved, fLastFrame);
	viewer->EndInvalidate();
	fLastFrame = layer->Frame();
}


// Posts the request instead of quitting at once, so the handler that called it finishes first and
// QuitRequested runs from a later message.
void
EffectPanel::_Close()
{
	PostMessage(B_QUIT_REQUESTED);
}


// The message being handled has already left the queue, so index 0 finds the first one still
// waiting, and leaves it there. Only kUpdate is looked for; a waiting kActivate doesn't hold
// anything back.
bool
EffectPanel::_NewerUpdateWaits()
{
	BMessageQueue* queue = MessageQueue();
	return queue != nullptr && queue->FindMessage(kUpdate, 0) != nullptr;
}
