#pragma once

// The handle of this plug-in module, found from an address inside its code
// without changing its reference count: what the host's resource functions
// take to find the module's own resources. [any thread]
void* ThisModuleHandle();
