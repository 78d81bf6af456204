#include "maintenance/registration.h"

void RegisterExportWindows()
{
}
