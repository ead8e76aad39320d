#include "client/servicebase.h"

// Configured per executable, in a folder of its own.
#include "servicebaseaddress.h"

const char kServiceBase[] = VELTRANO_SERVICE_BASE_ADDRESS;
