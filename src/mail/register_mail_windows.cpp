#include "mail/registration.h"

void RegisterMailWindows()
{
}
