#pragma once

#include <QColor>

// The blue of the window's panels: under the background picture, around the action buttons and in
// the outlines that frame the check box and the option buttons.
inline constexpr QColor kPanelColor(49, 97, 145);
