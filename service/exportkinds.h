#pragma once

// The kinds of recipient export, in one table: a new kind is one row here, its option button in
// the window's layout, its data in the demo service and its tests. Plain C++, so the demo service
// reads it too.

#include "service/translatable.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace VeltranoService {

// Its value is the "t" field of the recipients request.
enum class RecipientList { WhoRead = 0, WhoClicked = 1 };

struct ExportKind {
    RecipientList list;
    // The window's option button, translated in the context "ExportKind".
    const char* caption;
    // The export command's option, without its dashes, and its line in the help, translated in the
    // context "CommandLine".
    const char* option;
    const char* optionHelp;
};

// In the order of the window's option buttons; the first is the one ticked at start.
inline constexpr std::array kExportKinds = {
    ExportKind{RecipientList::WhoRead, VELTRANO_TRANSLATABLE("ExportKind", "Who read "), "who-read",
               VELTRANO_TRANSLATABLE("CommandLine", "export: who read the mailing.")},
    ExportKind{RecipientList::WhoClicked, VELTRANO_TRANSLATABLE("ExportKind", "Who clicked"),
               "who-clicked",
               VELTRANO_TRANSLATABLE("CommandLine", "export: who clicked in the mailing.")},
};

// The row of the "t" field's value as sent; the first row for a value that names none.
constexpr std::size_t exportKindIndex(std::string_view wireCode) {
    for (std::size_t index = 0; index < kExportKinds.size(); ++index) {
        const int code = int(kExportKinds[index].list);
        if (wireCode.size() == 1 && wireCode[0] == char('0' + code))
            return index;
    }
    return 0;
}

} // namespace VeltranoService
