#pragma once

class QScrollArea;
class QSize;

// A till's screen: the kiosk compositor makes the main window fill the whole screen, where the
// designed form would sit small in the top-left corner. There the form keeps its designed size and
// stands in the middle of the window, in its own colour all round; a window smaller than the form
// shows it from its top-left corner with scroll bars, as the designed window does.
class FormCentring {
public:
    // Centres the scroll area's widget, held at the designed size, in the area's viewport.
    static void apply(QScrollArea& scroll, const QSize& designed);
};
