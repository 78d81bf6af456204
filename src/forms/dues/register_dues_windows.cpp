#include "forms/dues/registration.h"

#include "ui/common/window_registry.h"

void RegisterDuesWindows() {}
