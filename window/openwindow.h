#pragma once

#include <functional>

class QWidget;

// The program's window, opened as the program opens it, with its real dialogs; returns when the
// window is closed and the keyring has answered or been waited for long enough. beforeShow lets a
// benchmark watch the window's first paint.
int openWindow(int& argc, char** argv, const std::function<void(QWidget&)>& beforeShow = {});
