#pragma once

#include <functional>

class QWidget;

// Calls then() once the widget, or a widget inside it, has been painted for the first time from
// now on and the events queued by then are handled: the moment a user would see it and could use
// it.
void afterFirstPaint(QWidget& widget, std::function<void()> then);

// Ends the application's event loop at that moment, and prints it as the figure idle_at_us: the
// system clock's microseconds, to compare with the moment the program was started.
void quitAfterFirstPaint(QWidget& widget);
