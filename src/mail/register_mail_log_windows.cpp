#include "mail/registration.h"

void RegisterMailLogWindows()
{
}
