#include "maintenance/registration.h"

void RegisterBackupWindows()
{
}
