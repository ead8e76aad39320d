#pragma once

// The service the program talks to, fixed when the program is built (CMake cache variable
// VELTRANO_SERVICE_BASE); it ends with "/api/". Each executable links the address it talks to
// (app/CMakeLists.txt, veltrano_service_base_address()), so a test copy of the program can differ
// from the program in nothing else.
extern const char kServiceBase[];
