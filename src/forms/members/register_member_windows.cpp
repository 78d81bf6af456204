#include "forms/members/registration.h"

#include "ui/common/window_registry.h"

void RegisterMemberWindows() {}
