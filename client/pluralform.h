#pragma once

#include <QtGlobal>

// A translation picks its plural form by an int, while a count may be larger. Qt's plural rules
// read a count by its last two digits and by whether it is 0, 1 or small, so a count beyond int
// picks the form of 100 plus its last two digits, which is the same. The number itself goes into
// the text whole, with arg().
int pluralFormCount(qint64 count);
