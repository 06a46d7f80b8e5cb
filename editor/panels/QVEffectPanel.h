// The effects panel: a floating dialog that edits one effect (outer or
// inner shadow, outer or inner glow, emboss and bevel) of one layer or
// object, previews it on request or live, and ends with Apply (keep),
// Cancel or closing (restore). Revert brings back what the layer had when
// the panel opened. The layers and objects panels open it.
#ifndef QV_EFFECT_PANEL_H
#define QV_EFFECT_PANEL_H

#include "QVEffectLayer.h"
#include "QVGenericPanel.h"
#include "QVMessage.h"

class QVButton;
class QVCheckBox;
class QVColorField;
class QVCycle;
class QVEffectLayer;
class QVLayer;
class QVPopSliderString;

// The layer with `id` in the tree under `root` (root included), or null.
QVLayer* qv_find_layer(QVLayer* root, int32 id);

class EffectPanel : public QVGenericPanel {
public:
	EffectPanel(QVEffectLayer* layer, uint32 effect);
	~EffectPanel() override;

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	// Gives the gadget values to the layer and redraws it.
	void Update();
	void SetParam();
	// Sets the gadgets from the layer.
	void UpdateUI();

	QVCheckBox* ActiveBox() const { return fActiveBox; }
	QVCheckBox* LiveBox() const { return fLiveBox; }
	QVColorField* ColorField() const { return fColorField; }
	QVColorField* HighColorField() const { return fHighColorField; }
	QVColorField* LowColorField() const { return fLowColorField; }
	QVPopSliderString* IntensitySlider() const { return fIntensitySlider; }
	QVPopSliderString* BlurSlider() const { return fBlurSlider; }
	QVPopSliderString* OffsetXSlider() const { return fOffsetXSlider; }
	QVPopSliderString* OffsetYSlider() const { return fOffsetYSlider; }
	QVCycle* TypeCycle() const { return fTypeCycle; }
	bool PendingChanges() const { return fPendingChanges; }
	bool Previewed() const { return fPreviewed; }
	// The identifier of the layer or object the panel edits.
	int32 LayerID() const { return fLayerID; }

private:
	// The edited layer, looked up by its identifier in the tree it was in
	// when the panel opened; null once a command or an undo removed it.
	QVEffectLayer* _Layer();
	void _Restore();
	// Makes the applied settings one step of the document's undo.
	void _RecordUndo(QVEffectLayer* layer);
	void _Close();
	bool _NewerUpdateWaits();

	QVLayer* fRoot;
	int32 fLayerID;
	uint32 fEffect;
	uint32 fOpenMask;
	QVMessage fSaved;
	bool fPendingChanges;
	bool fPreviewed;
	QVRect<int32> fLastFrame;
	QVCheckBox* fLiveBox;
	QVCheckBox* fActiveBox;
	QVButton* fPreviewButton;
	QVColorField* fColorField;
	QVPopSliderString* fIntensitySlider;
	QVPopSliderString* fBlurSlider;
	QVPopSliderString* fOffsetXSlider;
	QVPopSliderString* fOffsetYSlider;
	QVColorField* fHighColorField;
	QVColorField* fLowColorField;
	QVCycle* fTypeCycle;
};

#endif
