#pragma once

// The service the program talks to, fixed when the program is built (CMake cache variable
// VELTRANO_SERVICE_BASE); it ends with "/api/".
inline constexpr char serviceBase[] = VELTRANO_SERVICE_BASE;
