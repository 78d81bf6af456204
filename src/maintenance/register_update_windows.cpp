#include "maintenance/registration.h"

void RegisterUpdateWindows()
{
}
