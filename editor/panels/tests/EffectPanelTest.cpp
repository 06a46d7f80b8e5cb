// The effects panel against a real document: apply, preview, revert,
// cancel, and a layer removed under the panel.
#include <gtest/gtest.h>

#include "LayerPanelFixture.h"
#include "QVCheckBox.h"
#include "QVEffectPanel.h"
#include "QVPopSliderString.h"

namespace {

// Opens an EffectPanel on the fixture's layer, drives it with the messages its controls would
// send, and compares the layer's mask, switch and parameters with what each should leave. Gadgets
// are read and set only inside Locked. The layer is read straight after Send, but messages that
// close the panel are posted and followed by WaitGone. That wait uses a BMessenger taken while the
// panel was still open, because the panel pointer must not be used once the window has gone.
class EffectPanelTest : public LayerPanelTest {};

}	// namespace


TEST_F(EffectPanelTest, ApplyWithoutChangesSwitchesTheEffectOnAndTellsTheLayersPanel)
{
	ASSERT_EQ(0u, fLayer->ProcessMask());
	EffectPanel* panel = new EffectPanel(fLayer, QV_EFFECT_INNER_GLOW);
	const BMessenger window(panel);
	Locked(panel, [&] {
		EXPECT_STREQ("Inner Glow on Layer 1", panel->Title());
		EXPECT_TRUE(panel->ActiveBox()->Value()) << "on whatever the mask";
	});
	panel->PostMessage('aply');
	ASSERT_TRUE(WaitGone(window));
	EXPECT_EQ(uint32(QV_EFFECT_INNER_GLOW), fLayer->ProcessMask());
	EXPECT_TRUE(fLayer->IsEffectEnabled());
	EXPECT_EQ(1, fDispatcher.posted.Count('UpLS'));
}


TEST_F(EffectPanelTest, IntensitySnapsToTensAndUncheckingClearsOnlyItsBit)
{
	// Two bits are set so that clearing the glow must leave the shadow bit, and with it the
	// layer's effect switch, on.
	fLayer->SetProcessMask(QV_EFFECT_OUTER_SHADOW | QV_EFFECT_INNER_GLOW);
	fLayer->SetEffectEnable(true);
	EffectPanel* panel = new EffectPanel(fLayer, QV_EFFECT_INNER_GLOW);
	const BMessenger window(panel);
	Locked(panel, [&] {
		// 55 is no multiple of ten; the layer ends up with 50.
		panel->IntensitySlider()->SetValue(55);
		panel->ActiveBox()->SetValue(false);
	});
	Send(panel, 'updt');
	panel->PostMessage('aply');
	ASSERT_TRUE(WaitGone(window));
	EXPECT_EQ(50, fLayer->InnerGlowIntensity());
	EXPECT_EQ(uint32(QV_EFFECT_OUTER_SHADOW), fLayer->ProcessMask());
	EXPECT_TRUE(fLayer->IsEffectEnabled());
}


TEST_F(EffectPanelTest, RevertAndCancelBringBackTheLayerAsItWas)
{
	// As the checks below read them back, 3 is the blur, 4 the x offset and 120 the intensity.
	fLayer->SetOuterShadowParam(3, 4, 5, 120, 0xff102030);
	const uint32 mask = fLayer->ProcessMask();
	const bool enabled = fLayer->IsEffectEnabled();
	EffectPanel* panel = new EffectPanel(fLayer, QV_EFFECT_OUTER_SHADOW);
	const BMessenger window(panel);

	// Revert before a preview keeps the user's values.
	Locked(panel, [&] { panel->IntensitySlider()->SetValue(300); });
	Send(panel, 'rvrt');
	Locked(panel, [&] {
		EXPECT_EQ(300, panel->IntensitySlider()->Value());
		EXPECT_FALSE(panel->Previewed());
	});

	// A preview reaches the layer; revert takes it back and keeps the panel.
	Locked(panel, [&] { panel->BlurSlider()->SetValue(9); });
	// Carries both pending values to the layer, the 300 kept through the first revert and the blur
	// of 9.
	Send(panel, 'prvw');
	EXPECT_EQ(300, fLayer->OuterShadowIntensity());
	EXPECT_EQ(9, fLayer->OuterShadowBlur());
	EXPECT_NE(0u, fLayer->ProcessMask() & QV_EFFECT_OUTER_SHADOW);
	Send(panel, 'rvrt');
	EXPECT_EQ(120, fLayer->OuterShadowIntensity());
	Locked(panel, [&] {
		EXPECT_EQ(120, panel->IntensitySlider()->Value());
		EXPECT_TRUE(panel->PendingChanges());
	});

	// Cancel after a preview restores mask, switch and parameters.
	Locked(panel, [&] { panel->OffsetXSlider()->SetValue(20); });
	Send(panel, 'prvw');
	EXPECT_EQ(20, fLayer->OuterShadowOffsetX());
	panel->PostMessage('cncl');
	ASSERT_TRUE(WaitGone(window));
	// Back to the value from before the panel opened, not the previewed 20.
	EXPECT_EQ(4, fLayer->OuterShadowOffsetX());
	EXPECT_EQ(3, fLayer->OuterShadowBlur());
	EXPECT_EQ(0xff102030u, fLayer->OuterShadowColor());
	EXPECT_EQ(mask, fLayer->ProcessMask());
	EXPECT_EQ(enabled, fLayer->IsEffectEnabled());
	EXPECT_EQ(0, fDispatcher.posted.Count('UpLS'));
}


TEST_F(EffectPanelTest, LayerRemovedUnderThePanelClosesItWithoutRestoring)
{
	EffectPanel* panel = new EffectPanel(fLayer, QV_EFFECT_OUTER_GLOW);
	const BMessenger window(panel);
	Send(panel, 'prvw');
	ASSERT_NE(0u, fLayer->ProcessMask() & QV_EFFECT_OUTER_GLOW);
	ASSERT_TRUE(fRoot->RemoveChild(fLayer, false));
	delete fLayer;
	fLayer = nullptr;
	// The panel still refers to the deleted layer, so it has to notice the removal without
	// touching it.
	panel->PostMessage('updt');
	EXPECT_TRUE(WaitGone(window));
}
