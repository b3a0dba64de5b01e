#pragma once
// New windows open on the screen the main window is on, whole: centred over
// the main window, moved and if need be shrunk into that screen's free area.
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlace {

// The frame of a window that wants wantedFrame (its size with the frame),
// centred over anchorFrame and kept inside available.
QRect fit(const QSize &wantedFrame, const QRect &anchorFrame, const QRect &available);

// Sizes and moves window (not yet shown, or shown) onto anchor's screen.
void onScreenOf(QWidget *window, const QWidget *anchor);

} // namespace WindowPlace
