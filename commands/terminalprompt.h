#pragma once

#include <QByteArray>

#include <optional>

enum class Echo { On, Off };

// Shows `prompt` on the terminal that is the standard input and returns the line typed there, read
// as readPasswordLine() reads it. With Echo::Off the typed line is not shown, and the echo comes
// back on every way out: the line, the end of the input, Ctrl+C, SIGTERM, Ctrl+\ and a hang-up;
// Ctrl+Z gives the shell its terminal back, and fg shows the prompt again. Nothing when no line
// came or Ctrl+C or SIGTERM ended the wait (Interruption::signal() then tells which).
std::optional<QByteArray> askAtTerminal(const QByteArray& prompt, Echo echo);
