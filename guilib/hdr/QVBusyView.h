// QVBusyView: an indicator of work of unknown length, a band of slanted
// stripes that scrolls to the right while it runs. A click invokes it.
#ifndef QVBUSYVIEW_H
#define QVBUSYVIEW_H

#include "QVControl.h"

class BBitmap;

class QVBusyView : public QVControl {
public:
  QVBusyView(const char* name, uint32 flags);
  ~QVBusyView() override;

  void SelfRemoved() override;
  void RenderSetup(bool refresh) override;
  void Draw(QVRect<int32> update) override;
  bool MouseDown(QVPoint<int32> point, uint32 buttons, int32 clicks) override;
  const char* GadgetType() override;
  QVPoint<int32> MinSize() override;
  QVPoint<int32> MaxSize() override;
  // Runs on the pulser thread: draws a frame and moves the stripes on.
  void Pulser() override;
  // Draws the stripes at the present phase, clipped to the frame's inside.
  virtual void DrawBusyState();

  // The first frame comes half a second after Start, then one every 50 ms;
  // both may be called from any thread.
  void Start();
  void Stop();

  int32 Phase() const { return fPhase; }
  // The 20 x 11 stripe tile.
  const BBitmap* Tile() const { return fTile; }

  static constexpr int32 kTileWidth = 20;
  static constexpr int32 kTileHeight = 11;

private:
  void MakeTile();

  BBitmap* fTile = nullptr;
  int32 fPhase = 0;
};

#endif
