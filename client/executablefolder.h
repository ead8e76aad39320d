#pragma once

#include <QByteArray>

#include <optional>

// This executable's folder with its final slash, from the kernel: argv[0] is whatever the caller
// chose, and the current folder and the environment are the caller's too. None when the kernel
// does not say, or names the dynamic loader that this executable was started through.
std::optional<QByteArray> executableFolder();
