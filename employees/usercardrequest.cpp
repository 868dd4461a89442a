#include "employees/usercardrequest.h"

// Stand-in until the editor is built.
int runUserCard(TFMain&, QWidget*, const UserCardRequest&)
{
    return 0;
}
