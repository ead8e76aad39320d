#pragma once

#include <cstdio>

// Each bench program reports what it measured as lines "figure NAME VALUE", which bench/run.sh
// reads: a figure that is missing or not a number fails the bench. Notes are text shown beside
// the figures and never judged.

inline void printFigure(const char* name, double value) {
    std::printf("figure %s %.6f\n", name, value);
}

inline void printCount(const char* name, long long value) {
    std::printf("figure %s %lld\n", name, value);
}

inline void printNote(const char* name, const char* text) {
    std::printf("note %s %s\n", name, text);
}
