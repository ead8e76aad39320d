#pragma once

// Marks a text of this plain C++ folder that people read, for the translators' tools: lupdate
// reads it as QT_TRANSLATE_NOOP (translations/CMakeLists.txt), and a face shows the text through
// QCoreApplication::translate(context, text).
#define VELTRANO_TRANSLATABLE(context, text) text
